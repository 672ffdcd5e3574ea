/*
 * Builds each smaller level from the one above, halving each side (an odd side rounds down, a side
 * of 1 stays 1) until 1 x 1; TapFor gives each column and row its two source texels and weight,
 * and HalfOf blends across in two rows, then down between them.
 */
#include "resources/mipmap_chain.h"

#include <cmath>

namespace {

// Where texel i of a level `smaller` texels long samples the level above, `larger`
// long: the two texels either side of its centre and the second's weight in 256ths.
struct Tap {
    int first, second, weight;
};

Tap TapFor(int i, int larger, int smaller) {
    // A level above that is one texel long leaves nothing to blend: both taps are texel 0.
    if (larger == 1) return {0, 0, 0};
    // An even halving centres texel i midway between texels 2i and 2i + 1, so the weight is 128.
    if (larger == 2 * smaller) return {2 * i, 2 * i + 1, 128};
    // 5 halved to 2, texel 1: (1.5 * 5 / 2) - 0.5 = 3.25, so texels 3 and 4 with weight
    // lround(0.25 * 256) = 64.
    const double centre = (i + 0.5) * larger / smaller - 0.5;
    const double below = std::floor(centre);
    const int first = static_cast<int>(below);
    return {first < 0 ? 0 : first, first + 1 < larger ? first + 1 : larger - 1,
            static_cast<int>(std::lround((centre - below) * 256))};
}

// Rounds to nearest: 10 toward 20 at weight 128 gives 10 + ((1280 + 128) >> 8) = 15.
int Blend(int a, int b, int weight) { return a + (((b - a) * weight + 128) >> 8); }

MipLevel HalfOf(const uint8_t* above, int width, int height) {
    MipLevel level;
    level.width = width > 1 ? width / 2 : 1;
    level.height = height > 1 ? height / 2 : 1;
    level.rgba.resize(size_t(level.width) * level.height * 4);
    std::vector<Tap> columns(level.width);
    for (int x = 0; x < level.width; ++x) columns[x] = TapFor(x, width, level.width);
    uint8_t* out = level.rgba.data();
    for (int y = 0; y < level.height; ++y) {
        const Tap row = TapFor(y, height, level.height);
        const uint8_t* top = above + size_t(row.first) * width * 4;
        const uint8_t* bottom = above + size_t(row.second) * width * 4;
        for (const Tap& column : columns) {
            for (int c = 0; c < 4; ++c) {
                const int upper = Blend(top[column.first * 4 + c], top[column.second * 4 + c], column.weight);
                const int lower = Blend(bottom[column.first * 4 + c], bottom[column.second * 4 + c], column.weight);
                *out++ = static_cast<uint8_t>(Blend(upper, lower, row.weight));
            }
        }
    }
    return level;
}

}  // namespace

std::vector<MipLevel> MipmapChain(const uint8_t* rgba, int width, int height) {
    std::vector<MipLevel> levels;
    const uint8_t* above = rgba;
    // A 1 x 1 picture gets no levels; 5 x 3 gives 2 x 1, then 1 x 1.
    while (width > 1 || height > 1) {
        levels.push_back(HalfOf(above, width, height));
        above = levels.back().rgba.data();
        width = levels.back().width;
        height = levels.back().height;
    }
    return levels;
}
