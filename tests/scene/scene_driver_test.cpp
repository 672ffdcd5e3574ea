/*
 * Tests the scene driver SSMAIN on its own, without the overlay's timelines. The constructor draws
 * the banner slot from rand() and leaves the field (CODE) and the texture slots (TEXTURES) null.
 * Setup builds both and sets the blend function. Update only records time, and Draw moves the
 * field by the recorded frame time. Setup can be called again: it replaces the field and the slots
 * but keeps the driver's own timers. Cleanup clears both pointers and may be called twice. Each
 * test builds its own driver and calls Setup before it touches CODE.
 */
#include "scene/scene_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "geometry/frustum.h"
#include "tests/support/gl_test.h"

namespace {

class SceneDriverTest : public GLTest {};

TEST_F(SceneDriverTest, StartingValuesDrawTheBannerSlot) {
    // For each seed, the first rand() value is read and then the seed is reset, so the constructor
    // draws that same value. Its parity picks the slot: an odd value gives slot 5, an even one
    // slot 4.
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        srand(seed);
        const int r = rand();
        srand(seed);
        SSMAIN driver(1024);
        EXPECT_EQ(driver.BANNERSLOT, 4u + r % 2);
        // At width 1024 the banner starts at 1024 - 256 = 768.
        EXPECT_EQ(driver.BANNERPOS.x, 1024 - 256);
        EXPECT_EQ(driver.BANNERPOS.y, -35.0f);
        EXPECT_EQ(driver.BANNERTIMER, 15.0f);
        EXPECT_EQ(driver.INTROFADEA, -5.0f);
        EXPECT_EQ(driver.INTROFADEB, -1.0f);
        EXPECT_EQ(driver.INTROSLIDEB, 1.0f);
        // None of these flags is set before Setup, and no preview has been asked for yet.
        EXPECT_FALSE(driver.BANNERSHOWN || driver.BANNERATTOP || driver.INTRODONE || driver.PREVIEW);
        EXPECT_EQ(driver.TEXTURES, nullptr);
        EXPECT_EQ(driver.CODE, nullptr);
    }
}

TEST_F(SceneDriverTest, SetupMakesAFieldSixEmptySlotsAndRecordsTheSize) {
    SSMAIN driver(800);
    driver.Setup(true, 800, 600);
    EXPECT_TRUE(driver.PREVIEW);
    ASSERT_NE(driver.CODE, nullptr);
    ASSERT_NE(driver.TEXTURES, nullptr);
    // Setup makes six slots, and each starts with no pixels and no GL name.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(driver.TEXTURES[i].pixels, nullptr);
        EXPECT_EQ(driver.TEXTURES[i].glName, 0u);
    }
    EXPECT_EQ(driver.WIDTH, 800);
    EXPECT_EQ(driver.HEIGHT, 600);
    EXPECT_EQ(driver.CODE->VIEWWIDTH, 800.0f);
    EXPECT_EQ(driver.CODE->VIEWHEIGHT, 600.0f);
    // Setup leaves ordinary alpha blending set as the blend function.
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
}

TEST_F(SceneDriverTest, UpdateOnlyRecordsTime) {
    SSMAIN driver(640);
    driver.Setup(false, 640, 480);
    // Two steps of 0.25 s add up to 0.5 s in TOTALTIME. FRAMETIME holds only the last step, and
    // the same step is handed to the field.
    driver.Update(0.25);
    driver.Update(0.25);
    EXPECT_EQ(driver.TOTALTIME, 0.5);
    EXPECT_EQ(driver.FRAMETIME, 0.25);
    EXPECT_EQ(driver.CODE->FRAMETIME, 0.25);
}

TEST_F(SceneDriverTest, SetupAgainReplacesFieldAndSlotsButKeepsTheRest) {
    SSMAIN driver(640);
    driver.Setup(false, 640, 480);
    driver.Update(3.0);
    driver.BANNERTIMER = 7;
    driver.INTROFADEA = 0.5f;
    // A slot that holds real pixels and a real texture name.
    GLuint name = 0;
    // The slot is given a real texture name so that the next Setup's teardown of the old slots can
    // be seen through glIsTexture.
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    driver.TEXTURES[0].glName = name;
    driver.TEXTURES[0].pixels = static_cast<uint8_t*>(std::malloc(16));
    ASSERT_TRUE(glIsTexture(name));

    // The second Setup is at a new size. The time, the banner timer and the intro fade live on the
    // driver rather than on the field, so they survive it.
    driver.Setup(false, 320, 200);
    EXPECT_FALSE(glIsTexture(name));  // the old slots were destroyed with their names
    EXPECT_EQ(driver.TEXTURES[0].glName, 0u);
    EXPECT_EQ(driver.TOTALTIME, 3.0);
    EXPECT_EQ(driver.BANNERTIMER, 7.0f);
    EXPECT_EQ(driver.INTROFADEA, 0.5f);
    EXPECT_EQ(driver.CODE->VIEWWIDTH, 320.0f);
}

TEST_F(SceneDriverTest, CleanupTwiceIsHarmless) {
    SSMAIN driver(640);
    driver.Setup(false, 640, 480);
    // Cleanup nulls CODE and TEXTURES, so the second call finds nothing left to release.
    driver.Cleanup();
    EXPECT_EQ(driver.CODE, nullptr);
    EXPECT_EQ(driver.TEXTURES, nullptr);
    driver.Cleanup();
    EXPECT_EQ(driver.CODE, nullptr);
}

TEST_F(SceneDriverTest, DrawLeavesTheStateItPromises) {
    srand(5);
    SSMAIN driver(256);
    // The seed is fixed so the camera's rand() draws repeat from run to run. PHASETIMER is set to
    // 100 so any movement of the camera would show.
    driver.Setup(true, 256, 256);  // the field's frame alone; the overlay has tests of its own
    SETTINGS s;
    s.GLYPHSIZE = 15;
    s.TOT_NUM_LINES = 10;
    s.FALLSPEED = 80;
    s.CAMROTATION = true;
    driver.CODE->Setup(&s);
    driver.CODE->CAMERA.PHASETIMER = 100;
    // Before any Update the camera moves by 0 seconds.
    driver.Draw();
    EXPECT_EQ(driver.CODE->CAMERA.PHASETIMER, 100.0f);
    // After a Draw the GL state is known: depth test on, texturing, blending and lighting off, and
    // the modelview matrix current.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST_F(SceneDriverTest, ZeroSizedViewDrawsNothingAndCarriesOnWhenTheSizeComesBack) {
    SSMAIN driver(640);
    driver.Setup(false, 0, 480);
    SETTINGS s;
    s.GLYPHSIZE = 15;
    s.TOT_NUM_LINES = 50;
    s.FALLSPEED = 80;
    driver.CODE->Setup(&s);
    driver.SetSize(0, 480);
    // The frustum planes are zeroed first, so the check afterwards sees what the zero-width Draw
    // wrote and not values left over from an earlier test.
    for (auto& plane : frustum) std::fill(plane, plane + 4, 0.0f);
    driver.Update(0.5);
    driver.Draw();
    // Nothing is drawn at zero width, so no lines come in even though 0.5 s was recorded.
    EXPECT_EQ(driver.CODE->LIVELINES, 0.0f);
    for (const auto& plane : frustum)
        for (float c : plane) EXPECT_TRUE(std::isfinite(c));

    driver.SetSize(640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, 640.0f / 480.0f, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    // This second Draw uses the same recorded 0.5 s frame, and now lines come in. The time the
    // zero-width Draw skipped is not lost.
    driver.Draw();
    EXPECT_FLOAT_EQ(driver.CODE->LIVELINES, 2.5f);
    for (const auto& plane : frustum)
        for (float c : plane) EXPECT_TRUE(std::isfinite(c));
}

}  // namespace
