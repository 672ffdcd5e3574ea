// The live wallpaper on two outputs of a private headless sway, one of them covered by a
// full-screen window: sway sends no frame callbacks to a surface it does not show, so the
// wallpaper there stops drawing while the other output's goes on, and draws again when the
// window moves away or closes. The frames each view drew are read from the --fps report,
// which names every output with its count every five seconds.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/environment.h"
#include "tests/support/sway_compositor.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kProgram = KORVEL_BUILD_DIR "/app/korvel3d";
// A small Wayland client that runs headless (weston's, in the test packages).
const std::string kCover = "/usr/bin/weston-terminal";

// The --fps report's lines so far.
std::vector<std::string> ReportLines(const ChildProcess& program) {
    std::vector<std::string> lines;
    for (const std::string& line : Lines(program.errorOutput()))
        if (line.find("frames per second") != std::string::npos) lines.push_back(line);
    return lines;
}

// The frames each output's view has drawn, as one report line says.
std::map<std::string, long> Frames(const std::string& line) {
    std::map<std::string, long> frames;
    const std::regex view("(HEADLESS-[0-9]+): ([0-9]+) frames?");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), view); it != std::sregex_iterator(); ++it)
        frames[(*it)[1]] = std::stol((*it)[2]);
    return frames;
}

class WaylandCoveredOutputTest : public ::testing::Test {
protected:
    // The frames drawn on each output over one whole report period that starts after now.
    std::map<std::string, long> FramesOverAPeriod() {
        const size_t seen = ReportLines(wallpaper).size();
        std::vector<std::string> lines;
        for (int tenth = 0; tenth < 150 && lines.size() < seen + 2; ++tenth) {
            usleep(100000);
            lines = ReportLines(wallpaper);
        }
        if (lines.size() < seen + 2) {
            ADD_FAILURE() << "no --fps report: " << wallpaper.errorOutput();
            return {};
        }
        std::map<std::string, long> from = Frames(lines[seen]), to = Frames(lines[seen + 1]), drawn;
        for (const auto& [output, frames] : to) drawn[output] = frames - from[output];
        return drawn;
    }

    SwayCompositor sway;
    TempFolder config;
    ChildProcess wallpaper, cover;
};

TEST_F(WaylandCoveredOutputTest, AFullScreenWindowStopsTheWallpaperOnItsOutputOnly) {
    REQUIRE_ENVIRONMENT(access(kCover.c_str(), X_OK) == 0, kCover + " (package weston)");
    if (!StartSwayForTest(sway, {{640, 360, 1}}, "output HEADLESS-2 resolution 640x360 position 640 0\n")) return;
    // The second output made at run time, as a monitor plugged in.
    ASSERT_FALSE(sway.message({"create_output"}).empty()) << sway.log();
    ASSERT_NE(sway.message({"-t", "get_outputs"}).find("HEADLESS-2"), std::string::npos) << sway.log();

    auto env = sway.clientEnvironment();
    env.push_back({"KORVEL3D_CONFIG_DIR", config.path()});
    env.push_back({"XSCREENSAVER_WINDOW", "-"});
    ASSERT_TRUE(wallpaper.start(kProgram, {"--background", "--fps"}, env));
    std::map<std::string, long> drawn = FramesOverAPeriod();
    EXPECT_GT(drawn["HEADLESS-1"], 50) << wallpaper.errorOutput();
    EXPECT_GT(drawn["HEADLESS-2"], 50) << wallpaper.errorOutput();

    // A terminal full screen on the first output.
    ASSERT_FALSE(sway.message({"focus", "output", "HEADLESS-1"}).empty()) << sway.log();
    ASSERT_TRUE(cover.start(kCover, {}, sway.clientEnvironment()));
    const std::string byPid = "[pid=" + std::to_string(cover.pid()) + "]";
    std::string tree;
    for (int tenth = 0; tenth < 100 && tree.find(std::to_string(cover.pid())) == std::string::npos; ++tenth) {
        usleep(100000);
        tree = sway.message({"-t", "get_tree"});
    }
    ASSERT_NE(tree.find(std::to_string(cover.pid())), std::string::npos) << cover.errorOutput() << sway.log();
    ASSERT_FALSE(sway.message({byPid, "fullscreen", "enable"}).empty()) << sway.log();
    drawn = FramesOverAPeriod();
    EXPECT_EQ(drawn["HEADLESS-1"], 0) << "the covered output drew";
    EXPECT_GT(drawn["HEADLESS-2"], 50) << "the other output stopped";

    // Moved to a workspace no output shows: both draw.
    ASSERT_FALSE(sway.message({byPid, "move", "container", "to", "workspace", "hidden"}).empty()) << sway.log();
    drawn = FramesOverAPeriod();
    EXPECT_GT(drawn["HEADLESS-1"], 50) << "the output uncovered did not draw again";
    EXPECT_GT(drawn["HEADLESS-2"], 50);

    // Shown on the first output again (its focused one), then closed.
    ASSERT_FALSE(sway.message({"workspace", "hidden"}).empty()) << sway.log();
    drawn = FramesOverAPeriod();
    EXPECT_EQ(drawn["HEADLESS-1"], 0) << "covered again, the output drew";
    cover.signal(SIGTERM);
    cover.wait(5);
    drawn = FramesOverAPeriod();
    EXPECT_GT(drawn["HEADLESS-1"], 50) << "with the window closed, the output did not draw again";
    EXPECT_GT(drawn["HEADLESS-2"], 50);

    wallpaper.signal(SIGTERM);
    EXPECT_EQ(wallpaper.wait(5), 0) << wallpaper.errorOutput();
}

}  // namespace
