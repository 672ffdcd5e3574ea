// The inked boxes of the glyph atlas: where the ink is, a texel of margin for the
// linear filter, the cell's own edges as the limit, and the atlas's picture order.
#include "scene/glyph_ink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "front/default_settings.h"
#include "scene/scene_driver.h"
#include "tests/support/gl_test.h"
#include "tests/support/scene_views.h"

namespace {

// A 16 x 8 atlas of 4 x 4-texel cells, all transparent, in OpenGL row order.
struct Atlas {
    static constexpr int kCell = 4, kWidth = 16 * kCell, kHeight = 8 * kCell;
    std::vector<uint8_t> alpha = std::vector<uint8_t>(kWidth * kHeight, 0);
    // Ink in cell (column, row), texel (x, y) from the cell's top left as the picture shows it.
    void Ink(int column, int row, int x, int y, uint8_t a = 255) {
        const int pictureRow = row * kCell + y;
        alpha[(kHeight - 1 - pictureRow) * kWidth + column * kCell + x] = a;
    }
};

void ExpectBox(const InkBox& box, float left, float right, float top, float bottom) {
    EXPECT_FALSE(box.empty);
    EXPECT_EQ(box.left, left);
    EXPECT_EQ(box.right, right);
    EXPECT_EQ(box.top, top);
    EXPECT_EQ(box.bottom, bottom);
}

TEST(GlyphInkTest, BoxesHoldTheInkAndATexelAroundItWithinTheCell) {
    Atlas atlas;
    atlas.Ink(0, 0, 1, 2);      // one texel inside the cell
    atlas.Ink(15, 7, 3, 3, 1);  // the faintest ink, in the last cell's corner: the margin stops at its edges
    atlas.Ink(5, 2, 2, 0);      // two texels spanning the cell's height
    atlas.Ink(5, 2, 2, 3);
    GlyphInk ink;
    ink.Measure(atlas.alpha.data(), Atlas::kWidth, Atlas::kHeight);
    {
        SCOPED_TRACE("one texel");
        ExpectBox(ink.Box(0, 0), 0, 0.75f, 0.25f, 1);
    }
    {
        SCOPED_TRACE("corner");
        ExpectBox(ink.Box(15, 7), 0.5f, 1, 0.5f, 1);
    }
    {
        SCOPED_TRACE("full height");
        ExpectBox(ink.Box(5, 2), 0.25f, 1, 0, 1);
    }
    EXPECT_TRUE(ink.Box(1, 0).empty);
    EXPECT_TRUE(ink.Box(0, 7).empty) << "rows are counted from the top of the picture";
}

TEST(GlyphInkTest, AtlasesThatDoNotSplitIntoWholeTexelCellsKeepWholeCells) {
    const struct { int width, height; } sizes[] = {{60, 32}, {64, 30}, {8, 8}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(::testing::Message() << size.width << "x" << size.height);
        std::vector<uint8_t> alpha(size.width * size.height, 0);
        GlyphInk ink;
        ink.Measure(alpha.data(), size.width, size.height);
        for (int row : {0, 7})
            for (int column : {0, 15}) ExpectBox(ink.Box(column, row), 0, 1, 0, 1);
    }
}

// Whole frames with quads cut to the ink against whole-cell quads, on an atlas of
// hard-edged, off-centre ink and glyphs drawn large, where a box cut too tight (or
// turned the wrong way up, or not mirrored with its glyph) shows at once.
class InkTrimFrameTest : public GLTest {
protected:
    static constexpr int kWidth = 640, kHeight = 360;
    void SetUp() override {
        createContext(kWidth, kHeight);
        const int w = 512, h = 256;
        std::vector<uint8_t> rgba(w * h * 4, 0);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 16; ++c)
                for (int y = 3 + r; y <= 20 + r; ++y)
                    for (int x = 4 + c % 6; x <= 18 + c % 9; ++x) {
                        const int glRow = h - 1 - (32 * r + y);
                        std::fill_n(&rgba[4 * (glRow * w + 32 * c + x)], 4, uint8_t(255));
                    }
        glGenTextures(1, &atlas);
        glBindTexture(GL_TEXTURE_2D, atlas);
        glTexImage2D(GL_TEXTURE_2D, 0, 4, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    void TearDown() override { glDeleteTextures(1, &atlas); }

    // The frame after 6 s of the field in `mode` with the largest glyphs.
    std::vector<uint8_t> Frame(uint32_t mode, bool trim) {
        srand(77);
        SSMAIN driver(kWidth);
        driver.Setup(true, kWidth, kHeight);
        driver.CODE->GLYPHTEX = atlas;
        SETTINGS settings = Defaults().settings;
        settings.MODE = mode;
        settings.GLYPHSIZE = 60;
        driver.CODE->Setup(&settings);
        driver.CODE->trimToInk = trim;
        glClearColor(0, 0, 0, 0);
        for (int frame = 0; frame < 60; ++frame) {
            driver.Update(0.1);
            LoadHostView(kWidth, kHeight);
            driver.Draw();
        }
        capture();
        return pixels;
    }

    GLuint atlas = 0;
};

TEST_F(InkTrimFrameTest, CutQuadsDrawTheWholeCellsPixelsUpToFilterRounding) {
    for (uint32_t mode : {0u, 1u}) {
        SCOPED_TRACE(mode == 0 ? "3-D" : "flat");
        const std::vector<uint8_t> whole = Frame(mode, false), cut = Frame(mode, true);
        ASSERT_EQ(whole.size(), cut.size());
        int largest = 0, differing = 0, inked = 0;
        for (size_t i = 0; i < whole.size(); i += 4) {
            int here = 0;
            for (size_t c = i; c < i + 3; ++c) here = std::max(here, std::abs(whole[c] - cut[c]));
            largest = std::max(largest, here);
            differing += here > 0;
            inked += whole[i + 1] > 0;
        }
        EXPECT_GT(inked, kWidth * kHeight / 50) << "the field should show plenty of ink";
        EXPECT_LE(largest, 1);
        EXPECT_LE(differing, kWidth * kHeight / 1000);
    }
}

}  // namespace
