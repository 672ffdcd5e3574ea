/*
 * Exercises the code field's Setup, Move, Sort and Draw against fixed rand() seeds. Setup copies a
 * SETTINGS block, picks 3-D or flat mode and fills the line array. Move ramps the number of live
 * lines, runs the drift timers and sorts lines by depth. Draw lays down the flat projection even
 * when there are no lines to draw. Several tests restart the seed so they can compare the field's
 * draws with values from Draws() or with a second line reset from the same point.
 */
#include "scene/code_field.h"

#include <gtest/gtest.h>

#include <cstring>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "geometry/frustum.h"
#include "tests/support/gl_test.h"
#include "tests/support/scene_views.h"

namespace {

// Every field is fixed except the mode, line count and glyph size. The defaults of 600 lines and
// size 15 equal the constructor's, but the fall speed of 80 differs from its 100.
SETTINGS Settings(uint32_t mode, int lines = 600, int glyphSize = 15) {
    SETTINGS s;
    s.MODE = mode;
    s.GLYPHSIZE = glyphSize;
    s.TOT_NUM_LINES = lines;
    s.FALLSPEED = 80;
    s.FORWARDSPEED = 20;
    s.FORWARDMOTION = true;
    s.RANDFORWARDSPEED = true;
    s.CAMROTATION = true;
    s.SHADED2D = true;
    s.CLOCKSIZE = 90;
    s.Col1 = MakeColour(0, 0.7f, 0, 0);
    s.Col2 = MakeColour(0.4f, 1, 0.8f, 0);
    return s;
}

class CodeFieldTest : public GLTest {
protected:
};

TEST_F(CodeFieldTest, ConstructorDefaults) {
    KORVELCODE field;
    EXPECT_FALSE(field.IS2D);
    EXPECT_EQ(field.GLYPHSIZE, 15);
    EXPECT_EQ(field.TOT_NUM_LINES, 600);
    EXPECT_EQ(field.FALLSPEED, 100);
    EXPECT_EQ(field.FORWARDSPEED, 20);
    EXPECT_TRUE(field.FORWARDMOTION && field.SHADED2D && field.RANDFORWARDSPEED);
    EXPECT_FALSE(field.SIDEWAYSMOTION || field.SHOWCLOCK || field.CLOCK12HR);
    EXPECT_EQ(field.CLOCKSIZE, 90u);
    EXPECT_EQ(field.LINES, nullptr);
    EXPECT_EQ(field.LIVELINES, 0.0f);
    EXPECT_EQ(field.GLYPHTEX, 0u);
    EXPECT_EQ(field.CELLW, 0.0625f);
    EXPECT_EQ(field.CELLH, 0.125f);
    EXPECT_EQ(field.FONT.pixels, nullptr);
    EXPECT_EQ(field.FONT.glName, 0u);
}

// Mode 0 gives 3-D and mode 1 gives flat. Any other value, including UINT_MAX, takes its choice
// from the low bit of the fourth draw, r[3], which comes right after the camera's three.
TEST_F(CodeFieldTest, ModeChoiceComesBeforeEveryLineDraw) {
    const struct {
        uint32_t mode;
        bool random;
        bool flat;
    } cases[] = {{0, false, false}, {1, false, true}, {2, true, false}, {5, true, false}, {UINT_MAX, true, false}};
    const auto r = Draws(17, 5);  // the camera's three, then the field's
    for (const auto& c : cases) {
        srand(17);
        KORVELCODE field;
        SETTINGS s = Settings(c.mode, 3);
        s.CAMROTATION = true;
        field.Setup(&s);
        EXPECT_EQ(field.IS2D, c.random ? (r[3] & 1) != 0 : c.flat) << c.mode;
        // The first line's draws follow the mode's: replayed from the same point, a line comes out the same.
        srand(17);
        KORVELCODE replay;  // the camera's three draws
        // In a random mode this skips the draw the mode choice used, so the replayed Reset starts
        // at the same point in the sequence as Setup's first line did.
        if (c.random) rand();
        replay.IS2D = field.IS2D;
        replay.CAMERA.CAMROTATION = true;
        ONELINE first;
        first.Reset(&replay);
        EXPECT_EQ(field.LINES[0].LENGTH, first.LENGTH) << c.mode;
        EXPECT_EQ(std::memcmp(field.LINES[0].GLYPHS, first.GLYPHS, sizeof first.GLYPHS), 0) << c.mode;
    }
}

// Flat mode turns camera rotation off. Sort is then expected to leave the lines in place, which
// the test checks by comparing each x with the value recorded before the sort.
TEST_F(CodeFieldTest, FlatModeTurnsRotationOffAndSortLeavesTheOrder) {
    KORVELCODE field;
    SETTINGS s = Settings(1, 50);
    field.Setup(&s);
    EXPECT_FALSE(field.CAMERA.CAMROTATION);
    std::vector<float> xs;
    for (int i = 0; i < 50; ++i) xs.push_back(field.LINES[i].POS.x);
    field.LIVELINES = 50;
    field.Sort();
    for (int i = 0; i < 50; ++i) EXPECT_EQ(field.LINES[i].POS.x, xs[i]);
}

// In each case width times glyph size is about 1400 (93×15, 70×20, 56×25), and height is three
// quarters of width rounded down (69.75 to 69, 52.5 to 52). The 640×480 view size set beforehand
// has no effect on the result.
TEST_F(CodeFieldTest, SetupCopiesPlacesLinesAt25AndSetsTheFlatExtents) {
    const struct {
        int glyphSize;
        float width, height;
    } cases[] = {{15, 93, 69}, {20, 70, 52}, {25, 56, 42}};
    for (const auto& c : cases) {
        KORVELCODE field;
        field.VIEWWIDTH = 640;
        field.VIEWHEIGHT = 480;
        SETTINGS s = Settings(0, 40, c.glyphSize);
        s.SHOWCLOCK = true;
        s.CLOCKSIZE = 120;
        s.BGCol = MakeColour(0.1f, 0.2f, 0.3f, 0.4f);
        field.Setup(&s);
        EXPECT_EQ(field.VIEWWIDTH, c.width) << c.glyphSize;
        EXPECT_EQ(field.VIEWHEIGHT, c.height) << c.glyphSize;
        EXPECT_EQ(field.GLYPHSIZE, c.glyphSize);
        EXPECT_TRUE(field.SHOWCLOCK);
        EXPECT_EQ(field.CLOCKSIZE, 120u);
        EXPECT_EQ(field.BGCol.a, 0.4f);  // colours copied whole
        ASSERT_NE(field.LINES, nullptr);
        for (int i = 0; i < 40; ++i) EXPECT_EQ(field.LINES[i].POS.y, 25.0f);
    }
}

TEST_F(CodeFieldTest, FlatProjectionSpansTheSameWorldWidthWhateverTheViewSize) {
    const struct {
        int glyphSize;
        int M;
    } cases[] = {{15, 93}, {20, 69}, {25, 56}};  // 20: 0.2f makes 0.25 / g * 56 fall below 70
    for (const auto& c : cases) {
        for (bool resized : {false, true}) {
            KORVELCODE field;
            SETTINGS s = Settings(1, 0, c.glyphSize);
            field.Setup(&s);
            if (resized) {
                field.VIEWWIDTH = 1024;
                field.VIEWHEIGHT = 768;
            }
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            field.Draw();
            const float g = c.glyphSize / 100.0f;
            // For glyph size 15 this is 0.15 × 93 = 13.95: the right plane of the flat view, in
            // world units.
            const float half = g * c.M;
            // The frustum is extracted from the flat matrices: right edge at +g*M, top at 3/4 of it.
            EXPECT_NEAR(frustum[0][3], half, 1e-4) << c.glyphSize;
            EXPECT_NEAR(frustum[3][3], half * field.VIEWHEIGHT / field.VIEWWIDTH, 1e-4) << c.glyphSize;
            const auto projection = matrix(GL_PROJECTION_MATRIX);
            // The projection's x scale follows the current view width, while the frustum extents
            // do not change when the view is resized.
            EXPECT_NEAR(projection[0], 2 / field.VIEWWIDTH, 1e-7);
        }
    }
    // The last loop case is size 25 resized, so its right plane stays at 0.25 × 56 = 14.
    EXPECT_NEAR(frustum[0][3], 0.25f * 56, 0.001);
}

// With 600 lines and 0.1 s frames the ramp adds 600 × 0.1 / 10 = 6 lines a frame. That reaches 300
// after 50 frames, reaches 600 after 100 frames, and stays at 600 afterwards.
TEST_F(CodeFieldTest, LiveLinesRampOverTenSecondsOfFrameTime) {
    LoadRestView(true);
    KORVELCODE field;
    SETTINGS s = Settings(0, 600);
    field.Setup(&s);
    field.FRAMETIME = 0.1;
    field.Move();
    EXPECT_FLOAT_EQ(field.LIVELINES, 6);
    for (int frame = 2; frame <= 50; ++frame) field.Move();
    EXPECT_NEAR(field.LIVELINES, 300, 1e-3);
    for (int frame = 51; frame <= 100; ++frame) field.Move();
    EXPECT_EQ(field.LIVELINES, 600.0f);
    field.Move();
    EXPECT_EQ(field.LIVELINES, 600.0f);
}

// With LIVELINES at 5.5, six lines fall, each by SPEED 1 × 0.1 s. Only the first five whole lines
// take part in the sort, so index 5 keeps z = −20 even though it is the farthest line.
TEST_F(CodeFieldTest, PartlyLiveLineMovesButTakesNoPartInTheSort) {
    LoadRestView(true);
    KORVELCODE field;
    SETTINGS s = Settings(0, 7);
    s.FORWARDMOTION = false;
    field.Setup(&s);
    for (int i = 0; i < 7; ++i) {
        field.LINES[i].POS = MakePoint(0, 0, 4.0f - i);  // nearest the eye first
        field.LINES[i].SPEED = 1;
        field.LINES[i].LENGTH = 30;
    }
    field.LINES[5].POS.z = -20;  // the farthest, but index 5 is only partly live
    field.LIVELINES = 5.5f;
    field.FRAMETIME = 0.1;
    field.Move();
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(field.LINES[i].POS.y, -0.1f, 1e-6) << i;
    EXPECT_EQ(field.LINES[6].POS.y, 0.0f);  // not live: not moved
    // Lines 0 to 4 are sorted farthest first; line 5 keeps its place.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(field.LINES[i].POS.z, static_cast<float>(i));
    EXPECT_EQ(field.LINES[5].POS.z, -20.0f);
}

TEST_F(CodeFieldTest, SortPutsTheFarthestFirst) {
    LoadRestView(true);
    KORVELCODE field;
    SETTINGS s = Settings(0, 100);
    field.Setup(&s);
    field.LIVELINES = 100;
    field.FRAMETIME = 0.01;
    field.Move();
    for (int i = 1; i < 100; ++i) EXPECT_GE(field.LINES[i - 1].DEPTH, field.LINES[i].DEPTH);
}

// The comparator returns 1 when the first line is nearer, so a sort built on it puts the largest
// depth first. NaN compares equal in both directions.
TEST(CompareDepth, LargerDepthFirstAndNaNIsEqual) {
    ONELINE a, b;
    a.DEPTH = 3;
    b.DEPTH = 5;
    EXPECT_EQ(compare_depth(&a, &b), 1);
    EXPECT_EQ(compare_depth(&b, &a), -1);
    EXPECT_EQ(compare_depth(&a, &a), 0);
    b.DEPTH = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(compare_depth(&a, &b), 0);
    EXPECT_EQ(compare_depth(&b, &a), 0);
}

// With zero frame time no timer expires and no draw is taken. At 0.5 s the four drift draws come
// in this order: side target in [−10, 9.99], side timer in [0, 4.99] s, forward speed in [−60, 59]
// and forward timer in [0, 14.99] s.
TEST_F(CodeFieldTest, DriftTimersDrawOnTheFirstFrameWithTime) {
    LoadRestView(true);
    KORVELCODE field;
    SETTINGS s = Settings(0, 0);
    s.SIDEWAYSMOTION = true;
    field.Setup(&s);

    const auto r = Draws(40, 5);
    srand(40);
    field.FRAMETIME = 0;  // no time: no timer runs out, nothing is drawn
    field.Move();
    EXPECT_EQ(rand(), r[0]);

    srand(40);
    field.FRAMETIME = 0.5;
    field.Move();
    EXPECT_EQ(field.SIDETARGET, (r[0] % 2000 - 1000) / 100.0f);
    EXPECT_EQ(field.SIDETIMER, (r[1] % 500) / 100.0f);
    // After half a second each speed has moved halfway from zero toward its target. For example, a
    // target of 4 gives a side speed of 2.
    EXPECT_FLOAT_EQ(field.SIDESPEED, field.SIDETARGET * 0.5f);
    EXPECT_EQ(field.FORWARDSPEED, r[2] % 120 - 60);
    EXPECT_GE(field.FORWARDSPEED, -60);
    EXPECT_LE(field.FORWARDSPEED, 59);
    EXPECT_EQ(field.FWDTIMER, (r[3] % 1500) / 100.0f);
    EXPECT_FLOAT_EQ(field.FWDSPEED, field.FORWARDSPEED * 0.5f);
}

// 150 frames of 3 s each push the drift far past its targets. The test checks that the speeds and
// line positions stay finite and that the forward speed stays within ±60.
TEST_F(CodeFieldTest, DriftSpeedsSurviveFramesOfSeconds) {
    LoadRestView(true);
    KORVELCODE field;
    SETTINGS s = Settings(0, 50);
    s.SIDEWAYSMOTION = true;
    field.Setup(&s);
    field.FRAMETIME = 3.0;  // past its target and back, ever further, without a limit
    for (int frame = 0; frame < 150; ++frame) field.Move();
    field.FRAMETIME = 1 / 60.0;
    for (int frame = 0; frame < 10; ++frame) field.Move();
    EXPECT_TRUE(std::isfinite(field.SIDESPEED));
    EXPECT_TRUE(std::isfinite(field.FWDSPEED));
    EXPECT_LE(std::fabs(field.FWDSPEED), 60.0f);
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(std::isfinite(field.LINES[i].POS.x)) << i;
}

// Without random forward speed the setting of 40 is kept. The forward speed then ramps by the
// frame time: 40 × 0.25 = 10.
TEST_F(CodeFieldTest, HeldForwardSpeedWithoutRandomness) {
    KORVELCODE field;
    SETTINGS s = Settings(0, 0);
    s.RANDFORWARDSPEED = false;
    s.FORWARDSPEED = 40;
    field.Setup(&s);
    field.FRAMETIME = 0.25;
    field.Move();
    EXPECT_EQ(field.FORWARDSPEED, 40);
    EXPECT_FLOAT_EQ(field.FWDSPEED, 10);
}

// An empty field still extracts the flat frustum: its right plane is at 0.15 × 93 = 13.95 and its
// projection x scale is 2/93.
TEST_F(CodeFieldTest, NoLinesStillSetsUpTheFlatProjectionAndExtracts) {
    KORVELCODE field;
    SETTINGS s = Settings(1, 0);
    field.Setup(&s);
    EXPECT_EQ(field.LINES, nullptr);
    frustum[0][3] = 0;
    field.FRAMETIME = 0.1;
    field.Draw();
    EXPECT_EQ(field.LIVELINES, 0.0f);
    EXPECT_EQ(field.quadsSent, 0u);
    EXPECT_NEAR(frustum[0][3], 13.95, 1e-4);
    EXPECT_NEAR(matrix(GL_PROJECTION_MATRIX)[0], 2.0f / 93, 1e-7);
}

TEST_F(CodeFieldTest, FailedAllocationLeavesAFieldWithoutLinesThatStillDraws) {
    // INT_MAX lines cannot be allocated, and −5 is not a valid count. Both leave LINES null and
    // TOT_NUM_LINES at 0, so later Draw calls neither ramp live lines nor send quads.
    for (int lines : {INT_MAX, -5}) {
        KORVELCODE field;
        field.VIEWWIDTH = 640;
        field.VIEWHEIGHT = 480;
        SETTINGS s = Settings(1, lines);
        field.Setup(&s);
        EXPECT_EQ(field.LINES, nullptr) << lines;
        EXPECT_EQ(field.TOT_NUM_LINES, 0) << lines;
        // Setup stops before the flat extents are set, so the 640 given beforehand is still there.
        EXPECT_EQ(field.VIEWWIDTH, 640);  // the flat extents were not reached
        field.FRAMETIME = 0.5;
        for (int frame = 0; frame < 3; ++frame) field.Draw();
        EXPECT_EQ(field.LIVELINES, 0.0f);
        EXPECT_EQ(field.quadsSent, 0u);
    }
}

TEST_F(CodeFieldTest, AFieldDrawnBeforeItsSetupLeavesTheMissingArrayAlone) {
    // The view draws a frame before the settings are read: 600 lines by default, none made.
    LoadRestView();
    KORVELCODE field;
    field.FRAMETIME = 1.0;
    // Two one-second frames without Setup would ramp the 600 default lines if the array existed,
    // yet no quads are sent.
    field.Draw();
    field.Draw();
    EXPECT_EQ(field.LINES, nullptr);
    EXPECT_EQ(field.quadsSent, 0u);
}

// A zero-width view keeps every frustum coefficient finite and holds the ramp at zero. Once the
// size is restored, a one-second frame gives 100 / 10 × 1 = 10 live lines.
TEST_F(CodeFieldTest, ZeroSizedFlatViewDrawsNothingAndComesBack) {
    KORVELCODE field;
    SETTINGS s = Settings(1, 100);
    field.Setup(&s);
    field.FRAMETIME = 1.0;
    field.VIEWWIDTH = 0;
    field.Draw();
    for (const auto& plane : frustum)
        for (float c : plane) EXPECT_TRUE(std::isfinite(c));
    EXPECT_EQ(field.LIVELINES, 0.0f);
    field.VIEWWIDTH = 640;
    field.VIEWHEIGHT = 480;
    field.Draw();
    EXPECT_FLOAT_EQ(field.LIVELINES, 10);
    field.FRAMETIME = 0.1;
    // The lines start above the view, so quads appear only after enough frames for them to fall
    // into it.
    for (int frame = 0; frame < 100; ++frame) field.Draw();  // the lines fall into view
    EXPECT_GT(field.quadsSent, 0u);
}

}  // namespace
