/*
 * Fixture helpers over the headless context: they create it, read matrices back, and sample a
 * cached copy of the framebuffer.
 */
#include "tests/support/gl_test.h"

void GLTest::createContext(int width, int height) { ASSERT_TRUE(gl.create(width, height)) << gl.error(); }

std::array<float, 16> GLTest::matrix(GLenum which) {
    std::array<float, 16> m{};
    glGetFloatv(which, m.data());
    return m;
}

void GLTest::capture() { pixels = gl.readPixels(); }

RGBA GLTest::pixel(int x, int y) {
    if (pixels.empty()) capture();
    // Four bytes per pixel, rows of width pixels. At width 256, (2, 1) starts at byte (256 + 2) *
    // 4 = 1032.
    const size_t i = (static_cast<size_t>(y) * gl.width() + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}
