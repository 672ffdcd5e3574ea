#include "tests/support/program_on_xvfb.h"

void ProgramOnXvfbTest::SetUp() {
    ASSERT_TRUE(server.start(width_, height_)) << server.error();
    dpy = XOpenDisplay(server.name().c_str());
    ASSERT_NE(dpy, nullptr);
}

void ProgramOnXvfbTest::TearDown() {
    if (dpy) XCloseDisplay(dpy);
    dpy = nullptr;
}

std::vector<std::pair<std::string, std::string>> ProgramOnXvfbTest::env() const {
    return {{"DISPLAY", server.name()}, {"KORVEL3D_CONFIG_DIR", config.path()}, {"XSCREENSAVER_WINDOW", "-"}};
}
