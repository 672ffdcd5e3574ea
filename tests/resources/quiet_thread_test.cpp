// The worker thread that takes no signal, read from the kernel's view of it.
#include "resources/quiet_thread.h"

#include <pthread.h>
#include <signal.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>

namespace {

// The blocked signals of this process's thread of that name, "" when there is none.
std::string BlockedSignalsOfThread(const std::string& threadName) {
    // Each entry under /proc/self/task is one thread of this process, with its own status file.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream status(task.path() / "status");
        std::string line, name, blocked;
        while (std::getline(status, line)) {
            // "Name:\t" is 6 characters and "SigBlk:\t" is 8, so each substr keeps only the value.
            if (line.rfind("Name:\t", 0) == 0) name = line.substr(6);
            if (line.rfind("SigBlk:\t", 0) == 0) blocked = line.substr(8);
        }
        // The whole status file is read before the name is compared; the first task with that name
        // is the one returned.
        if (name == threadName) return blocked;
    }
    return "";
}

TEST(QuietThreadTest, TakesNoSignalAndLeavesTheCallersMaskAsItWas) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The thread waits on the shared future, so it is still alive when /proc is read, and it is
    // released only after that.
    std::thread thread = StartQuietThread("korvel3d-quiet", [released] { released.wait(); });
    const std::string blocked = BlockedSignalsOfThread("korvel3d-quiet");
    release.set_value();
    thread.join();
    ASSERT_FALSE(blocked.empty()) << "the thread is named and waits until it is read";
    // SigBlk is a hex mask in which signal n is bit n-1; for example SIGTERM, 15, is bit 14,
    // 0x4000.
    const unsigned long long mask = std::stoull(blocked, nullptr, 16);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGALRM, SIGUSR1, SIGRTMIN + 3})
        EXPECT_TRUE(mask & (1ULL << (signal - 1))) << "signal " << signal;
    sigset_t mine;
    // A null new set with SIG_SETMASK only reads the calling thread's mask, which starting the
    // thread must leave unchanged.
    pthread_sigmask(SIG_SETMASK, nullptr, &mine);
    for (int signal : {SIGTERM, SIGINT, SIGRTMIN + 3})
        EXPECT_FALSE(sigismember(&mine, signal)) << "the caller's signal " << signal;
}

}  // namespace
