// korvel3d --background on X11: a desktop-type window on each RandR monitor,
// under the other windows, drawn with glyphs, taking no input, ended by SIGTERM.
// gtest before Xlib: Xlib's macros (None, Bool) break gtest's headers.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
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

// The program under test, found under the build folder that the build passes in as
// KORVEL_BUILD_DIR.
const std::string kProgram = KORVEL_BUILD_DIR "/app/korvel3d";

// The names of an atom-list property of the window.
std::vector<std::string> AtomNames(Display* dpy, Window window, const char* property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<std::string> names;
    // Reads up to 64 items of type ATOM. A missing property, or one of another type, leaves the
    // data empty or the count at zero, so the result is an empty list. Format-32 data comes back
    // as an array of Atom, so it is indexed that way.
    if (XGetWindowProperty(dpy, window, XInternAtom(dpy, property, False), 0, 64, False, XA_ATOM, &type, &format,
                           &count, &after, &data) == Success &&
        data) {
        for (unsigned long i = 0; i < count; ++i) {
            char* name = XGetAtomName(dpy, reinterpret_cast<Atom*>(data)[i]);
            names.push_back(name);
            XFree(name);
        }
    }
    if (data) XFree(data);
    // Sorted so the checks compare against an alphabetical list, whatever order the program set
    // the atoms in.
    std::sort(names.begin(), names.end());
    return names;
}

// A CARDINAL property of the window (-1 when it has none).
long Cardinal(Display* dpy, Window window, const char* property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long value = -1;
    // Reads exactly one item, and anything else gives -1. For example, 0xFFFFFFFF (every
    // workspace) comes back from Xlib as long -1. The mask turns it into 4294967295, so it cannot
    // be confused with the -1 of a missing property.
    if (XGetWindowProperty(dpy, window, XInternAtom(dpy, property, False), 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && count == 1)
        value = static_cast<long>(*reinterpret_cast<unsigned long*>(data) &
                                  0xFFFFFFFFUL);  // Xlib widens to long with the sign
    if (data) XFree(data);
    return value;
}

TEST(X11BackgroundTest, ADesktopWindowOnEachMonitorUnderTheOthersThatTakesNoInput) {
    XvfbServer server;
    // One 1280x480 screen, split into two 640x480 RandR monitors side by side. LEFT starts at x 0
    // and RIGHT at x 640, which is what the frame checks further down expect.
    ASSERT_TRUE(server.start(1280, 480)) << server.error();
    ASSERT_TRUE(server.setMonitor({"LEFT", 0, 0, 640, 480, false, true}));
    ASSERT_TRUE(server.setMonitor({"RIGHT", 640, 0, 640, 480, true, false}));
    Display* dpy = XOpenDisplay(server.name().c_str());
    ASSERT_NE(dpy, nullptr);
    const Window root = DefaultRootWindow(dpy);
    // A window that was there first: the wallpaper goes under it, not over it.
    const Window other = XCreateSimpleWindow(dpy, root, 700, 300, 100, 80, 0, 0, 0xFFFFFF);
    XMapWindow(dpy, other);
    // Synced so that this window is mapped before the program starts. The program's windows then
    // come later and would land above it unless the program asks to be below.
    XSync(dpy, False);

    TempFolder config;
    ChildProcess program;
    ASSERT_TRUE(program.start(kProgram, {"--background"}, ProgramOnXEnvironment(server.name(), config.path())));
    std::vector<unsigned long> windows;
    // Waits up to 10 s for exactly two windows named "Korvel 3D". The assignment inside the lambda
    // keeps the last list for the checks below.
    ASSERT_TRUE(WaitUntil(10, [&] { return (windows = WindowsNamed(dpy, "Korvel 3D")).size() == 2; }))
        << program.errorOutput();

    // Stacking order, bottom first: both wallpapers under the other window.
    Window parent = 0, *children = nullptr;
    unsigned count = 0;
    Window unused = 0;
    // XQueryTree lists the root's children bottom first, so a smaller index means lower in the
    // stack. A window that is not a direct child of the root gets the end index and therefore
    // counts as the top.
    ASSERT_TRUE(XQueryTree(dpy, root, &unused, &parent, &children, &count));
    std::vector<Window> stack(children, children + count);
    XFree(children);
    auto place = [&](Window window) { return std::find(stack.begin(), stack.end(), window) - stack.begin(); };
    std::vector<XRectangle> frames;
    for (unsigned long window : windows) {
        SCOPED_TRACE("window " + std::to_string(window));
        EXPECT_LT(place(window), place(other)) << "a wallpaper above another window";
        EXPECT_EQ(AtomNames(dpy, window, "_NET_WM_WINDOW_TYPE"),
                  std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DESKTOP"});
        EXPECT_EQ(AtomNames(dpy, window, "_NET_WM_STATE"),
                  (std::vector<std::string>{"_NET_WM_STATE_BELOW", "_NET_WM_STATE_SKIP_PAGER",
                                            "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_STICKY"}));
        // On a 64-bit long, 0xFFFFFFFFL is 4294967295, which is what Cardinal returns after its
        // mask.
        EXPECT_EQ(Cardinal(dpy, window, "_NET_WM_DESKTOP"), 0xFFFFFFFFL);  // every workspace
        XWMHints* hints = XGetWMHints(dpy, window);
        ASSERT_NE(hints, nullptr);
        // The input hint must be present and false. An absent hint would leave the focus up to the
        // window manager.
        EXPECT_TRUE(hints->flags & InputHint);
        EXPECT_FALSE(hints->input) << "asks for the keyboard focus";
        XFree(hints);
        // No client of the window listens for keys, buttons or motion.
        XWindowAttributes attributes{};
        ASSERT_TRUE(XGetWindowAttributes(dpy, window, &attributes));
        // all_event_masks is the union of every client's selection on the window, so this covers
        // all clients, the test included.
        EXPECT_EQ(attributes.all_event_masks &
                      (KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask),
                  0);
        EXPECT_FALSE(attributes.override_redirect) << "a wallpaper is the window manager's to place";
        int x = 0, y = 0;
        Window child = 0;
        // Gives the window's origin in root coordinates, so the position holds even if the window
        // is nested.
        XTranslateCoordinates(dpy, window, root, 0, 0, &x, &y, &child);
        frames.push_back({static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(attributes.width),
                          static_cast<unsigned short>(attributes.height)});
        WindowColours colours;
        // Waits up to 15 s for the pixel count to show glyphs. The background must then fill more
        // than half the window.
        EXPECT_TRUE(WaitUntil(15, [&] { return CountWindowColours(dpy, window, &colours) && colours.code > 200; }))
            << "no glyphs: " << colours.code << "; " << program.errorOutput();
        EXPECT_GT(colours.background, colours.total / 2);
    }
    // Sorted by x, so frames[0] is the LEFT monitor at x 0 and frames[1] is RIGHT at x 640.
    std::sort(frames.begin(), frames.end(), [](const XRectangle& a, const XRectangle& b) { return a.x < b.x; });
    ASSERT_EQ(frames.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(frames[i].x, 640 * i);
        EXPECT_EQ(frames[i].y, 0);
        EXPECT_EQ(frames[i].width, 640);
        EXPECT_EQ(frames[i].height, 480);
    }

    // A key and a click sent to each wallpaper, and the pointer moved across it, change nothing.
    for (unsigned long window : windows) {
        XEvent key{};
        key.xkey = {KeyPress, 0, True, dpy, window, root, 0, CurrentTime, 5, 5, 5, 5, 0, XKeysymToKeycode(dpy, XK_a),
                    True};
        // With no propagation and a non-zero mask, XSendEvent delivers the event only to clients
        // that selected that mask on the window.
        XSendEvent(dpy, window, False, KeyPressMask, &key);
        XEvent button{};
        button.xbutton = {ButtonPress, 0, True, dpy, window, root, 0, CurrentTime, 5, 5, 5, 5, 0, Button1, True};
        XSendEvent(dpy, window, False, ButtonPressMask, &button);
    }
    XWarpPointer(dpy, None, root, 0, 0, 0, 0, 100, 100);
    // One point on each monitor: (100,100) lies on LEFT and (900,200) on RIGHT.
    XWarpPointer(dpy, None, root, 0, 0, 0, 0, 900, 200);
    XSync(dpy, False);
    // Gives the program 700 ms to react to the input. It must still be running afterwards.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_TRUE(program.running()) << program.errorOutput();

    program.signal(SIGTERM);
    // SIGTERM must end the program with status 0 within 5 s.
    EXPECT_EQ(program.wait(5), 0) << program.errorOutput();
    XCloseDisplay(dpy);
}

}  // namespace
