#pragma once
// Where a picture has ink, tile by tile, so that a draw can leave out the parts that would
// only blend transparent texels onto the screen: the overlay's pictures are mostly black
// (transparent) around their letters, and at 1080p the intro alone covered more pixels a
// frame than the whole field.
#include <cstdint>
#include <vector>

#include "resources/mipmap_chain.h"

class PictureInk {
public:
    static constexpr int kTile = 32;  // texels of the base level on a tile's side

    PictureInk() = default;
    // From a picture's base level and its smaller levels (RGBA, alpha in the fourth byte).
    PictureInk(const MipLevel& base, const std::vector<MipLevel>& smaller);

    bool known() const { return columns_ > 0; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    // The finest level a draw that shows the picture at this many texels a pixel (the larger
    // of across and down) may sample; every level from 0 to it counts, one past the level
    // the trilinear filter reaches, so a renderer's rounding of the level of detail cannot
    // reach beyond the tiles kept.
    int CoarsestLevelFor(float texelsPerPixel) const;
    // Whether tile (column, row; rows in the picture's row order) holds a texel with alpha
    // that a bilinear sample of any level up to `coarsest`, taken anywhere in the tile, reaches.
    bool Inked(int column, int row, int coarsest) const;

private:
    int columns_ = 0;
    int rows_ = 0;
    // Per level: one flag a tile, row by row.
    std::vector<std::vector<uint8_t>> reached_;
};
