// The intro and banners switch on rendered frames: off, the overlay draws none of them (the
// clock still shows) and the field's random draws keep their order.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/environment.h"
#include "tests/support/png_frames.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kProgram = KORVEL_BUILD_DIR "/app/korvel3d";
// 40 s at 2 frames a second: the intro (5 to 14 s), the first banners (in at 15 s, out at
// 35 s) and a few seconds after them.
constexpr int kFrames = 80;

std::string Frame(const TempFolder& out, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "frames/frame-%05d.png", number);
    return out / name;
}

// Renders kFrames at 160x90 with no key file; false (with the program's errors) when it fails.
::testing::AssertionResult Render(const TempFolder& out, std::vector<std::string> extra) {
    TempFolder config;
    std::vector<std::string> arguments = {
        "--render", out / "frames", "--frames", std::to_string(kFrames), "--size", "160x90", "--fps",
        "2",        "--seed",       "7"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    ChildProcess child;
    if (!child.start(kProgram, arguments,
                     {{"DISPLAY", "-"}, {"KORVEL3D_CONFIG_DIR", config.path()}, {"XSCREENSAVER_WINDOW", "-"}}))
        return ::testing::AssertionFailure() << "cannot start " << kProgram;
    const int status = child.wait(120);
    if (status != 0) return ::testing::AssertionFailure() << "status " << status << ": " << child.errorOutput();
    return ::testing::AssertionSuccess();
}

TEST(BannersSwitchTest, WithBlackGlyphsOnlyTheOverlayLightsAFrame) {
    const std::vector<std::string> black = {"--code-colour", "000000", "--highlight-colour", "000000"};
    const struct {
        const char* what;
        std::vector<std::string> options;
        bool lit;  // some frame in the 40 s has a lit pixel
    } cases[] = {
        {"banners off: every frame black", {"--no-banners"}, false},
        {"banners on: the intro and banners show", {"--banners"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder out;
        std::vector<std::string> options = black;
        options.insert(options.end(), c.options.begin(), c.options.end());
        ASSERT_TRUE(Render(out, options));
        int litFrames = 0;
        for (int frame = 1; frame <= kFrames; ++frame) {
            const double share = LitShare(Frame(out, frame));
            ASSERT_GE(share, 0.0) << "frame " << frame << " unreadable";
            litFrames += share > 0;
        }
        if (c.lit)
            EXPECT_GT(litFrames, 0);
        else
            EXPECT_EQ(litFrames, 0);
    }
}

// The banners' random draws (which banner, which side) still happen with them off: once the
// first banners have slid away the frames are the same pixels either way, and while they
// show, only the banners' frames differ. The clock is not theirs: it still shows.
TEST(BannersSwitchTest, OffKeepsTheFieldsRandomDrawsInOrderAndTheClock) {
    TempFolder on, off, clock;
    ASSERT_TRUE(Render(on, {"--banners"}));
    ASSERT_TRUE(Render(off, {"--no-banners"}));
    ASSERT_TRUE(Render(clock, {"--no-banners", "--clock"}));
    // 38 s on: the banners that went out at 35 s are below or above the view.
    for (int frame = 77; frame <= kFrames; ++frame)
        EXPECT_EQ(ReadWholeFile(Frame(on, frame)), ReadWholeFile(Frame(off, frame))) << "frame " << frame;
    // 25 s: the banners are in.
    EXPECT_NE(ReadWholeFile(Frame(on, 50)), ReadWholeFile(Frame(off, 50)));
    EXPECT_NE(ReadWholeFile(Frame(clock, 77)), ReadWholeFile(Frame(off, 77)));
}

}  // namespace
