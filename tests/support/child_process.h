#pragma once
// A program run by a test: its arguments and extra environment, its standard
// error kept in a file, its end awaited with a time limit. Killed if the test
// forgets it.
#include <sys/types.h>
#include <sys/wait.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"

// Ends a child the test started by hand (a server): SIGTERM, then SIGKILL if it is still
// there after graceSeconds; either way it is reaped.
void TerminateChild(pid_t pid, double graceSeconds);

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts program with the arguments; each of env is set ("NAME", "value")
    // or, with the value "-", removed from the environment first.
    bool start(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::pair<std::string, std::string>>& env = {});
    bool running();
    void signal(int number);
    // The exit status once it ended within the seconds; -1 when it did not
    // (it is then killed), -2 when a signal ended it.
    int wait(double seconds);
    // Everything written to standard error / output so far.
    std::string errorOutput() const;
    // Its process id while it runs (to read its /proc entries); -1 before start.
    pid_t pid() const { return pid_; }
    // The CPU seconds it has used (user and system, from /proc/PID/stat); 0 once it is gone.
    double cpuSeconds() const;
    // The signal that ended it, 0 when none did.
    int endingSignal() const { return ended_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }
    std::string output() const;

private:
    std::string errorFile() const { return *folder_ / "stderr"; }
    std::string outputFile() const { return *folder_ / "stdout"; }

    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
    std::optional<TempFolder> folder_;  // its standard error and output
};

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);
