#pragma once
// Where each glyph of the atlas has ink. Most of a glyph cell is transparent, and
// on a software renderer every texel a quad covers costs fill whether it shows or
// not; a quad cut down to its glyph's inked box (plus the linear filter's reach)
// covers the same visible pixels for a fraction of the cost.
#include <cstdint>

// A glyph's quad as fractions of its cell, from the cell's left edge (h) and top
// edge (v) in atlas picture order: the whole cell is {0, 1, 0, 1}.
struct InkBox {
    float left = 0, right = 1, top = 0, bottom = 1;
    bool empty = false;  // no ink at all: the glyph changes no pixel
};

class GlyphInk {
public:
    static constexpr int COLUMNS = 16, ROWS = 8;

    // Measures the boxes from the texture's alpha (read back from OpenGL) when it is
    // not the texture measured last; a texture whose cells are not whole texels, or
    // that cannot be read, gets whole cells.
    void Follow(uint32_t texture);
    // From alpha texels, `width` x `height`, OpenGL row order (row 0 is texture
    // coordinate t = 0, the bottom of the picture as the field maps it).
    void Measure(const uint8_t* alpha, int width, int height);
    void Reset();

    const InkBox& Box(int column, int row) const { return boxes_[row][column]; }

private:
    uint32_t texture_ = 0;
    InkBox boxes_[ROWS][COLUMNS];
};
