/*
 * Polls done() every 50 ms against a steady-clock deadline.
 */
#include "tests/support/wait_until.h"

#include <chrono>
#include <thread>

bool WaitUntil(double seconds, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A last check after the deadline, so a timeout of zero still asks once.
    return done();
}
