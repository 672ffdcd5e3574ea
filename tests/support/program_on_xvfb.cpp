/*
 * SetUp starts the fixture's Xvfb and opens the test's own Xlib connection to it, and TearDown
 * closes it. env() pairs the server's display with the config folder.
 */
#include "tests/support/program_on_xvfb.h"

void ProgramOnXvfbTest::SetUp() {
    // A failed assertion ends SetUp here, before the display is opened.
    ASSERT_TRUE(server.start(width_, height_)) << server.error();
    dpy = XOpenDisplay(server.name().c_str());
    ASSERT_NE(dpy, nullptr);
}

void ProgramOnXvfbTest::TearDown() {
    // TearDown runs even after a failed SetUp, so dpy may be null.
    if (dpy) XCloseDisplay(dpy);
    dpy = nullptr;
}

Environment ProgramOnXEnvironment(const std::string& display, const std::string& configFolder) {
    return {{"DISPLAY", display},
            {"KORVEL3D_CONFIG_DIR", configFolder},
            {"XSCREENSAVER_WINDOW", "-"},
            {"WAYLAND_DISPLAY", "-"}};
}

Environment ProgramOnXvfbTest::env() const { return ProgramOnXEnvironment(server.name(), config.path()); }
