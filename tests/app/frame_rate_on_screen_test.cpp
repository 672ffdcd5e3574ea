// The frame rate drawn over real frames: --render's frames with the glyphs and their
// highlight black, so that only the frame-rate text can light a pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/png_frames.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kProgram = KORVEL_BUILD_DIR "/app/korvel3d";

// The lit pixels of a frame: their bounding box (rows from the top) and whether any pixel is
// neither black nor white, as the edge of a stretched picture would be.
struct Lit {
    int count = 0;
    int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
    bool grey = false;
    // The shortest run of lit pixels in a row and in a column: the thinnest stroke.
    int thinnest = INT_MAX;
};

Lit LitPixels(const RGBFrame& frame) {
    Lit lit;
    auto runEnds = [&lit](int run) {
        if (run > 0) lit.thinnest = std::min(lit.thinnest, run);
    };
    for (int y = 0; y < frame.height; ++y) {
        int run = 0;
        for (int x = 0; x < frame.width; ++x) {
            const uint8_t* p = frame.at(x, y);
            const bool white = p[0] == 255 && p[1] == 255 && p[2] == 255;
            lit.grey |= frame.lit(x, y) && !white;
            if (!frame.lit(x, y)) {
                runEnds(run);
                run = 0;
                continue;
            }
            ++run;
            ++lit.count;
            lit.left = std::min(lit.left, x);
            lit.right = std::max(lit.right, x);
            lit.top = std::min(lit.top, y);
            lit.bottom = std::max(lit.bottom, y);
        }
        runEnds(run);
    }
    for (int x = lit.left; x <= lit.right; ++x) {
        int run = 0;
        for (int y = lit.top; y <= lit.bottom + 1; ++y) {
            if (y <= lit.bottom && frame.lit(x, y)) {
                ++run;
            } else {
                runEnds(run);
                run = 0;
            }
        }
    }
    return lit;
}

class FrameRateOnScreenTest : public ::testing::Test {
protected:
    // Every frame of a render of the size with black glyphs and the options; none when it failed.
    std::vector<RGBFrame> Render(const std::string& size, int frames, const std::vector<std::string>& options) {
        const std::string folder = out / ("run-" + std::to_string(++runs_));
        std::vector<std::string> arguments = {"--render", folder,   "--frames",           std::to_string(frames),
                                              "--size",   size,     "--seed",             "7",
                                              "--code-colour", "000000", "--highlight-colour", "000000"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        ChildProcess program;
        std::vector<RGBFrame> read;
        if (!program.start(kProgram, arguments, {{"DISPLAY", "-"}, {"KORVEL3D_CONFIG_DIR", config.path()}})) {
            ADD_FAILURE() << "korvel3d did not start";
            return read;
        }
        const int status = program.wait(120);
        EXPECT_EQ(status, 0) << program.errorOutput();
        for (int i = 1; status == 0 && i <= frames; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/frame-%05d.png", i);
            RGBFrame frame;
            EXPECT_TRUE(ReadRGBFrame(folder + name, &frame)) << name;
            read.push_back(std::move(frame));
        }
        return read;
    }

    TempFolder out;
    TempFolder config;
    int runs_ = 0;
};

// Asked for in any spelling, every frame lights pixels in its bottom-left corner and none
// elsewhere; without it (--fps F only sets --render's frame times) every frame stays black.
TEST_F(FrameRateOnScreenTest, DrawnInTheBottomLeftCornerOnlyWhenAskedFor) {
    struct Case {
        std::vector<std::string> options;
        bool drawn;
    };
    const Case cases[] = {
        {{"-fps"}, true},
        {{"--fps", "30", "-showfps"}, true},
        {{}, false},
        {{"--fps", "30"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        const std::vector<RGBFrame> frames = Render("320x180", 3, c.options);
        ASSERT_EQ(frames.size(), 3u);
        for (const RGBFrame& frame : frames) {
            const Lit lit = LitPixels(frame);
            if (!c.drawn) {
                EXPECT_EQ(lit.count, 0);
                continue;
            }
            EXPECT_GT(lit.count, 50);
            // Two lines of text a few pixels from the left and bottom edges.
            EXPECT_GE(lit.left, 2);
            EXPECT_LT(lit.right, 100);
            EXPECT_GE(lit.top, 180 - 30);
            EXPECT_LE(lit.bottom, 180 - 3);
        }
    }
}

// At 3840 x 2160 the text is drawn for that size: six times the height it has at 640 x 360,
// strokes six pixels wide, and no pixel between the text's white and the black around it.
TEST_F(FrameRateOnScreenTest, SharpAndScaledWithTheViewsHeight) {
    const std::vector<RGBFrame> small = Render("640x360", 1, {"-fps"});
    const std::vector<RGBFrame> large = Render("3840x2160", 1, {"-fps"});
    ASSERT_EQ(small.size(), 1u);
    ASSERT_EQ(large.size(), 1u);
    const Lit one = LitPixels(small[0]), six = LitPixels(large[0]);
    ASSERT_GT(one.count, 0);
    ASSERT_GT(six.count, 0);
    EXPECT_FALSE(one.grey);
    EXPECT_FALSE(six.grey);
    EXPECT_EQ(one.thinnest, 1);
    EXPECT_EQ(six.thinnest, 6);
    EXPECT_EQ(six.bottom - six.top + 1, 6 * (one.bottom - one.top + 1));
    EXPECT_EQ(six.right - six.left + 1, 6 * (one.right - one.left + 1));
    EXPECT_EQ(six.left, 6 * one.left);
    EXPECT_EQ(2159 - six.bottom, 6 * (359 - one.bottom));  // the rows below the text
    EXPECT_EQ(six.count, 36 * one.count);
}

}  // namespace
