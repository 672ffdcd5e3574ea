#pragma once
// The korvel3d program run as a user runs it, on a private Xvfb: the server, the
// test's own connection to it, a preference folder of the test's own, and the
// environment for the program (that display, that folder, no XScreenSaver window).
// gtest before Xlib: Xlib's macros (None, Bool) break gtest's headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/xvfb_server.h"

using Environment = std::vector<std::pair<std::string, std::string>>;

// The environment of the program on that X display with that preference folder, in
// this order: DISPLAY, KORVEL3D_CONFIG_DIR, no XScreenSaver window, and no Wayland
// compositor (WAYLAND_DISPLAY would take it to the desktop's own).
Environment ProgramOnXEnvironment(const std::string& display, const std::string& configFolder);

class ProgramOnXvfbTest : public ::testing::Test {
protected:
    ProgramOnXvfbTest(int width, int height) : width_(width), height_(height) {}
    void SetUp() override;
    void TearDown() override;
    Environment env() const;

    XvfbServer server;
    TempFolder config;
    Display* dpy = nullptr;

private:
    int width_, height_;
};
