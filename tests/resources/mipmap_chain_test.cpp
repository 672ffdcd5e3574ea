// The levels made on the processor against the levels Mesa's own mipmap generation
// makes on a real context, for the same random picture.
#include "resources/mipmap_chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "tests/support/gl_test.h"

namespace {

class MipmapChainTest : public GLTest {
protected:
    // Every level below 0 as the driver builds it from rgba.
    static std::vector<MipLevel> DriverLevels(const std::vector<uint8_t>& rgba, int width, int height) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
        glTexImage2D(GL_TEXTURE_2D, 0, 4, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<MipLevel> levels;
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        for (int level = 1; width > 1 || height > 1; ++level) {
            width = std::max(1, width / 2);
            height = std::max(1, height / 2);
            MipLevel made{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, made.rgba.data());
            levels.push_back(std::move(made));
        }
        glDeleteTextures(1, &name);
        return levels;
    }
};

TEST_F(MipmapChainTest, LevelsAreTheDriversOwn) {
    const struct {
        int width, height;
        int mostOff;  // of 255, in any channel of any texel
    } cases[] = {
        {64, 32, 0},   // halves evenly to 1 x 1
        {176, 16, 0},  // the clock picture's shape: 11 cells, then odd widths 11, 5
        {7, 3, 0},    {13, 17, 0}, {1, 9, 0},
        {9, 1, 0},    {1, 1, 0},   {999, 333, 1},  // large odd sizes: the driver's sample positions round otherwise
    };
    std::mt19937 random(7);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::vector<uint8_t> rgba(size_t(c.width) * c.height * 4);
        for (uint8_t& byte : rgba) byte = uint8_t(random());
        const std::vector<MipLevel> made = MipmapChain(rgba.data(), c.width, c.height);
        const std::vector<MipLevel> driver = DriverLevels(rgba, c.width, c.height);
        ASSERT_EQ(made.size(), driver.size());
        for (size_t level = 0; level < made.size(); ++level) {
            SCOPED_TRACE("level " + std::to_string(level + 1));
            ASSERT_EQ(made[level].width, driver[level].width);
            ASSERT_EQ(made[level].height, driver[level].height);
            int mostOff = 0;
            for (size_t i = 0; i < made[level].rgba.size(); ++i)
                mostOff = std::max(mostOff, std::abs(made[level].rgba[i] - driver[level].rgba[i]));
            EXPECT_LE(mostOff, c.mostOff);
        }
    }
}

}  // namespace
