// What window managers read of the saver's own X windows (name, class, machine, process,
// size hints) and the desktop scale the back end takes from GDK_SCALE and Xft.dpi, on a
// private X server, read back with XGetWindowProperty as a window manager reads them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "front/basic_opengl_view.h"
#include "platform/x11/x11_internal.h"
#include "platform/x11/x11_window_system.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/xvfb_server.h"

namespace {

// Owns a private X server, the back end connected to it, and a raw Display that borrows the back
// end's connection. Start must run before any helper, because dpy stays null until then.
class X11WindowIdentityTest : public ::testing::Test {
protected:
    // Starts the server, puts the X resources in place as xrdb would, then connects.
    void Start(const std::string& resources = "") {
        ASSERT_TRUE(server.start(1280, 800)) << server.error();
        if (!resources.empty()) {
            Display* setter = XOpenDisplay(server.name().c_str());
            ASSERT_NE(setter, nullptr);
            // The property is written over a separate connection and that connection is closed
            // before OpenX11WindowSystem runs, so the back end's connection finds Xft.dpi already
            // on the root window.
            XChangeProperty(setter, DefaultRootWindow(setter), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(resources.data()),
                            static_cast<int>(resources.size()));
            // Waits until the server has applied the change before the setter connection goes
            // away.
            XSync(setter, False);
            XCloseDisplay(setter);
        }
        std::string error;
        system = OpenX11WindowSystem(server.name().c_str(), &error);
        ASSERT_NE(system, nullptr) << error;
        // This is the back end's own connection, so it is only valid while system lives.
        dpy = static_cast<X11WindowSystem*>(system.get())->display();
    }
    // Closes the back end's connection while the server is still running.
    void TearDown() override { system.reset(); }

    // The property's bytes (8-bit) or first item (32-bit), and its type.
    std::string Text(Window window, const char* property, Atom* type = nullptr) {
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string text;
        // The long length is counted in 32-bit units, so 1024 reads up to 4096 bytes. A missing
        // property gives an empty string and type None, and so does any property whose format is
        // not 8.
        if (XGetWindowProperty(dpy, window, XInternAtom(dpy, property, False), 0, 1024, False, AnyPropertyType, &actual,
                               &format, &count, &after, &data) == Success &&
            data && format == 8)
            text.assign(reinterpret_cast<char*>(data), count);
        if (data) XFree(data);
        if (type) *type = actual;
        return text;
    }
    long Cardinal(Window window, const char* property) {
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long value = -1;
        // Asking for XA_CARDINAL means a property of another type returns no items, which leaves
        // the result at -1.
        if (XGetWindowProperty(dpy, window, XInternAtom(dpy, property, False), 0, 1, False, XA_CARDINAL, &actual,
                               &format, &count, &after, &data) == Success &&
            data && count == 1)
            value = *reinterpret_cast<long*>(data);
        if (data) XFree(data);
        return value;
    }
    XSizeHints Hints(Window window) {
        XSizeHints hints{};
        long supplied = 0;
        // A missing WM_NORMAL_HINTS clears flags, so the PMinSize check fails instead of reading
        // garbage.
        if (!XGetWMNormalHints(dpy, window, &hints, &supplied)) hints.flags = 0;
        return hints;
    }

    ScopedEnvironment environment;  // GDK_SCALE, as each case sets it
    XvfbServer server;
    std::unique_ptr<WindowSystem> system;
    Display* dpy = nullptr;
    const PixelFormat format = BasicOpenGLView::basicPixelFormat();
};

TEST_F(X11WindowIdentityTest, EveryWindowOfOursNamesTheSaverItsClassMachineAndProcess) {
    Start();
    const Monitor monitor = system->monitors().front();
    std::string error;
    // The lambdas capture error by reference, so a failed create reports its reason through the
    // ASSERT below.
    const struct {
        const char* kind;
        std::function<std::unique_ptr<SaverWindow>()> make;
    } kinds[] = {
        {"ordinary", [&] { return system->createWindow(640, 360, format, &error); }},
        {"full screen", [&] { return system->createFullScreen(monitor, format, &error); }},
        {"desktop", [&] { return system->createBackground(monitor, format, &error); }},
    };
    // The buffer is zeroed and one byte is held back, so the name stays NUL-terminated even when
    // truncated.
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.kind);
        std::unique_ptr<SaverWindow> window = kind.make();
        ASSERT_NE(window, nullptr) << error;
        const Window id = static_cast<X11Window*>(window.get())->id();
        Atom type = 0;
        EXPECT_EQ(Text(id, "_NET_WM_NAME", &type), "Korvel 3D");
        // _NET_WM_NAME must be typed UTF8_STRING, not STRING.
        EXPECT_EQ(type, XInternAtom(dpy, "UTF8_STRING", False));
        EXPECT_EQ(Text(id, "WM_NAME"), "Korvel 3D");
        // WM_CLASS holds the instance and then the class, each ending in NUL. The explicit length
        // of 18 is needed because a plain literal would stop at the first NUL.
        EXPECT_EQ(Text(id, "WM_CLASS"), std::string("korvel3d\0Korvel3D\0", 18)) << "the sheet's class too";
        EXPECT_EQ(Text(id, "WM_CLIENT_MACHINE"), host);
        EXPECT_EQ(Cardinal(id, "_NET_WM_PID"), static_cast<long>(getpid()));
    }
}

TEST_F(X11WindowIdentityTest, TheOrdinaryWindowHasAMinimumSizeThatFollowsTheDesktopScale) {
    // Scale 1 gives 160 x 120. A scale of 2 from either source gives 320 x 240. Xft.dpi 144 gives
    // 240 x 180, since 240/160 = 1.5 = 144/96. The minimum is clamped to the requested 200 x 100.
    const struct {
        const char* gdkScale;
        const char* resources;
        int width, height;  // asked
        int minWidth, minHeight;
    } cases[] = {
        {nullptr, "", 640, 360, 160, 120},
        {"2", "", 640, 360, 320, 240},
        {nullptr, "Xft.dpi:\t144\n", 640, 360, 240, 180},
        {"1", "Xft.dpi:\t192\n", 640, 360, 320, 240},      // the larger of the two
        {nullptr, "Xft.dpi:\t192\n", 200, 100, 200, 100},  // never above the size asked for
        {"two", "Xft.dpi:\tlarge\n", 640, 360, 160, 120},  // nonsense is no scale
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.gdkScale ? c.gdkScale : "-") + " " + c.resources);
        // A null gdkScale leaves GDK_SCALE unset.
        environment.change({"GDK_SCALE", c.gdkScale ? std::optional<std::string>(c.gdkScale) : std::nullopt});
        // Each case gets a fresh server and connection, so no resources or connection carry over
        // from the previous case.
        Start(c.resources);
        std::string error;
        std::unique_ptr<SaverWindow> window = system->createWindow(c.width, c.height, format, &error);
        ASSERT_NE(window, nullptr) << error;
        const XSizeHints hints = Hints(static_cast<X11Window*>(window.get())->id());
        // ASSERT, so min_width is never compared when the hint is absent.
        ASSERT_TRUE(hints.flags & PMinSize);
        EXPECT_EQ(hints.min_width, c.minWidth);
        EXPECT_EQ(hints.min_height, c.minHeight);
        // The order is window, then connection, then server: the connection must close before its
        // server stops.
        window.reset();
        system.reset();
        server.stop();
    }
}

}  // namespace
