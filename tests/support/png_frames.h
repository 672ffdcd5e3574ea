#pragma once
// Reading the program's PNG frames back in tests.
#include <cstdint>
#include <string>
#include <vector>

// A frame's pixels, three bytes (red, green, blue) each, rows from the top.
struct RGBFrame {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    const uint8_t* at(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 3]; }
    bool lit(int x, int y) const { return (at(x, y)[0] | at(x, y)[1] | at(x, y)[2]) != 0; }
};

// The PNG's pixels; false when libpng cannot read it.
bool ReadRGBFrame(const std::string& path, RGBFrame* frame);

// The share of the PNG's pixels that differ from black, the default background; -1 when it cannot be read.
double LitShare(const std::string& path);
