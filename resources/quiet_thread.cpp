#include "resources/quiet_thread.h"

#include <pthread.h>
#include <signal.h>

#include <utility>

namespace {

// Blocks every signal on this thread for as long as it lives; a new thread inherits it.
class AllSignalsBlocked {
public:
    AllSignalsBlocked() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &previous_);
    }
    ~AllSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    AllSignalsBlocked(const AllSignalsBlocked&) = delete;
    AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

private:
    sigset_t previous_;
};

}  // namespace

std::thread StartQuietThread(const char* name, std::function<void()> work) {
    AllSignalsBlocked blocked;
    std::thread thread(std::move(work));
    pthread_setname_np(thread.native_handle(), name);
    return thread;
}
