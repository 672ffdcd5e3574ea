/*
 * Opens a lock file, creating it on request, and takes a shared or exclusive flock on it, retrying
 * every 10 ms until it is held, fails, or the given seconds pass; the recorded state tells which.
 * change retakes the lock in another mode on the same descriptor. Closing the descriptor in the
 * destructor releases the lock.
 */
#include "platform/store/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

FileLock::FileLock(const std::string& path, Mode mode, bool create, double seconds) {
    fd_ = open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    if (fd_ < 0) {
        // Tells a lock file that is absent, when not asked to create it, apart from any other open
        // failure.
        state_ = errno == ENOENT ? State::NoLockFile : State::Failed;
        return;
    }
    state_ = lock(mode, seconds);
}

FileLock::~FileLock() {
    if (fd_ >= 0) close(fd_);
}

bool FileLock::change(Mode mode, double seconds) {
    if (fd_ < 0) return false;
    state_ = lock(mode, seconds);
    return held();
}

FileLock::State FileLock::lock(Mode mode, double seconds) {
    // Polled rather than blocking: a blocking flock would wait for as long as the holder lives.
    const int operation = (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (flock(fd_, operation) == 0) return State::Held;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return State::Failed;
        // Checked only after an attempt, so a wait of 0 seconds still tries once.
        if (std::chrono::steady_clock::now() >= deadline) return State::TimedOut;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
