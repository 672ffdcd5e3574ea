// The saver under a real XScreenSaver daemon on a private Xvfb: the daemon runs the entry
// the README gives ("Korvel 3D", korvel3d -root, found on the PATH as a packaged install
// puts it), the saver draws on the screen, and it ends when the daemon deactivates.
// XScreenSaver launches no hacks as root; run as root, the test runs the daemon as nobody
// from a staged install and a home folder that nobody can read.
// gtest before Xlib: Xlib's macros (None, Bool) break gtest's headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <regex>
#include <string>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/wait_until.h"
#include "tests/support/environment.h"
#include "tests/support/staged_install.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_window_pixels.h"
#include "tests/support/xvfb_server.h"

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// A process that is gone, or a zombie its parent has yet to reap.
bool Ended(pid_t pid) {
    const std::string status = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
    if (status.empty()) return true;
    const size_t close = status.rfind(')');
    return close != std::string::npos && close + 2 < status.size() && status[close + 2] == 'Z';
}

TEST(XScreenSaverDaemonTest, PicksKorvel3DByNameDrawsAndEndsOnDeactivate) {
    const std::string daemon = RunCommand("command -v xscreensaver").text;
    REQUIRE_ENVIRONMENT(!daemon.empty() && RunCommand("command -v xscreensaver-command").status == 0,
                        "XScreenSaver (package xscreensaver) is not installed");
    const bool root = geteuid() == 0;
    REQUIRE_ENVIRONMENT(!root || access("/usr/bin/setpriv", X_OK) == 0,
                        "setpriv is needed to run the daemon as nobody");
    const std::string line = ReadmeProgramsLine();
    ASSERT_FALSE(line.empty()) << "README.md gives no programs line for \"Korvel 3D\"";

    XvfbServer xvfb;
    ASSERT_TRUE(xvfb.start(640, 480)) << xvfb.error();
    TempFolder stage, home;
    const StagedInstall install = InstallInto(stage / "stage", "/usr");
    ASSERT_EQ(install.status, 0) << install.output;
    WriteWholeFile(home / ".xscreensaver",
                   "mode:\tone\nselected:\t0\ntimeout:\t0:30:00\nlock:\tFalse\nfade:\tFalse\nunfade:\tFalse\n"
                   "splash:\tFalse\ndpmsEnabled:\tFalse\nprograms:\t\\\n  " +
                       line + "\n\n");
    if (root) {
        // The daemon's user must reach the staged program and own its home.
        for (const std::string& folder : {stage.path(), home.path()}) ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
        ASSERT_EQ(chown(home.path().c_str(), kNobody, kNoGroup), 0);
        ASSERT_EQ(chown((home / ".xscreensaver").c_str(), kNobody, kNoGroup), 0);
        const CommandOutput reach = RunCommand("/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups test -x " +
                                               ShellQuoted(install.root + "/bin/korvel3d"));
        ASSERT_EQ(reach.status, 0) << "nobody cannot reach " << install.root
                                   << ": the temporary folder ($TMPDIR) must be open to other users";
    }
    // As a packaged install: the program on the PATH, its link in XScreenSaver's folder of hacks.
    const std::string path = install.root + "/bin:" + install.root + "/libexec/xscreensaver:/usr/bin:/bin";
    const std::vector<std::pair<std::string, std::string>> env = {
        {"DISPLAY", xvfb.name()},     {"HOME", home.path()},    {"PATH", path},
        {"XSCREENSAVER_WINDOW", "-"}, {"XDG_CONFIG_HOME", "-"}, {"KORVEL3D_CONFIG_DIR", "-"}};
    std::vector<std::string> arguments = {"-no-splash", "-verbose"};
    std::string program = daemon.substr(0, daemon.find('\n'));
    if (root) {
        arguments.insert(arguments.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", program});
        program = "/usr/bin/setpriv";
    }
    ChildProcess xscreensaver;
    ASSERT_TRUE(xscreensaver.start(program, arguments, env));
    const std::string command = "DISPLAY=" + xvfb.name() + " xscreensaver-command ";
    ASSERT_TRUE(WaitUntil(15, [&] { return RunCommand(command + "-version").status == 0; }))
        << xscreensaver.errorOutput();

    // The daemon blanks and runs the entry named "Korvel 3D": its log names the command and pid.
    const CommandOutput activate = RunCommand(command + "-activate");
    ASSERT_EQ(activate.status, 0) << activate.text;
    // (XScreenSaver 6 spells the option --root when it runs the line.)
    const std::regex forked("forked \"korvel3d --?root\" in pid ([0-9]+)");
    std::smatch match;
    std::string log;
    ASSERT_TRUE(WaitUntil(20, [&] {
        log = xscreensaver.errorOutput();
        return std::regex_search(log, match, forked);
    })) << log;
    const pid_t saver = static_cast<pid_t>(std::stol(match[1]));

    // It draws: glyphs in the code colour on the screen the daemon blanked.
    Display* display = XOpenDisplay(xvfb.name().c_str());
    ASSERT_NE(display, nullptr);
    WindowColours colours;
    const bool draws = WaitUntil(
        20, [&] { return CountWindowColours(display, DefaultRootWindow(display), &colours) && colours.code > 200; });
    XCloseDisplay(display);
    EXPECT_TRUE(draws) << colours.code << " code pixels\n" << xscreensaver.errorOutput();

    // Deactivated, the daemon ends the hack, and the hack goes at once and cleanly.
    const CommandOutput deactivate = RunCommand(command + "-deactivate");
    EXPECT_EQ(deactivate.status, 0) << deactivate.text;
    EXPECT_TRUE(WaitUntil(10, [&] { return Ended(saver); })) << xscreensaver.errorOutput();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    log = xscreensaver.errorOutput();
    for (const char* trouble : {"abnormally", "crashed", "(korvel3d) exited"})
        EXPECT_EQ(log.find(trouble), std::string::npos) << trouble << " in the daemon's log:\n" << log;

    xscreensaver.signal(SIGTERM);
    xscreensaver.wait(10);
}

}  // namespace
