// korvel3d with no mode option: full screen on every monitor, input grabbed,
// ended by any key or a real pointer movement; and start-up that survives an
// X server dying under it.
// gtest before Xlib: Xlib's macros (None, Bool) break gtest's headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/program_on_xvfb.h"
#include "tests/support/wait_until.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_window_pixels.h"
#include "tests/support/xvfb_server.h"

namespace {

const std::string kProgram = KORVEL_BUILD_DIR "/app/korvel3d";

class FullScreenTest : public ProgramOnXvfbTest {
protected:
    FullScreenTest() : ProgramOnXvfbTest(1280, 480) {}
    // Two monitors side by side, the right one primary.
    void SetUp() override {
        ProgramOnXvfbTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(server.setMonitor({"LEFT", 0, 0, 640, 480, false, true}));
        ASSERT_TRUE(server.setMonitor({"RIGHT", 640, 0, 640, 480, true, false}));
    }
    // Starts the saver with the pointer at (x, y) and waits until both monitors show glyphs.
    void StartSaver(int x, int y) {
        XWarpPointer(dpy, None, DefaultRootWindow(dpy), 0, 0, 0, 0, x, y);
        XSync(dpy, False);
        ASSERT_TRUE(program.start(kProgram, {}, env()));
        ASSERT_TRUE(WaitUntil(10, [&] { return WindowsNamed(dpy, "Korvel 3D").size() == 2; })) << program.errorOutput();
        for (unsigned long window : WindowsNamed(dpy, "Korvel 3D")) {
            WindowColours colours;
            EXPECT_TRUE(WaitUntil(15, [&] { return CountWindowColours(dpy, window, &colours) && colours.code > 200; }))
                << "window 0x" << std::hex << window << " shows no glyphs";
            EXPECT_EQ(colours.total, 640 * 480);  // one monitor each
        }
    }
    void MovePointerTo(int x, int y) {
        XWarpPointer(dpy, None, DefaultRootWindow(dpy), 0, 0, 0, 0, x, y);
        XSync(dpy, False);
    }

    ChildProcess program;
};

TEST_F(FullScreenTest, BothMonitorsDrawUntilAKey) {
    StartSaver(300, 200);
    // The keyboard is grabbed: a key pressed anywhere goes to the saver.
    XEvent key{};
    const Window focus = WindowsNamed(dpy, "Korvel 3D").front();
    key.xkey = {KeyPress, 0, True, dpy, focus, DefaultRootWindow(dpy),      0,   CurrentTime,
                1,        1, 1,    1,   0,     XKeysymToKeycode(dpy, XK_a), True};
    XSendEvent(dpy, focus, True, KeyPressMask, &key);
    XFlush(dpy);
    EXPECT_EQ(program.wait(2), 0) << program.errorOutput();
}

TEST_F(FullScreenTest, ASmallMotionIsNoiseAndARealOneEndsIt) {
    StartSaver(300, 200);
    MovePointerTo(303, 200);  // 3 pixels: a desk that shook
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(program.running()) << program.errorOutput();
    MovePointerTo(310, 200);  // 10 pixels from where it started
    EXPECT_EQ(program.wait(2), 0) << program.errorOutput();
}

// A monitor's window that goes (its monitor unplugged, another client destroying it)
// stops only its own view; the saver ends when the last one goes.
TEST_F(FullScreenTest, AWindowThatGoesStopsOnlyItsOwnMonitor) {
    StartSaver(300, 200);
    const std::vector<unsigned long> windows = WindowsNamed(dpy, "Korvel 3D");
    ASSERT_EQ(windows.size(), 2u);
    XDestroyWindow(dpy, windows[0]);
    XSync(dpy, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(program.running()) << program.errorOutput();
    // The other monitor goes on drawing: its pixels change from frame to frame.
    WindowColours before, after;
    ASSERT_TRUE(CountWindowColours(dpy, windows[1], &before));
    EXPECT_TRUE(WaitUntil(5, [&] { return CountWindowColours(dpy, windows[1], &after) && after.code != before.code; }));
    XDestroyWindow(dpy, windows[1]);
    XSync(dpy, False);
    EXPECT_EQ(program.wait(5), 0) << program.errorOutput();
}

// The X server goes away 50 to 200 ms after the start, in every mode that needs
// it: the program ends with the lost-connection status, never by a signal.
TEST(StartUpTest, AnXServerDyingDuringStartUpNeverEndsItByASignal) {
    const std::vector<std::vector<std::string>> modes = {{}, {"--window", "320x240"}, {"-root"}};
    std::mt19937 random(20261212);
    std::uniform_int_distribution<int> delay(50, 200);
    TempFolder config;
    int runs = 0;
    for (int run = 0; run < 36; ++run) {
        const auto& arguments = modes[run % modes.size()];
        SCOPED_TRACE("run " + std::to_string(run) + (arguments.empty() ? " (full screen)" : " " + arguments[0]));
        XvfbServer server;
        ASSERT_TRUE(server.start(640, 480)) << server.error();
        ChildProcess program;
        ASSERT_TRUE(program.start(kProgram, arguments, ProgramOnXEnvironment(server.name(), config.path())));
        std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
        server.stop();
        const int status = program.wait(10);
        EXPECT_NE(status, -2) << "ended by signal " << program.endingSignal() << ": " << program.errorOutput();
        EXPECT_NE(status, -1) << "still running without its server";
        ++runs;
    }
    EXPECT_EQ(runs, 36);
}

}  // namespace
