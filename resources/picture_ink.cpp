#include "resources/picture_ink.h"

#include <algorithm>
#include <cmath>

namespace {

// Marks the tiles that a bilinear sample of `level` reaches from any texel of it with alpha.
// A sample at a point takes the four texels round it, so a texel is reached from up to one
// and a half of its own widths away; in base texels that is 1.5 times the level's scale.
std::vector<uint8_t> ReachedTiles(const MipLevel& level, int baseWidth, int baseHeight, int columns, int rows) {
    std::vector<uint8_t> reached(size_t(columns) * rows, 0);
    const double scaleX = double(baseWidth) / level.width, scaleY = double(baseHeight) / level.height;
    const int tile = PictureInk::kTile;
    for (int y = 0; y < level.height; ++y) {
        const uint8_t* row = level.rgba.data() + size_t(y) * level.width * 4;
        const int top = std::max(0, int(std::floor((y - 1.5) * scaleY)) / tile);
        const int bottom = std::min(rows - 1, int(std::ceil((y + 2.5) * scaleY)) / tile);
        for (int x = 0; x < level.width; ++x) {
            if (row[4 * x + 3] == 0) continue;
            const int left = std::max(0, int(std::floor((x - 1.5) * scaleX)) / tile);
            const int right = std::min(columns - 1, int(std::ceil((x + 2.5) * scaleX)) / tile);
            for (int r = top; r <= bottom; ++r)
                std::fill(reached.begin() + size_t(r) * columns + left, reached.begin() + size_t(r) * columns + right + 1,
                          uint8_t(1));
        }
    }
    return reached;
}

}  // namespace

PictureInk::PictureInk(const MipLevel& base, const std::vector<MipLevel>& smaller) {
    if (base.width <= 0 || base.height <= 0) return;
    columns_ = (base.width + kTile - 1) / kTile;
    rows_ = (base.height + kTile - 1) / kTile;
    reached_.push_back(ReachedTiles(base, base.width, base.height, columns_, rows_));
    for (const MipLevel& level : smaller)
        reached_.push_back(ReachedTiles(level, base.width, base.height, columns_, rows_));
}

int PictureInk::CoarsestLevelFor(float texelsPerPixel) const {
    const double lod = texelsPerPixel > 1 ? std::log2(double(texelsPerPixel)) : 0.0;
    return std::min(int(reached_.size()) - 1, int(std::floor(lod)) + 2);
}

bool PictureInk::Inked(int column, int row, int coarsest) const {
    const size_t tile = size_t(row) * columns_ + column;
    for (int level = 0; level <= coarsest && level < int(reached_.size()); ++level)
        if (reached_[level][tile]) return true;
    return false;
}
