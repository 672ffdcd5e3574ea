#include "scene/glyph_ink.h"

#include <GL/gl.h>

#include <algorithm>
#include <vector>

void GlyphInk::Reset(int rows) { boxes_.assign(size_t(std::max(rows, 1)) * COLUMNS, InkBox()); }

void GlyphInk::Follow(uint32_t texture, int rows) {
    if (texture == texture_ && boxes_.size() == size_t(std::max(rows, 1)) * COLUMNS) return;
    texture_ = texture;
    Reset(rows);
    if (texture == 0) return;

    GLint previous = 0, width = 0, height = 0, alignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (width > 0 && height > 0) {
        std::vector<uint8_t> alpha(size_t(width) * height);
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
        glPixelStorei(GL_PACK_ALIGNMENT, alignment);
        if (glGetError() == GL_NO_ERROR) Measure(alpha.data(), width, height, rows);
    }
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
}

void GlyphInk::Measure(const uint8_t* alpha, int width, int height, int rows) {
    Reset(rows);
    if (rows < 1 || width < COLUMNS || height < rows || width % COLUMNS != 0 || height % rows != 0) return;
    const int cw = width / COLUMNS, ch = height / rows;

    // The inked texels of each cell: from (x0, y0) to (x1, y1) inclusive, from its top left.
    struct Extent {
        int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    };
    std::vector<Extent> extents(boxes_.size());
    for (int glRow = 0; glRow < height; ++glRow) {
        const int y = height - 1 - glRow;  // picture row from the top
        const uint8_t* line = alpha + size_t(glRow) * width;
        for (int x = 0; x < width; ++x) {
            if (line[x] == 0) continue;
            Extent& e = extents[size_t(y / ch) * COLUMNS + x / cw];
            e.x0 = std::min(e.x0, x % cw);
            e.x1 = std::max(e.x1, x % cw);
            e.y0 = std::min(e.y0, y % ch);
            e.y1 = std::max(e.y1, y % ch);
        }
    }
    // Linear filtering reaches half a texel past the last inked one; a whole texel of
    // margin keeps every pixel left outside the box one that samples only transparent
    // texels, so it would have blended to exactly what was there.
    for (size_t i = 0; i < boxes_.size(); ++i) {
        const Extent& e = extents[i];
        InkBox& box = boxes_[i];
        if (e.x1 < 0) {
            box.empty = true;
            continue;
        }
        box.left = float(std::max(0, e.x0 - 1)) / float(cw);
        box.right = float(std::min(cw, e.x1 + 2)) / float(cw);
        box.top = float(std::max(0, e.y0 - 1)) / float(ch);
        box.bottom = float(std::min(ch, e.y1 + 2)) / float(ch);
    }
}
