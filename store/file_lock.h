#pragma once
// An advisory lock on a file of its own: shared among readers, exclusive for a writer,
// and waited for no longer than a bound, so that a process holding it cannot stall another.
#include <string>

class FileLock {
public:
    enum class Mode { Shared, Exclusive };
    enum class State { Held, NoLockFile, TimedOut, Failed };

    // Opens the lock file (creating it only when `create`; a symbolic link there is refused) and locks it in `mode`,
    // waiting at most `seconds` (0: not at all). The wait is ended by a real-time signal (SIGRTMIN+3) aimed at the
    // calling thread; its handler, which does nothing, is installed at the first wait.
    FileLock(const std::string& path, Mode mode, bool create, double seconds);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    // Why the lock file could not be opened (ELOOP: it is a symbolic link); 0 when it was.
    int error() const { return error_; }
    // From shared to exclusive (or back) within the same bound. The lock is let go in
    // between, as flock converts it: whatever was read under the old mode must be read again.
    bool change(Mode mode, double seconds);

private:
    State lock(Mode mode, double seconds);

    int fd_ = -1;
    State state_ = State::Failed;
    int error_ = 0;
};
