#pragma once
// Where each glyph of the atlas has ink. Most of a glyph cell is transparent, and
// on a software renderer every texel a quad covers costs fill whether it shows or
// not; a quad cut down to its glyph's inked box (plus the linear filter's reach)
// covers the same visible pixels for a fraction of the cost.
#include <cstddef>
#include <cstdint>
#include <vector>

// A glyph's quad as fractions of its cell, from the cell's left edge (h) and top
// edge (v) in atlas picture order: the whole cell is {0, 1, 0, 1}.
struct InkBox {
    float left = 0, right = 1, top = 0, bottom = 1;
    bool empty = false;  // no ink at all: the glyph changes no pixel
};

class GlyphInk {
public:
    static constexpr int COLUMNS = 16;

    // Measures the boxes of a texture of 16 columns and `rows` rows of cells from its alpha
    // (read back from OpenGL) when it is not the texture measured last; a texture whose
    // cells are not whole texels, or that cannot be read, gets whole cells.
    void Follow(uint32_t texture, int rows = 8);
    // From alpha texels, `width` x `height`, OpenGL row order (row 0 is texture
    // coordinate t = 0, the bottom of the picture as the field maps it).
    void Measure(const uint8_t* alpha, int width, int height, int rows = 8);
    void Reset(int rows = 8);

    const InkBox& Box(int column, int row) const { return boxes_[size_t(row) * COLUMNS + column]; }

private:
    uint32_t texture_ = 0;
    std::vector<InkBox> boxes_ = std::vector<InkBox>(8 * COLUMNS);
};
