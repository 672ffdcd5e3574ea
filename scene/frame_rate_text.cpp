#include "scene/frame_rate_text.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>

namespace {

// One character: seven rows of five bits, top row first, the leftmost column the highest bit.
struct Glyph {
    char character;
    uint8_t rows[7];
};

// Only what the lines use.
constexpr Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}}, {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'o', {0x00, 0x00, 0x0E, 0x11, 0x11, 0x11, 0x0E}}, {'a', {0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F}},
    {'d', {0x01, 0x01, 0x0D, 0x13, 0x11, 0x11, 0x0F}},
};

const Glyph* FindGlyph(char c) {
    for (const Glyph& glyph : kGlyphs)
        if (glyph.character == c) return &glyph;
    return nullptr;  // a space, or nothing to draw
}

// In cells: a character's advance, a line's height, the margin from the view's corner.
constexpr int kAdvance = 6, kLineHeight = 9, kMargin = 3;

// Every lit cell of the text as quads, cell pixels each, the bottom line kMargin cells
// above the bottom edge; each row's run of lit cells is one quad. (dx, dy) moves it in cells.
void TextQuads(const std::string& text, int32_t cell, int dx, int dy) {
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    int line = 0, column = 0;
    glBegin(GL_QUADS);
    for (char c : text) {
        if (c == '\n') {
            ++line;
            column = 0;
            continue;
        }
        if (const Glyph* glyph = FindGlyph(c)) {
            const int left = kMargin + column * kAdvance + dx;
            const int bottom = kMargin + (lines - 1 - line) * kLineHeight + dy;
            for (int row = 0; row < 7; ++row) {
                const int y0 = (bottom + 6 - row) * cell, y1 = y0 + cell;
                for (int bit = 0; bit < 5;) {
                    if (!(glyph->rows[row] & (0x10 >> bit))) {
                        ++bit;
                        continue;
                    }
                    const int first = bit;
                    while (bit < 5 && (glyph->rows[row] & (0x10 >> bit))) ++bit;
                    const int x0 = (left + first) * cell, x1 = (left + bit) * cell;
                    glVertex2i(x0, y0);
                    glVertex2i(x1, y0);
                    glVertex2i(x1, y1);
                    glVertex2i(x0, y1);
                }
            }
        }
        ++column;
    }
    glEnd();
}

}  // namespace

std::string FrameRateText::Lines(const FrameRateMeter& meter) {
    if (!meter.measured()) return "FPS: --\nLoad: --";
    char text[64];
    std::snprintf(text, sizeof text, "FPS: %.1f\nLoad: %.1f%%", meter.framesPerSecond(), meter.load() * 100.0);
    return text;
}

int32_t FrameRateText::CellPixels(int32_t viewHeight) { return std::max<int32_t>(1, viewHeight / 360); }

void FrameRateText::countFrame(double now, double cpuSeconds) {
    if (meter_.countFrame(now, cpuSeconds)) text_ = Lines(meter_);
}

void FrameRateText::draw(int32_t viewWidth, int32_t viewHeight) const {
    if (viewWidth <= 0 || viewHeight <= 0) return;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_TRANSFORM_BIT);
    // Plain opaque quads: no texture, light, blending or test may touch their colour.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit a pixel: the quads' corners fall on pixel edges, so every edge is sharp.
    glOrtho(0, viewWidth, 0, viewHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const int32_t cell = CellPixels(viewHeight);
    // A black shadow a cell down and right keeps the text readable over bright glyphs.
    glColor3f(0, 0, 0);
    TextQuads(text_, cell, 1, -1);
    glColor3f(1, 1, 1);
    TextQuads(text_, cell, 0, 0);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}
