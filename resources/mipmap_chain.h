#pragma once
// The smaller levels of a picture's mipmap chain, made on the processor: a picture
// arrives at the driver whole, so uploading it compiles no shader and draws nothing,
// and the levels can be made on any thread.
#include <cstdint>
#include <vector>

// One level: width x height RGBA pixels, rows in the picture's order.
struct MipLevel {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Levels 1, 2, ... down to 1 x 1 below the width x height RGBA picture (level 0 is
// the picture itself). Each texel is the bilinear sample of the level above at the
// texel's centre, weights in 256ths and every blend rounded: the filter Mesa's own
// mipmap generation applies, so the levels are texel for texel what the driver made
// before (where every level halves evenly, as the archive's pictures do; elsewhere
// within 1 of 255).
std::vector<MipLevel> MipmapChain(const uint8_t* rgba, int width, int height);
