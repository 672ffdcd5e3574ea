// `make test` run from inside a desktop session: the caller's X display and Wayland
// compositor are stand-ins here (a private Xvfb and a listening socket) that the tests must
// never reach. The Makefile's rule runs a probe in the tests' place and reports what it sees.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "tests/support/scoped_environment.h"
#include "tests/support/staged_install.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb_server.h"

namespace {

// A socket where a Wayland client of the caller's session would connect.
class ListeningSocket {
public:
    explicit ListeningSocket(const std::string& path) : fd_(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        listening_ =
            fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 8) == 0;
    }
    ~ListeningSocket() {
        if (fd_ >= 0) close(fd_);
    }
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;

    bool listening() const { return listening_; }
    // Whether a client connected since it began to listen.
    bool anyoneCame() const {
        const int client = accept(fd_, nullptr, nullptr);
        if (client < 0) return errno != EAGAIN && errno != EWOULDBLOCK;
        close(client);
        return true;
    }

private:
    int fd_;
    bool listening_ = false;
};

TEST(MakeTestRuleTest, TheTestsRunOnAServerOfTheirOwnWhateverTheCallersSessionIs) {
    XvfbServer callersDisplay;
    ASSERT_TRUE(callersDisplay.start(640, 480)) << callersDisplay.error();
    TempFolder callersRuntime;
    ListeningSocket callersCompositor(callersRuntime / "wayland-0");
    ASSERT_TRUE(callersCompositor.listening());

    // What a test would use: the display it is given, the compositor a Wayland client finds
    // (wayland-0 when WAYLAND_DISPLAY is unset), the screen it draws on.
    TempFolder work;
    const std::string probe = work / "probe.sh";
    WriteWholeFile(probe,
                   "#!/bin/sh\n"
                   "echo \"display=$DISPLAY\"\n"
                   "echo \"wayland=${WAYLAND_DISPLAY-unset}\"\n"
                   "echo \"runtime=$XDG_RUNTIME_DIR\"\n"
                   "if [ -S \"$XDG_RUNTIME_DIR/${WAYLAND_DISPLAY:-wayland-0}\" ]; then echo compositor=found; fi\n"
                   "xdpyinfo | sed -n 's/^ *dimensions: *\\([0-9x]*\\) pixels.*/screen=\\1/p'\n");
    ASSERT_EQ(chmod(probe.c_str(), 0755), 0);

    ScopedEnvironment session{{"DISPLAY", callersDisplay.name()},
                              {"WAYLAND_DISPLAY", "wayland-0"},
                              {"XDG_RUNTIME_DIR", callersRuntime.path()}};
    const CommandOutput run =
        RunCommand("make -s -C " + ShellQuoted(KORVEL_SOURCE_DIR) + " test-run TEST_COMMAND=" + ShellQuoted(probe));
    ASSERT_EQ(run.status, 0) << run.text;
    EXPECT_EQ(run.text.find("display=" + callersDisplay.name() + "\n"), std::string::npos) << run.text;
    EXPECT_NE(run.text.find("display=:"), std::string::npos) << run.text;
    EXPECT_NE(run.text.find("wayland=unset\n"), std::string::npos) << run.text;
    EXPECT_EQ(run.text.find("runtime=" + callersRuntime.path() + "\n"), std::string::npos) << run.text;
    EXPECT_EQ(run.text.find("compositor=found"), std::string::npos) << run.text;
    EXPECT_NE(run.text.find("screen=1920x1080\n"), std::string::npos) << "the tests' own Xvfb screen\n" << run.text;
    EXPECT_FALSE(callersCompositor.anyoneCame());

    // A failing test run fails make.
    WriteWholeFile(probe, "#!/bin/sh\nexit 3\n");
    EXPECT_NE(
        RunCommand("make -s -C " + ShellQuoted(KORVEL_SOURCE_DIR) + " test-run TEST_COMMAND=" + ShellQuoted(probe))
            .status,
        0);
}

}  // namespace
