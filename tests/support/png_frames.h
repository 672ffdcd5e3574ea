#pragma once
// Reading the program's PNG frames back in tests.
#include <string>

// The share of the PNG's pixels that differ from black, the default background; -1 when it cannot be read.
double LitShare(const std::string& path);
