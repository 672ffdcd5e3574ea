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

class ProgramOnXvfbTest : public ::testing::Test {
protected:
    ProgramOnXvfbTest(int width, int height) : width_(width), height_(height) {}
    void SetUp() override;
    void TearDown() override;
    std::vector<std::pair<std::string, std::string>> env() const;

    XvfbServer server;
    TempFolder config;
    Display* dpy = nullptr;

private:
    int width_, height_;
};
