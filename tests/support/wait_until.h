#pragma once
// Waiting in tests for something another process does: polls every 50 ms.
#include <functional>

// True as soon as done() is; false when it is still not after the seconds.
bool WaitUntil(double seconds, const std::function<bool()>& done);
