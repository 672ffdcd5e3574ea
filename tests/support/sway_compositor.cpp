/*
 * Runs a private sway on headless outputs for tests and drives it through child processes of its
 * companion tools. start writes a config with one line per output and forks sway with a fixed
 * environment and a log file. It then polls the runtime folder until both the Wayland socket and
 * the IPC socket exist and swaymsg gets an answer. screenshot, startTyping and message each launch
 * a tool with clientEnvironment, so they reach this instance. fail records the reason with the
 * tail of sway's log and stops everything.
 */
#include "tests/support/sway_compositor.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "tests/support/child_process.h"

namespace {

constexpr uid_t kNobody = 65534;

// The program's path from PATH; "" when it is not installed.
std::string FindProgram(const std::string& name) {
    // Walks PATH entry by entry, falling back to a fixed list when PATH is unset or empty, and
    // returns the first executable found. The <= bound also tries an empty trailing entry after a
    // final colon, which looks in the root folder.
    const char* path = std::getenv("PATH");
    std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

// The first "wayland-N" socket (not its lock) in the folder; "" while there is none.
std::string FindSocket(const std::string& folder, const std::string& prefix, const std::string& suffix) {
    // An error opening the folder just yields no entries, so a runtime folder that does not exist
    // yet reads as not yet up.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        const std::string name = entry.path().filename().string();
        // With an empty suffix every name with the prefix matches, and the is_socket test is what
        // rules out the lock file beside the socket.
        if (name.rfind(prefix, 0) == 0 && name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 && entry.is_socket(ignored))
            return name;
    }
    return "";
}

// Accepts only binary PPMs with a maximum of 255, one byte per channel; atoi turns a malformed
// size into 0, which is rejected. The pixel data is width*height*3 bytes, e.g. 640x480 needs
// 921600 bytes after the header, and a shorter file fails instead of being read in part.
bool ReadPPM(const std::string& bytes, Screenshot* shot) {
    // "P6\n<width> <height>\n<max>\n" then the pixels.
    size_t pos = 0;
    auto token = [&]() -> std::string {
        while (pos < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[pos]))) ++pos;
        const size_t start = pos;
        while (pos < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[pos]))) ++pos;
        return bytes.substr(start, pos - start);
    };
    if (token() != "P6") return false;
    const int width = std::atoi(token().c_str());
    const int height = std::atoi(token().c_str());
    if (std::atoi(token().c_str()) != 255 || width <= 0 || height <= 0) return false;
    ++pos;  // the one whitespace before the pixels
    const size_t size = static_cast<size_t>(width) * height * 3;
    if (bytes.size() < pos + size) return false;
    shot->width = width;
    shot->height = height;
    shot->rgb.assign(bytes.begin() + static_cast<long>(pos), bytes.begin() + static_cast<long>(pos + size));
    return true;
}

}  // namespace

SwayCompositor::~SwayCompositor() { stop(); }

// Checks all four tools, so the message lists every missing one at once, comma separated.
bool SwayCompositor::toolsInstalled(std::string* missing) {
    std::string lacking;
    for (const char* tool : {"sway", "swaymsg", "grim", "wtype"})
        if (FindProgram(tool).empty()) lacking += std::string(lacking.empty() ? "" : ", ") + tool;
    if (missing) *missing = lacking;
    return lacking.empty();
}

// Keeps only the last 2000 characters of the log, and always returns false, so callers can write
// return fail(...).
bool SwayCompositor::fail(const std::string& why) {
    error_ = why;
    const std::string written = log();
    if (!written.empty()) error_ += "; sway said: " + written.substr(written.size() > 2000 ? written.size() - 2000 : 0);
    stop();
    return false;
}

bool SwayCompositor::start(const std::vector<SwayOutput>& outputs, const std::string& extraConfig) {
    // Stops any earlier instance first, so start can be called again on the same object.
    stop();
    const std::string sway = FindProgram("sway");
    if (sway.empty()) return fail("sway is not installed");
    const bool asRoot = geteuid() == 0;
    // nobody must reach the config inside the folder; the runtime folder is its own.
    chmod(folder_.path().c_str(), 0755);
    runtimeDir_ = folder_ / "runtime";
    mkdir(runtimeDir_.c_str(), 0700);
    if (asRoot && chown(runtimeDir_.c_str(), kNobody, kNobody) != 0)
        return fail("cannot give the runtime folder to nobody");

    std::string config = "xwayland disable\n";
    int x = 0;
    // Outputs are placed left to right in logical pixels, with x growing by width / scale in
    // integer division; e.g. a 2560-wide output at scale 2 followed by a 1920-wide one puts the
    // second at x 1280.
    for (size_t i = 0; i < outputs.size(); ++i) {
        const SwayOutput& o = outputs[i];
        config += "output HEADLESS-" + std::to_string(i + 1) + " resolution " + std::to_string(o.width) + "x" +
                  std::to_string(o.height) + " position " + std::to_string(x) + " 0 scale " + std::to_string(o.scale) +
                  "\n";
        x += o.width / o.scale;
    }
    config += extraConfig;
    const std::string configPath = folder_ / "config";
    WriteWholeFile(configPath, config);
    chmod(configPath.c_str(), 0644);
    const std::string logPath = folder_ / "sway.log";
    // O_CLOEXEC keeps the log descriptor out of other children; the forked child dup2s it onto
    // stdout and stderr, and those copies do not carry the flag.
    const int logFd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (logFd < 0) return fail("cannot write " + logPath);

    // sway gets only these variables, not the test's, so the headless backend and the pixman
    // renderer are chosen whatever session the host runs.
    const std::vector<std::string> environment = {
        "PATH=/usr/local/bin:/usr/bin:/bin",
        "HOME=" + folder_.path(),
        "XDG_RUNTIME_DIR=" + runtimeDir_,
        "WLR_BACKENDS=headless",
        "WLR_RENDERER=pixman",
        "WLR_LIBINPUT_NO_DEVICES=1",
        "WLR_HEADLESS_OUTPUTS=" + std::to_string(outputs.size()),
    };
    // The pointers borrow from environment and configPath, which both stay alive through fork and
    // execve.
    std::vector<char*> envp;
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    std::vector<char*> argv = {const_cast<char*>("sway"), const_cast<char*>("-c"),
                               const_cast<char*>(configPath.c_str()), nullptr};

    // Recorded before the fork, so the child can tell whether its parent died before the death
    // signal was armed.
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) return fail("fork failed");
    if (pid_ == 0) {
        dup2(logFd, STDOUT_FILENO);
        dup2(logFd, STDERR_FILENO);
        // Drops groups, then the gid, then the uid, because after setuid the process can no longer
        // change its groups or gid. Exit status 126 marks a failed switch.
        if (asRoot && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(126);
        // Set after the change of user, which would clear it: the compositor
        // must not outlive a test that crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died between fork and prctl, no signal would ever come, so the child exits
        // instead of leaving sway running.
        if (getppid() != parent) _exit(127);
        execve(sway.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(logFd);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 20 ms. A child that has already exited fails at once with its log; otherwise
    // both sockets must exist and swaymsg must answer before start returns true.
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // Already reaped by waitpid, so the stop() inside fail must not act on this pid again.
            pid_ = -1;
            return fail("sway exited at start");
        }
        displayName_ = FindSocket(runtimeDir_, "wayland-", "");
        const std::string ipc = FindSocket(runtimeDir_, "sway-ipc.", ".sock");
        if (!displayName_.empty() && !ipc.empty()) {
            ipcSocket_ = runtimeDir_ + "/" + ipc;
            // The outputs are configured once sway answers on its IPC socket.
            if (!message({"-t", "get_version"}).empty()) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return fail("sway did not come up within 10 s");
}

// Destroying the typists ends any wtype still running before sway is terminated. The names are
// cleared, so message() returns "" until the next start.
void SwayCompositor::stop() {
    typists_.clear();
    TerminateChild(pid_, 2);
    pid_ = -1;
    displayName_.clear();
    ipcSocket_.clear();
}

std::vector<std::pair<std::string, std::string>> SwayCompositor::clientEnvironment() const {
    // DISPLAY and WAYLAND_SOCKET carry "-" as a marker for unset, which the
    // WaylandClientEnvironment constructor reads that way.
    return {
        {"XDG_RUNTIME_DIR", runtimeDir_}, {"WAYLAND_DISPLAY", displayName_}, {"DISPLAY", "-"}, {"WAYLAND_SOCKET", "-"}};
}

// grim writes into the private folder under a per-output name, and -c is put first, ahead of the
// other options. A failed start or a nonzero result from wait turns into false.
bool SwayCompositor::screenshot(const std::string& output, Screenshot* shot, bool withCursor) {
    const std::string path = folder_ / ("shot-" + output + ".ppm");
    std::vector<std::string> arguments = {"-t", "ppm", "-o", output, path};
    if (withCursor) arguments.insert(arguments.begin(), "-c");
    ChildProcess grim;
    if (!grim.start(FindProgram("grim"), arguments, clientEnvironment())) return false;
    if (grim.wait(10) != 0) return false;
    return ReadPPM(ReadWholeFile(path), shot);
}

// The process is kept in typists_ rather than waited on, so it keeps sending keys while the test
// dispatches events.
bool SwayCompositor::startTyping(const std::vector<std::string>& arguments) {
    const std::string wtype = FindProgram("wtype");
    if (wtype.empty()) return false;
    typists_.push_back(std::make_unique<ChildProcess>());
    return typists_.back()->start(wtype, arguments, clientEnvironment());
}

// SWAYSOCK points swaymsg at this instance's IPC socket rather than at any other sway's.
std::string SwayCompositor::message(const std::vector<std::string>& arguments) {
    if (ipcSocket_.empty()) return "";
    ChildProcess swaymsg;
    auto environment = clientEnvironment();
    environment.emplace_back("SWAYSOCK", ipcSocket_);
    if (!swaymsg.start(FindProgram("swaymsg"), arguments, environment)) return "";
    if (swaymsg.wait(10) != 0) return "";
    return swaymsg.output();
}

std::string SwayCompositor::log() const { return ReadWholeFile(folder_ / "sway.log"); }

WaylandClientEnvironment::WaylandClientEnvironment(const SwayCompositor& compositor) {
    // The same variables a child of the compositor gets, "-" again meaning none.
    for (const auto& [name, value] : compositor.clientEnvironment()) {
        if (value == "-")
            environment_.unset(name);
        else
            environment_.set(name, value);
    }
}

// Fails with ADD_FAILURE rather than skipping, so a missing tool shows up as a failed test, not as
// one that passed.
bool StartSwayForTest(SwayCompositor& sway, const std::vector<SwayOutput>& outputs, const std::string& extraConfig) {
    std::string missing;
    const bool installed = SwayCompositor::toolsInstalled(&missing);
    if (!installed) {
        ADD_FAILURE() << "this test needs what `make test` provides, and here: missing programs: " << missing;
        return false;
    }
    const bool up = sway.start(outputs, extraConfig);
    if (!up) ADD_FAILURE() << "sway cannot run here: " << sway.error();
    return up;
}
