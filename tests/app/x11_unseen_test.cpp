// korvel3d on X11 draws nothing nobody can see: a view whose window another client's
// window covers, that is unmapped or iconified stops until it can be seen again, per
// monitor, and says so in its --fps line; the others go on. With and without a window
// manager and a compositing manager (openbox, xcompmgr), on two RandR monitors of Xvfb.
// gtest before Xlib: Xlib's macros (None, Bool) break gtest's headers.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/environment.h"
#include "tests/support/program_on_xvfb.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_window_pixels.h"

namespace {

const std::string kProgram = KORVEL_BUILD_DIR "/app/korvel3d";
// The --fps line comes every 5 s: a wait for the next one allows a little more.
constexpr double kLineWait = 7;

// One view in a --fps line: its frames so far and why it is paused ("" while it draws).
struct ViewReport {
    long frames = -1;
    std::string paused;
};
struct FpsLine {
    std::string text;
    std::map<std::string, ViewReport> views;
    // The view's report; frames -1 where the line has none.
    ViewReport view(const std::string& name) const {
        const auto found = views.find(name);
        return found != views.end() ? found->second : ViewReport{};
    }
};

std::vector<FpsLine> FpsLines(const ChildProcess& program) {
    static const std::regex view(R"((\w+): (\d+) frames?(?:, paused \((.*?)\)(?=, \w+: |$))?)");
    std::vector<FpsLine> lines;
    for (const std::string& text : Lines(program.errorOutput())) {
        if (text.find("frames per second") == std::string::npos) continue;
        FpsLine line;
        line.text = text;
        const std::string views = text.substr(text.find("CPU per frame"));
        for (std::sregex_iterator it(views.begin(), views.end(), view), end; it != end; ++it)
            line.views[(*it)[1]] = {std::stol((*it)[2]), (*it)[3]};
        lines.push_back(line);
    }
    return lines;
}

// The first --fps line from now on that satisfies the condition, within the seconds; empty when none does.
FpsLine WaitForLine(const ChildProcess& program, const std::function<bool(const FpsLine&)>& wanted,
                    double seconds = 2 * kLineWait) {
    size_t seen = FpsLines(program).size();
    FpsLine found;
    WaitUntil(seconds, [&] {
        const std::vector<FpsLine> lines = FpsLines(program);
        for (; seen < lines.size(); ++seen)
            if (wanted(lines[seen])) {
                found = lines[seen];
                return true;
            }
        return false;
    });
    return found;
}

FpsLine NextLine(const ChildProcess& program) {
    return WaitForLine(program, [](const FpsLine&) { return true; }, kLineWait);
}

class X11UnseenTest : public ProgramOnXvfbTest {
protected:
    X11UnseenTest() : ProgramOnXvfbTest(1280, 480) {}

    void SetUp() override {
        ProgramOnXvfbTest::SetUp();
        ASSERT_TRUE(server.setMonitor({"LEFT", 0, 0, 640, 480, true, true}));
        ASSERT_TRUE(server.setMonitor({"RIGHT", 640, 0, 640, 480, false, false}));
    }

    // A window of the test's own client over the rectangle: override-redirect (as a menu or
    // another saver), or an ordinary one a window manager would manage; not yet mapped.
    Window MakeWindow(int x, int y, int width, int height, bool overrideRedirect) {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = overrideRedirect;
        attributes.background_pixel = WhitePixel(dpy, DefaultScreen(dpy));
        return XCreateWindow(dpy, DefaultRootWindow(dpy), x, y, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWOverrideRedirect | CWBackPixel, &attributes);
    }
    // The managed window of that name, from the window manager's client list.
    unsigned long FindClientNamed(const std::string& name) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0, found = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "_NET_CLIENT_LIST", False), 0, 1024,
                               False, XA_WINDOW, &type, &format, &count, &after, &data) != Success || !data)
            return 0;
        for (unsigned long i = 0; i < count && !found; ++i) {
            const Window client = reinterpret_cast<Window*>(data)[i];
            char* title = nullptr;
            if (XFetchName(dpy, client, &title) && title) {
                if (name == title) found = client;
                XFree(title);
            }
        }
        XFree(data);
        return found;
    }
    void Map(Window window) {
        XMapRaised(dpy, window);
        XSync(dpy, False);
    }
    void Unmap(Window window) {
        XUnmapWindow(dpy, window);
        XSync(dpy, False);
    }

    // While hidden: the view's --fps entry says it is paused for the reason and its frames stand
    // still over a whole period, while the other view (if named) goes on; after shown, it draws again.
    void ExpectPausedWhile(const ChildProcess& program, const std::string& name, const std::string& other,
                           const std::string& reason, const std::function<void()>& hide,
                           const std::function<void()>& show, const std::string& count) {
        hide();
        const FpsLine first = WaitForLine(program, [&](const FpsLine& l) { return l.view(name).paused == reason; });
        ASSERT_FALSE(first.text.empty()) << "no line says " << name << " is paused (" << reason << ")\n"
                                         << program.errorOutput();
        FpsLine next = NextLine(program);
        EXPECT_EQ(next.view(name).paused, reason) << next.text;
        EXPECT_EQ(next.view(name).frames, first.view(name).frames) << name << " drew while paused: " << next.text;
        EXPECT_NE(next.text.find(count + " paused (" + reason + ")"), std::string::npos) << next.text;
        if (!other.empty()) {
            EXPECT_EQ(next.view(other).paused, "") << next.text;
            EXPECT_GT(next.view(other).frames, first.view(other).frames + 10) << other << " stopped: " << next.text;
        }
        show();
        const FpsLine after = WaitForLine(program, [&](const FpsLine& l) {
            return l.view(name).paused.empty() && l.view(name).frames > next.view(name).frames + 10;
        });
        EXPECT_FALSE(after.text.empty()) << name << " did not draw again\n" << program.errorOutput();
    }
};

// The wallpaper on two monitors, no window manager: a window of another client over the whole
// of the left monitor (override-redirect or ordinary, or two that cover it together) stops
// only the left view; one that leaves a strip of it uncovered stops nothing.
TEST_F(X11UnseenTest, TheWallpaperStopsOnlyOnTheMonitorAWindowCovers) {
    ChildProcess program;
    ASSERT_TRUE(program.start(kProgram, {"--background", "--fps"}, env()));
    ASSERT_FALSE(NextLine(program).text.empty()) << program.errorOutput();

    for (bool overrideRedirect : {true, false}) {
        SCOPED_TRACE(overrideRedirect ? "override-redirect" : "ordinary window");
        const Window cover = MakeWindow(0, 0, 640, 480, overrideRedirect);
        ExpectPausedWhile(program, "LEFT", "RIGHT", "covered", [&] { Map(cover); }, [&] { Unmap(cover); },
                          "1 of 2 views");
        XDestroyWindow(dpy, cover);
    }

    // Two halves cover it together; one half alone covers it only in part.
    const Window top = MakeWindow(0, 0, 640, 240, true), bottom = MakeWindow(0, 240, 640, 240, true);
    Map(top);
    FpsLine line = WaitForLine(program, [](const FpsLine&) { return true; });
    line = NextLine(program);
    EXPECT_EQ(line.view("LEFT").paused, "") << "a window over half the monitor stopped it: " << line.text;
    ExpectPausedWhile(program, "LEFT", "RIGHT", "covered", [&] { Map(bottom); }, [&] { Unmap(top); },
                      "1 of 2 views");

    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(5), 0) << program.errorOutput();
}

// The full-screen saver, one window per monitor: the window over the left monitor covered
// stops only that view.
TEST_F(X11UnseenTest, TheFullScreenSaverStopsOnlyOnTheCoveredMonitor) {
    XWarpPointer(dpy, None, DefaultRootWindow(dpy), 0, 0, 0, 0, 300, 200);
    XSync(dpy, False);
    ChildProcess program;
    ASSERT_TRUE(program.start(kProgram, {"--fps"}, env()));
    ASSERT_FALSE(NextLine(program).text.empty()) << program.errorOutput();
    const Window cover = MakeWindow(0, 0, 640, 480, true);
    ExpectPausedWhile(program, "LEFT", "RIGHT", "covered", [&] { Map(cover); }, [&] { Unmap(cover); }, "1 of 2 views");
    ASSERT_TRUE(program.running()) << program.errorOutput();
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(5), 0) << program.errorOutput();
}

// An ordinary window: covered, it sleeps (next to no CPU) and draws again at once when
// uncovered; unmapped or iconified (WM_STATE, as a window manager sets it) it stops too.
TEST_F(X11UnseenTest, AWindowCoveredUnmappedOrIconifiedStopsAndSleeps) {
    ChildProcess program;
    ASSERT_TRUE(program.start(kProgram, {"--window", "320x240", "--fps"}, env()));
    unsigned long window = 0;
    ASSERT_TRUE(WaitUntil(10, [&] { return (window = FindWindowNamed(dpy, "Korvel 3D")) != 0; }));
    WindowColours colours;
    ASSERT_TRUE(WaitUntil(15, [&] { return CountWindowColours(dpy, window, &colours) && colours.code > 200; }))
        << program.errorOutput();

    const Window cover = MakeWindow(0, 0, 400, 300, true);
    Map(cover);
    ASSERT_TRUE(WaitForLine(program, [](const FpsLine& l) { return l.view("window").paused == "covered"; })
                    .text.size())
        << program.errorOutput();
    const double cpu = program.cpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_LT(program.cpuSeconds() - cpu, 0.05) << "the covered window spins";
    // Uncovered, the window shows its background until a frame comes: that frame comes at
    // once, not at the next check of a sleeping loop (a second).
    Unmap(cover);
    const auto uncovered = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitUntil(3, [&] { return CountWindowColours(dpy, window, &colours) && colours.code > 200; }));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - uncovered).count();
    EXPECT_LT(seconds, 0.5) << "the first frame after the cover went came after " << seconds << " s";

    const Atom wmState = XInternAtom(dpy, "WM_STATE", False);
    auto setState = [&](long state) {
        const long value[2] = {state, 0};
        XChangeProperty(dpy, window, wmState, wmState, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(value), 2);
    };
    ExpectPausedWhile(
        program, "window", "", "not mapped", [&] { Unmap(window); }, [&] { Map(window); }, "1 of 1 view");
    ExpectPausedWhile(
        program, "window", "", "iconified",
        [&] {
            setState(IconicState);
            Unmap(window);
        },
        [&] {
            setState(NormalState);
            Map(window);
        },
        "1 of 1 view");
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(5), 0) << program.errorOutput();
}

// A program of the test's own on its display (a window manager, a compositing manager),
// running once it owns the selection it announces itself by.
bool StartOwner(ChildProcess& program, const std::string& name, Display* dpy, const std::string& display,
                const char* selection) {
    if (!program.start(name, {}, {{"DISPLAY", display}})) return false;
    return WaitUntil(10, [&] { return XGetSelectionOwner(dpy, XInternAtom(dpy, selection, False)) != 0; });
}

// Under a window manager that keeps the stacking list (openbox) and a compositing manager
// (xcompmgr), where visibility events say nothing: a full-screen window on the left monitor
// stops the wallpaper there only, a translucent or minimised one does not; a window
// iconified through the window manager stops.
TEST_F(X11UnseenTest, UnderAWindowManagerAndACompositingManagerTheStackingDecides) {
    REQUIRE_ENVIRONMENT(access("/usr/bin/openbox", X_OK) == 0 && access("/usr/bin/xcompmgr", X_OK) == 0,
                        "openbox and xcompmgr (Debian packages openbox, xcompmgr) are not installed");
    ChildProcess windowManager, compositor;
    ASSERT_TRUE(StartOwner(windowManager, "/usr/bin/openbox", dpy, server.name(), "WM_S0"))
        << windowManager.errorOutput();
    ASSERT_TRUE(StartOwner(compositor, "/usr/bin/xcompmgr", dpy, server.name(), "_NET_WM_CM_S0"))
        << compositor.errorOutput();

    ChildProcess program;
    ASSERT_TRUE(program.start(kProgram, {"--background", "--fps"}, env()));
    ASSERT_FALSE(NextLine(program).text.empty()) << program.errorOutput();

    // What does not cover though it lies over the whole monitor: a translucent window (32-bit,
    // the compositing manager blends it) and one a window manager keeps mapped while minimised.
    XVisualInfo argb{};
    ASSERT_TRUE(XMatchVisualInfo(dpy, DefaultScreen(dpy), 32, TrueColor, &argb));
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.colormap = XCreateColormap(dpy, DefaultRootWindow(dpy), argb.visual, AllocNone);
    attributes.border_pixel = 0;
    attributes.background_pixel = 0x80FFFFFF;
    const Window translucent =
        XCreateWindow(dpy, DefaultRootWindow(dpy), 0, 0, 640, 480, 0, 32, InputOutput, argb.visual,
                      CWOverrideRedirect | CWColormap | CWBorderPixel | CWBackPixel, &attributes);
    const Window minimised = MakeWindow(0, 0, 640, 480, true);
    const Atom hidden = XInternAtom(dpy, "_NET_WM_STATE_HIDDEN", False);
    XChangeProperty(dpy, minimised, XInternAtom(dpy, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&hidden), 1);
    Map(translucent);
    Map(minimised);
    for (int i = 0; i < 2; ++i) {
        const FpsLine line = NextLine(program);
        EXPECT_EQ(line.view("LEFT").paused, "") << line.text;
    }
    XDestroyWindow(dpy, translucent);
    XDestroyWindow(dpy, minimised);

    const Window cover = MakeWindow(100, 100, 300, 200, false);
    const Atom fullScreen = XInternAtom(dpy, "_NET_WM_STATE_FULLSCREEN", False);
    XChangeProperty(dpy, cover, XInternAtom(dpy, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&fullScreen), 1);
    ExpectPausedWhile(program, "LEFT", "RIGHT", "covered", [&] { Map(cover); }, [&] { Unmap(cover); }, "1 of 2 views");
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(5), 0) << program.errorOutput();

    ChildProcess window;
    ASSERT_TRUE(window.start(kProgram, {"--window", "320x240", "--fps"}, env()));
    unsigned long id = 0;
    ASSERT_TRUE(WaitUntil(10, [&] { return (id = FindClientNamed("Korvel 3D")) != 0; })) << window.errorOutput();
    ExpectPausedWhile(
        window, "window", "", "iconified",
        [&] {
            XIconifyWindow(dpy, id, DefaultScreen(dpy));
            XSync(dpy, False);
        },
        [&] { Map(id); }, "1 of 1 view");
    window.signal(SIGTERM);
    EXPECT_EQ(window.wait(5), 0) << window.errorOutput();
}

}  // namespace
