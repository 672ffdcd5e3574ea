#include "store/file_lock.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

FileLock::FileLock(const std::string& path, Mode mode, bool create, double seconds) {
    // Never through a link: one planted at the lock's name would have the lock file made, or
    // locked, wherever it points.
    fd_ = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
    if (fd_ < 0) {
        error_ = errno;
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

namespace {

// The signal that ends a wait for the lock. Its handler does nothing: the point is the EINTR.
const int kWakeSignal = SIGRTMIN + 3;
void Woken(int) {}

}  // namespace

FileLock::State FileLock::lock(Mode mode, double seconds) {
    const int operation = mode == Mode::Shared ? LOCK_SH : LOCK_EX;
    if (flock(fd_, operation | LOCK_NB) == 0) return State::Held;
    if (errno != EWOULDBLOCK && errno != EINTR) return State::Failed;
    if (seconds <= 0) return State::TimedOut;

    // Waiting in the kernel, rather than polling, wakes this process as soon as the holder lets
    // go, so busy writers cannot starve it. A timer aimed at this thread ends the wait: it
    // fires at the deadline and every 10 ms after, in case a signal comes before flock blocks.
    // The handler stays once installed: restoring the default (which ends the process) could
    // race with a late timer signal or another thread's wait.
    static const bool installed = [] {
        struct sigaction quiet {};
        quiet.sa_handler = Woken;
        sigemptyset(&quiet.sa_mask);
        quiet.sa_flags = 0;  // no SA_RESTART: the wait must end
        return sigaction(kWakeSignal, &quiet, nullptr) == 0;
    }();
    if (!installed) return State::Failed;
    sigset_t wake, mask;
    sigemptyset(&wake);
    sigaddset(&wake, kWakeSignal);
    pthread_sigmask(SIG_UNBLOCK, &wake, &mask);

    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = kWakeSignal;
    event._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
    timer_t timer{};
    State state = State::Failed;
    if (timer_create(CLOCK_MONOTONIC, &event, &timer) == 0) {
        itimerspec when{};
        when.it_value.tv_sec = static_cast<time_t>(seconds);
        when.it_value.tv_nsec = static_cast<long>((seconds - static_cast<double>(when.it_value.tv_sec)) * 1e9);
        if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0) when.it_value.tv_nsec = 1;  // 0 would disarm it
        when.it_interval.tv_nsec = 10 * 1000 * 1000;
        timer_settime(timer, 0, &when, nullptr);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            if (flock(fd_, operation) == 0) {
                state = State::Held;
                break;
            }
            if (errno != EINTR) break;
            if (std::chrono::steady_clock::now() >= deadline) {
                state = State::TimedOut;
                break;
            }
        }
        timer_delete(timer);
    }
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    return state;
}
