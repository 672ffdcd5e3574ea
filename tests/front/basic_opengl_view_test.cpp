/*
 * Tests BasicOpenGLView on an offscreen EGL surface. Make points data lookup at the build's app
 * folder, or at a path that does not exist, then creates the surface and the view and runs
 * createContext, setFrameSize, prepareOpenGL and Setup in that order. Each test advances the
 * stepped clock before calling animateSS, then checks the SSMAIN driver's fields, GL state read
 * back with glGet calls, and the surface's swap count and pixels. TearDown frees the view before
 * the surface it was built on and clears the data folder for the next test.
 */
#include "front/basic_opengl_view.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>

#include "base/data_files.h"
#include "platform/egl/offscreen_surface.h"
#include "tests/support/stepped_clock.h"

namespace {

// Reads the current GL matrix as sixteen floats in GL's column-major order, so two matrices can be
// compared element by element with ==.
std::array<float, 16> Matrix(GLenum which) {
    std::array<float, 16> m{};
    glGetFloatv(which, m.data());
    return m;
}

class BasicOpenGLViewTest : public ::testing::Test {
protected:
    // A view over a whole offscreen window, set up as the screen-saver view does it.
    void Make(float width, float height, bool withArchive = true) {
        // Without the archive the search folder does not exist, so Setup finds no textures.
        SetDataSearchFolder(withArchive ? KORVEL_BUILD_DIR "/app" : "/nonexistent");
        window = std::make_unique<OffscreenSurface>(static_cast<int>(width), static_cast<int>(height));
        // A failed ASSERT returns only from Make, not from the test; the test body then goes on
        // with whatever was built.
        ASSERT_TRUE(window->valid()) << window->error();
        view = std::make_unique<BasicOpenGLView>(*window);
        ASSERT_TRUE(view->createContext());
        view->setFrameSize(width, height);
        view->prepareOpenGL();
        view->Setup();
    }
    void TearDown() override {
        view.reset();
        window.reset();
        SetDataSearchFolder("");
    }

    SteppedClock clock;
    std::unique_ptr<OffscreenSurface> window;
    std::unique_ptr<BasicOpenGLView> view;
};

TEST_F(BasicOpenGLViewTest, PixelFormatIsDoubleBufferedWithColourAndDepth) {
    const PixelFormat format = BasicOpenGLView::basicPixelFormat();
    EXPECT_TRUE(format.accelerated && format.doubleBuffer);
    EXPECT_EQ(format.colorSize, 32);
    EXPECT_EQ(format.depthSize, 16);
}

TEST_F(BasicOpenGLViewTest, SetupSeedsFromTheStartTimeAndLoadsTheArchive) {
    Make(640, 480);
    SSMAIN* driver = view->ssMain;
    ASSERT_NE(driver, nullptr);
    // The banner slot is the first draw after the seed.
    srand(static_cast<uint32_t>(view->startTime));
    // BANNERSLOT is 4 or 5: reseeding rand with the view's start time replays the draw Setup made.
    EXPECT_EQ(driver->BANNERSLOT, 4u + rand() % 2);
    // The glyph atlas now; the overlay's pictures come after the first frame.
    EXPECT_EQ(driver->NUMTEXTURES, 7);
    EXPECT_NE(driver->TEXTURES[0].glName, 0u);
    EXPECT_TRUE(driver->PicturesWaiting());
    // Seven slots exist but only the atlas has a GL name so far, and pixels is already null in
    // every slot.
    for (int slot = 0; slot < 7; ++slot) EXPECT_EQ(driver->TEXTURES[slot].pixels, nullptr) << slot;
    EXPECT_EQ(driver->CODE->GLYPHTEX, driver->TEXTURES[0].glName);
    EXPECT_EQ(driver->BANNERPOS.x, 640 - 256);
    EXPECT_TRUE(view->fAnimate);
    EXPECT_NEAR(view->getElapsedTime(), 0.0, 5.0);
}

TEST_F(BasicOpenGLViewTest, MissingArchiveLeavesSixEmptySlots) {
    Make(320, 200, false);
    ASSERT_NE(view->ssMain, nullptr);
    EXPECT_EQ(view->ssMain->NUMTEXTURES, 0);
    for (int slot = 0; slot < 6; ++slot) EXPECT_EQ(view->ssMain->TEXTURES[slot].glName, 0u);
    EXPECT_EQ(view->ssMain->CODE->GLYPHTEX, 0u);
    clock.advance(0.02);
    view->animateSS();  // draws untextured, without failing
    EXPECT_EQ(window->swapCount(), 1);
}

TEST_F(BasicOpenGLViewTest, TicksPassTheirIntervalAndALongPauseIsSkipped) {
    Make(320, 200);
    clock.advance(0.02);
    view->animateSS();
    EXPECT_NEAR(view->ssMain->FRAMETIME, 0.02, 1e-9);
    EXPECT_EQ(window->swapCount(), 1);

    clock.advance(12.0);  // the machine slept: nothing is updated or drawn
    view->animateSS();
    // The 12 s gap is more than a tick accepts, so FRAMETIME keeps the previous 0.02 and nothing
    // is swapped.
    EXPECT_NEAR(view->ssMain->FRAMETIME, 0.02, 1e-9);
    EXPECT_EQ(window->swapCount(), 1);

    clock.advance(0.05);  // measured from the skipped tick
    view->animateSS();
    EXPECT_NEAR(view->ssMain->FRAMETIME, 0.05, 1e-9);
    // TOTALTIME is 0.02 + 0.05 = 0.07: the skipped 12 s never enters the total.
    EXPECT_NEAR(view->ssMain->TOTALTIME, 0.07, 1e-9);
    EXPECT_EQ(window->swapCount(), 2);

    clock.advance(10.0);  // exactly 10 s is still used
    view->animateSS();
    // The cut-off for a skipped pause therefore lies between 10 s and 12 s.
    EXPECT_NEAR(view->ssMain->FRAMETIME, 10.0, 1e-9);
}

TEST_F(BasicOpenGLViewTest, ReshapeSetsViewportAndPerspective) {
    Make(1024, 768);
    view->ssMain->PREVIEW = true;  // the field's projection, not the overlay's
    view->ssMain->CODE->IS2D = false;
    view->reshape();
    glMatrixMode(GL_PROJECTION);
    // The expected matrix is built on a pushed projection stack and popped again, so the matrix
    // compared is the one reshape left; 1024 / 768 gives the aspect 1.3333334.
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(45.0, 1.3333334f, 1.0, 100.0);
    const auto expected = Matrix(GL_PROJECTION_MATRIX);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    EXPECT_EQ(Matrix(GL_PROJECTION_MATRIX), expected);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1024);
    EXPECT_EQ(viewport[3], 768);
}

TEST_F(BasicOpenGLViewTest, FractionalBoundsReachTheDriverAsWholePixels) {
    // The int casts in Make create an 800 × 600 surface while the view gets the fractional size;
    // the driver must see the truncated whole pixels.
    Make(800.7f, 600.2f);
    clock.advance(0.02);
    view->animateSS();
    EXPECT_EQ(view->ssMain->WIDTH, 800);
    EXPECT_EQ(view->ssMain->HEIGHT, 600);
}

TEST_F(BasicOpenGLViewTest, ASizeChangeReachesTheDriverAtTheNextRedraw) {
    Make(640, 480);
    clock.advance(0.02);
    view->animateSS();
    EXPECT_EQ(view->ssMain->WIDTH, 640);
    window->resize(400, 300);
    view->setFrameSize(400, 300);  // the platform does not announce it through reshape
    clock.advance(0.02);
    view->animateSS();
    EXPECT_EQ(view->ssMain->WIDTH, 400);
    EXPECT_EQ(view->ssMain->HEIGHT, 300);
    EXPECT_EQ(view->ssMain->CODE->VIEWWIDTH, 400.0f);
}

TEST_F(BasicOpenGLViewTest, ZeroHeightKeepsTheProjectionFinite) {
    Make(640, 480);
    // A height of 0 would make the aspect 640 / 0; the projection must still hold only finite
    // numbers.
    view->setFrameSize(640, 0);
    clock.advance(0.02);
    view->animateSS();
    for (float v : Matrix(GL_PROJECTION_MATRIX)) EXPECT_TRUE(std::isfinite(v));
    view->setFrameSize(640, 480);
    clock.advance(0.02);
    view->animateSS();
    EXPECT_EQ(view->ssMain->HEIGHT, 480);
}

TEST_F(BasicOpenGLViewTest, FirstRedrawPreparesGLWithTheBackgroundColour) {
    Make(320, 200);
    view->ssMain->CODE->BGCol = MakeColour(0.25f, 0.5f, 0.75f, 0);
    clock.advance(0.02);
    view->animateSS();
    EXPECT_TRUE(view->fGLInit);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[0], 0.25f);
    EXPECT_FLOAT_EQ(clear[2], 0.75f);
    EXPECT_EQ(window->swapInterval(), 1);
    GLint depthFunc = 0, shade = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    EXPECT_EQ(depthFunc, GL_LEQUAL);
    EXPECT_EQ(shade, GL_SMOOTH);
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    // The frame was cleared to it: a corner pixel far from any glyph at the start.
    const auto pixels = window->pixels();
    // 0.25 × 255 = 63.75 and 0.75 × 255 = 191.25, so red and blue read 64 and 191, give or take
    // one step of rounding.
    EXPECT_NEAR(pixels[0], 64, 1);
    EXPECT_NEAR(pixels[2], 191, 1);
}

TEST_F(BasicOpenGLViewTest, DestroyingTheViewReleasesTheTextures) {
    Make(320, 200);
    const GLuint atlas = view->ssMain->TEXTURES[0].glName;
    ASSERT_TRUE(glIsTexture(atlas));
    view.reset();
    // With the view gone, a new context is created on the surface and made current so that
    // glIsTexture can be asked about the old name.
    window->createContext(PixelFormat())->makeCurrent();
    EXPECT_FALSE(glIsTexture(atlas));
}

}  // namespace
