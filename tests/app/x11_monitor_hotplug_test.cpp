// Monitors plugged in and out while korvel3d runs on X11, full screen and as
// the wallpaper: RandR monitors added on Xvfb with `xrandr --setmonitor` send
// no event, so this is the program reading the monitor list again on its own.
// gtest before Xlib: Xlib's macros (None, Bool) break gtest's headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/program_on_xvfb.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_window_pixels.h"
#include "tests/support/xvfb_server.h"

namespace {

const std::string kProgram = KORVEL_BUILD_DIR "/app/korvel3d";

class X11MonitorHotplugTest : public ProgramOnXvfbTest {
protected:
    X11MonitorHotplugTest() : ProgramOnXvfbTest(1280, 480) {}

    // The program's windows, by their left edge on the screen.
    std::vector<unsigned long> Windows() {
        std::vector<unsigned long> windows = WindowsNamed(dpy, "Korvel 3D");
        std::sort(windows.begin(), windows.end(), [&](unsigned long a, unsigned long b) { return Left(a) < Left(b); });
        return windows;
    }
    int Left(unsigned long window) {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
        return x;
    }
    // Whether the window's glyphs change within the seconds.
    bool Animates(unsigned long window, double seconds) {
        WindowColours before, after;
        if (!CountWindowColours(dpy, window, &before)) return false;
        return WaitUntil(seconds, [&] { return CountWindowColours(dpy, window, &after) && after.code != before.code; });
    }
    bool ShowsGlyphs(unsigned long window) {
        WindowColours colours;
        return WaitUntil(15, [&] { return CountWindowColours(dpy, window, &colours) && colours.code > 200; });
    }
};

// Full screen and as the wallpaper: a monitor added gets its window within a second
// (the list is read again once a second), drawn with glyphs; removed, it takes only
// that window and the first monitor goes on drawing.
TEST_F(X11MonitorHotplugTest, AMonitorAddedGetsItsWindowAndOneRemovedTakesOnlyItsOwn) {
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"--background"}}) {
        SCOPED_TRACE(arguments.empty() ? "full screen" : arguments[0]);
        ASSERT_TRUE(server.setMonitor({"LEFT", 0, 0, 640, 480, false, true}));
        // Out of the saver's way: full screen, any movement would end it.
        XWarpPointer(dpy, None, DefaultRootWindow(dpy), 0, 0, 0, 0, 300, 200);
        XSync(dpy, False);
        ChildProcess program;
        ASSERT_TRUE(program.start(kProgram, arguments, env()));
        ASSERT_TRUE(WaitUntil(10, [&] { return Windows().size() == 1; })) << program.errorOutput();
        const unsigned long left = Windows().front();
        ASSERT_TRUE(ShowsGlyphs(left)) << program.errorOutput();

        ASSERT_TRUE(server.setMonitor({"RIGHT", 640, 0, 640, 480, false, false}));
        const auto plugged = std::chrono::steady_clock::now();
        ASSERT_TRUE(WaitUntil(3, [&] { return Windows().size() == 2; })) << program.errorOutput();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - plugged).count();
        // A second between two readings, and the time to make a window and its view.
        EXPECT_LT(seconds, 1.5) << "the new monitor's window came after " << seconds << " s";
        const unsigned long right = Windows().back();
        EXPECT_EQ(Left(right), 640);
        EXPECT_TRUE(ShowsGlyphs(right)) << program.errorOutput();
        WindowColours colours;
        ASSERT_TRUE(CountWindowColours(dpy, right, &colours));
        EXPECT_EQ(colours.total, 640 * 480);

        ASSERT_TRUE(server.deleteMonitor("RIGHT"));
        EXPECT_TRUE(WaitUntil(3, [&] { return Windows().size() == 1; })) << "the gone monitor's window stayed";
        ASSERT_TRUE(program.running()) << program.errorOutput();
        EXPECT_EQ(Windows().front(), left);
        EXPECT_TRUE(Animates(left, 5)) << "the first monitor stopped drawing";

        program.signal(SIGTERM);
        EXPECT_EQ(program.wait(5), 0) << program.errorOutput();
        ASSERT_TRUE(server.deleteMonitor("LEFT"));
    }
}

// With "main monitor only", a primary monitor plugged in becomes the main one: it
// animates, and the monitor that was main stops.
TEST_F(X11MonitorHotplugTest, ANewPrimaryMonitorTakesOverTheMainMonitorRule) {
    ASSERT_TRUE(server.setMonitor({"LEFT", 0, 0, 640, 480, false, true}));
    ChildProcess program;
    ASSERT_TRUE(program.start(kProgram, {"--background", "--main-monitor-only"}, env()));
    ASSERT_TRUE(WaitUntil(10, [&] { return Windows().size() == 1; })) << program.errorOutput();
    const unsigned long left = Windows().front();
    ASSERT_TRUE(ShowsGlyphs(left)) << program.errorOutput();

    ASSERT_TRUE(server.setMonitor({"RIGHT", 640, 0, 640, 480, true, false}));
    ASSERT_TRUE(WaitUntil(3, [&] { return Windows().size() == 2; })) << program.errorOutput();
    const unsigned long right = Windows().back();
    EXPECT_TRUE(ShowsGlyphs(right)) << program.errorOutput();
    EXPECT_TRUE(Animates(right, 5));
    EXPECT_FALSE(Animates(left, 1)) << "the monitor that is no longer main still animates";

    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(5), 0) << program.errorOutput();
}

}  // namespace
