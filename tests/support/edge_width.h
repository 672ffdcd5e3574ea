#pragma once
// How wide the edges of drawn letters are: pixels, on average, strictly between dark and
// bright where a row crosses from one to the other, in columns x0 to x1 of rows y0 to y1.
// `value` gives a pixel's level (one channel, say). 99 when no row crosses.
#include <functional>

double EdgeWidth(int x0, int x1, int y0, int y1, int dark, int bright, const std::function<int(int x, int y)>& value);
