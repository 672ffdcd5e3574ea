// The hack's settings dialog as XScreenSaver's own xscreensaver-settings draws it from the
// built korvel3d.xml, measured on a 1366 x 768 Xvfb (the smallest common laptop screen): it
// must fit. xscreensaver-settings reads the dialogs only from its own folder and refuses to
// run as root, so the test lays the build's file over that folder in a mount namespace of
// its own (nothing outside the namespace changes) and runs the program as nobody.
// gtest before Xlib: Xlib's macros (None, Bool) break gtest's headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/environment.h"
#include "tests/support/staged_install.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait_until.h"
#include "tests/support/xvfb_server.h"

namespace {

constexpr int kScreenWidth = 1366, kScreenHeight = 768;

struct TopWindow {
    Window id = 0;
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
};

// The top-level windows shown now, with their titles.
std::vector<TopWindow> ShownWindows(Display* display) {
    std::vector<TopWindow> shown;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return shown;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
        char* name = nullptr;
        TopWindow window{children[i], "", attributes.x, attributes.y, attributes.width, attributes.height};
        if (XFetchName(display, children[i], &name) && name) {
            window.name = name;
            XFree(name);
        }
        shown.push_back(window);
    }
    if (children) XFree(children);
    return shown;
}

std::optional<TopWindow> Named(Display* display, const std::string& part, Window besides) {
    for (const TopWindow& window : ShownWindows(display))
        if (window.id != besides && window.name.find(part) != std::string::npos && window.width > 1) return window;
    return std::nullopt;
}

TEST(XScreenSaverDialogTest, FitsA1366By768Screen) {
    REQUIRE_ENVIRONMENT(access("/usr/bin/xscreensaver-settings", X_OK) == 0,
                        "XScreenSaver (package xscreensaver) is not installed");
    REQUIRE_ENVIRONMENT(
        geteuid() == 0 && access("/usr/bin/setpriv", X_OK) == 0 && access("/usr/bin/unshare", X_OK) == 0,
        "root with setpriv and unshare: the dialog's file is laid over XScreenSaver's folder in a "
        "mount namespace, and xscreensaver-settings runs only as another user");
    const std::string line = ReadmeProgramsLine();
    ASSERT_FALSE(line.empty()) << "README.md gives no programs line for \"Korvel 3D\"";
    const std::string xml = ReadWholeFile(KORVEL_BUILD_DIR "/app/korvel3d.xml");
    ASSERT_FALSE(xml.empty()) << "the build writes app/korvel3d.xml";

    XvfbServer xvfb;
    ASSERT_TRUE(xvfb.start(kScreenWidth, kScreenHeight)) << xvfb.error();
    TempFolder work;
    const std::string dialogs = work / "config", home = work / "home";
    ASSERT_EQ(mkdir(dialogs.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    WriteWholeFile(dialogs + "/korvel3d.xml", xml);
    WriteWholeFile(home + "/.xscreensaver",
                   "mode:\tone\nselected:\t0\nsplash:\tFalse\nprograms:\t\\\n  " + line + "\n\n");
    ASSERT_EQ(chmod(work.path().c_str(), 0755), 0);
    ASSERT_EQ(chown(home.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown((home + "/.xscreensaver").c_str(), 65534, 65534), 0);

    ChildProcess settings;
    ASSERT_TRUE(settings.start("/usr/bin/unshare",
                               {"--mount", "--propagation", "private", "/bin/sh", "-c",
                                "mount --bind \"$0\" /usr/share/xscreensaver/config && exec /usr/bin/setpriv "
                                "--reuid=65534 --regid=65534 --clear-groups /usr/bin/xscreensaver-settings",
                                dialogs},
                               {{"DISPLAY", xvfb.name()}, {"HOME", home}, {"WAYLAND_DISPLAY", "-"}}));
    Display* display = XOpenDisplay(xvfb.name().c_str());
    ASSERT_NE(display, nullptr);
    // The main window opens with the one hack of the list selected and names it.
    std::optional<TopWindow> main;
    ASSERT_TRUE(WaitUntil(30, [&] { return (main = Named(display, "Korvel 3D", 0)).has_value(); }))
        << settings.errorOutput();
    // Its "Settings..." button, by its access key, opens the hack's dialog.
    const CommandOutput press =
        RunCommand("DISPLAY=" + xvfb.name() + " xdotool windowfocus --sync " + std::to_string(main->id) + " key alt+s");
    ASSERT_EQ(press.status, 0) << press.text;
    std::optional<TopWindow> dialog;
    ASSERT_TRUE(WaitUntil(30, [&] { return (dialog = Named(display, "Korvel 3D", main->id)).has_value(); }))
        << settings.errorOutput();
    // Its size settles once GTK has laid it out.
    std::optional<TopWindow> settled;
    WaitUntil(5, [&] {
        settled = Named(display, "Korvel 3D", main->id);
        const bool same = settled && settled->width == dialog->width && settled->height == dialog->height;
        dialog = settled;
        return same;
    });
    XCloseDisplay(display);
    ASSERT_TRUE(dialog.has_value());
    RecordProperty("dialog", std::to_string(dialog->width) + "x" + std::to_string(dialog->height));
    std::printf("the dialog is %d x %d pixels\n", dialog->width, dialog->height);
    EXPECT_LE(dialog->width, kScreenWidth) << dialog->name;
    EXPECT_LE(dialog->height, kScreenHeight) << dialog->name;

    settings.signal(SIGTERM);
    settings.wait(10);
}

}  // namespace
