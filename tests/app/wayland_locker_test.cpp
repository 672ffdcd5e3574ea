// korvel3d --background inside a locker's nested compositor: the test's own
// compositor offers exactly the globals such a compositor gives its background
// program (no seat, no xdg_wm_base). The wallpaper draws there through Mesa's
// shm buffers, draws only frames the compositor answers, and sleeps while it
// answers none; a compositor that cannot serve the mode stops it rather than
// letting it draw on an X display behind the locker.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/environment.h"
#include "tests/support/mini_compositor.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_window_pixels.h"
#include "tests/support/xvfb_server.h"

namespace {

const std::string kProgram = KORVEL_BUILD_DIR "/app/korvel3d";

void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

int CodePixels(const MiniFrame& frame) {
    int code = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const uint32_t pixel = frame.at(x, y);
            code += IsCodeColour(pixel >> 16 & 255, pixel >> 8 & 255, pixel & 255);
        }
    return code;
}

std::vector<std::pair<std::string, std::string>> ProgramEnvironment(
    std::vector<std::pair<std::string, std::string>> environment, const TempFolder& config) {
    environment.push_back({"KORVEL3D_CONFIG_DIR", config.path()});
    environment.push_back({"XSCREENSAVER_WINDOW", "-"});
    return environment;
}

}  // namespace

// The wallpaper draws the glyphs into shm buffers; with its frame callbacks held it commits
// nothing and burns no CPU, and --fps says it is paused and why; released, it draws again.
TEST(WaylandLockerHostTest, BackgroundDrawsOnlyFramesTheCompositorAnswers) {
    MiniCompositor compositor;
    std::string error;
    ASSERT_TRUE(compositor.start({}, &error)) << error;
    TempFolder config;
    auto environment = ProgramEnvironment(compositor.clientEnvironment(), config);
    environment.push_back({"DISPLAY", "-"});
    ChildProcess program;
    ASSERT_TRUE(program.start(kProgram, {"--background", "--fps"}, environment));

    MiniFrame frame;
    EXPECT_TRUE(WaitUntil(20, [&] { return compositor.lastFrame(&frame) && CodePixels(frame) > 200; }))
        << "code pixels: " << CodePixels(frame) << "\n"
        << program.errorOutput();
    EXPECT_EQ(frame.width, 640);
    EXPECT_EQ(frame.height, 360);

    compositor.holdFrameCallbacks(true);
    Pause(500);  // a frame already answered may still come
    const int64_t held = compositor.bufferCommits();
    const double cpuBefore = program.cpuSeconds();
    Pause(2000);
    EXPECT_EQ(compositor.bufferCommits(), held) << "frames committed while no frame callback was answered";
    EXPECT_LT(program.cpuSeconds() - cpuBefore, 0.2) << "the paused wallpaper spins";
    // The --fps line comes every 5 s: one falls inside the hold.
    EXPECT_TRUE(WaitUntil(6, [&] {
        return program.errorOutput().find("1 of 1 view paused (waiting for the compositor)") != std::string::npos;
    })) << program.errorOutput();
    EXPECT_EQ(compositor.bufferCommits(), held);

    compositor.holdFrameCallbacks(false);
    EXPECT_TRUE(WaitUntil(5, [&] { return compositor.bufferCommits() > held + 10; }))
        << compositor.bufferCommits() - held << " frames after the release";
    EXPECT_TRUE(program.running()) << program.errorOutput();
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(5), 0) << program.errorOutput();
}

// With DISPLAY at a live X server: a compositor that answers without the layer shell stops
// --background with one line and status 1, drawing nothing on X; a compositor that cannot be
// reached sends it to X, saying so in one line.
TEST(WaylandLockerHostTest, XOnlyForACompositorThatCannotBeReached) {
    XvfbServer xvfb;
    REQUIRE_ENVIRONMENT(xvfb.start(640, 480), xvfb.error());
    MiniCompositor withoutLayerShell;
    std::string error;
    MiniCompositor::Options options;
    options.layerShell = false;
    ASSERT_TRUE(withoutLayerShell.start(options, &error)) << error;
    TempFolder config, nowhere;

    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> wayland;
        int status;  // -1: still running after the wait (drawing on X)
        const char* says;
    };
    const Case cases[] = {
        {"reachable, no layer shell", withoutLayerShell.clientEnvironment(), 1, "no layer shell"},
        {"no socket",
         {{"XDG_RUNTIME_DIR", nowhere.path()}, {"WAYLAND_DISPLAY", "wayland-gone"}, {"WAYLAND_SOCKET", "-"}},
         -1,
         "drawing through X11 instead"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto environment = ProgramEnvironment(c.wayland, config);
        environment.push_back({"DISPLAY", xvfb.name()});
        ChildProcess program;
        ASSERT_TRUE(program.start(kProgram, {"--background"}, environment));
        if (c.status < 0) {
            EXPECT_TRUE(WaitUntil(10, [&] { return !program.errorOutput().empty(); }));
            Pause(1000);
            EXPECT_TRUE(program.running()) << program.errorOutput();
            program.signal(SIGTERM);
            EXPECT_EQ(program.wait(5), 0);
        } else {
            EXPECT_EQ(program.wait(10), c.status) << program.errorOutput();
        }
        // On X the software renderer has its own line; the Wayland outcome has one, the only one on exit.
        const std::vector<std::string> lines = Lines(program.errorOutput());
        int saying = 0;
        for (const std::string& line : lines) saying += line.find(c.says) != std::string::npos;
        EXPECT_EQ(saying, 1) << program.errorOutput();
        if (c.status >= 0) {
            EXPECT_EQ(lines.size(), 1u) << program.errorOutput();
        }
    }
}
