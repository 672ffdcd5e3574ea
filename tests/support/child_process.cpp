/*
 * Runs a test's child program with its standard error and output sent to files in a fresh
 * temporary folder, and follows its end through waitpid. start forks and execs. running polls with
 * WNOHANG and, once the child is reaped, keeps its status in status_ and sets ended_. wait,
 * signal, endingSignal and the destructor all check ended_, so a reaped child is not waited on or
 * signalled again. TerminateChild ends a pid started elsewhere with SIGTERM and then SIGKILL, and
 * cpuSeconds reads the child's CPU ticks from /proc.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/temp_folder.h"

void TerminateChild(pid_t pid, double graceSeconds) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    // Each pass sleeps 20 ms, so graceSeconds 2 allows up to 100 checks. The loop stops early once
    // waitpid returns anything but 0, whether the child was reaped or the call failed.
    for (int i = 0; i < graceSeconds * 50 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(20000);
    // Checks again because the loop may have ended by count alone. A child already reaped in the
    // loop makes waitpid return -1 rather than 0, so it is not killed.
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
}

ChildProcess::~ChildProcess() {
    // A child still unreaped is killed and reaped, so no zombie outlives the object.
    if (pid_ > 0 && !ended_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool ChildProcess::start(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& env) {
    // A new folder each start, so the output of a program started earlier is gone.
    folder_.emplace();
    // With O_CLOEXEC these descriptors do not leak into other children. In this child, dup2 makes
    // copies onto 1 and 2 without that flag, so the redirection survives execv.
    const int errorFd = open(errorFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int outputFd = open(outputFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // If only one of the two files opened, that one is closed before failing.
    if (errorFd < 0 || outputFd < 0) {
        if (errorFd >= 0) close(errorFd);
        if (outputFd >= 0) close(outputFd);
        return false;
    }
    pid_ = fork();
    if (pid_ < 0) {
        close(errorFd);
        close(outputFd);
        return false;
    }
    if (pid_ == 0) {
        // The child gets SIGKILL if its parent dies, so a crashed test leaves no program behind.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(errorFd, STDERR_FILENO);
        dup2(outputFd, STDOUT_FILENO);
        for (const auto& [name, value] : env) {
            // The value "-" removes the variable, as in MiniCompositor::clientEnvironment's
            // WAYLAND_SOCKET.
            if (value == "-")
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        // argv[0] is the program path itself, and execv needs the array to end with a null
        // pointer.
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only if execv failed. _exit skips the handlers and stdio buffers copied from the
        // test, and wait then reports 127.
        _exit(127);
    }
    // The parent closes its copies of the descriptors; the child keeps its own.
    close(errorFd);
    close(outputFd);
    return true;
}

bool ChildProcess::running() {
    if (pid_ <= 0 || ended_) return false;
    // waitpid returns pid_ only once the child is reaped. Its status is kept for wait and
    // endingSignal.
    if (waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
    return !ended_;
}

void ChildProcess::signal(int number) {
    // Only a child not yet reaped is signalled, since a reaped pid may be reused by another
    // process.
    if (running()) kill(pid_, number);
}

int ChildProcess::wait(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Polls every 20 ms, so 0.5 seconds allows about 25 checks.
    while (running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Timed out: the child is killed and reaped, and ended_ stops the destructor from killing it
    // again.
    if (!ended_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
        ended_ = true;
        return -1;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -2;
}

// Before any start there is no folder, and both outputs are empty.
std::string ChildProcess::errorOutput() const { return folder_ ? ReadWholeFile(errorFile()) : ""; }
std::string ChildProcess::output() const { return folder_ ? ReadWholeFile(outputFile()) : ""; }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops each '\n' but keeps a last line that has none. "a\nb" gives two lines, and ""
    // gives none.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

double ChildProcess::cpuSeconds() const {
    if (pid_ <= 0) return 0;
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The last ')' closes the command name, which may itself hold ')' or spaces. The fields start
    // two characters later, after ") ".
    const size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 > line.size()) return 0;
    // The fields after the command name (which may hold spaces), utime and stime being the 12th and 13th.
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i)
        if (i >= 12) ticks += std::stod(field);
    // Converts clock ticks to seconds, so 250 ticks at 100 ticks per second gives 2.5.
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}
