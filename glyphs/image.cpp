/*
 * Integer raster helpers for single-channel coverage masks and RGB pictures: centring ink in a
 * square cell, a separable binomial blur, additive saturating compositing of coloured coverage,
 * and linear ramp fills. The blur builds one row of Pascal's triangle as weights. It runs them
 * across each row into an int buffer, then down each column, and divides once at the end by the
 * squared weight total, with rounding. Each function reads only its arguments and writes only its
 * result or its out parameter.
 */
#include "glyphs/image.h"

#include <algorithm>

namespace {

// Builds row 2·radius of Pascal's triangle in place. Updating from the right means each w[k-1]
// still holds the previous row's value when it is added. Radius 1 gives 1 2 1, which sums to 4 = 1
// << 2.
std::vector<int> BinomialWeights(int radius) {
    std::vector<int> w(2 * radius + 1, 0);
    w[0] = 1;
    for (int n = 1; n <= 2 * radius; ++n)
        for (int k = n; k > 0; --k) w[k] += w[k - 1];
    return w;
}

}  // namespace

// Precondition: the ink is no larger than side in either direction. The offset truncates, so an
// odd leftover goes to the right or bottom. With side 10 and width 5, x0 is 2, ink fills columns
// 2..6, and three empty columns remain on the right.
Coverage CentredInCell(const Coverage& ink, int side) {
    Coverage cell(side, side);
    const int x0 = (side - ink.width) / 2;
    const int y0 = (side - ink.height) / 2;
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x) cell.at(x0 + x, y0 + y) = ink.at(x, y);
    return cell;
}

Coverage Blur(const Coverage& source, int radius) {
    // A radius of zero or below returns an unchanged copy.
    if (radius <= 0) return source;
    const std::vector<int> w = BinomialWeights(radius);
    // The weights of one pass sum to 2^(2·radius). The two passes multiply, so the final divisor
    // is total².
    const int total = 1 << (2 * radius);
    std::vector<int> across(source.value.size(), 0);
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x) {
            int sum = 0;
            for (int k = -radius; k <= radius; ++k) {
                const int sx = x + k;
                // Taps beyond the edge are dropped, not renormalised, so pixels near the border
                // come out darker. With radius 1 at x = 0, only 2·v0 + 1·v1 of the 4 parts are
                // summed.
                if (sx >= 0 && sx < source.width) sum += w[k + radius] * source.at(sx, y);
            }
            across[static_cast<size_t>(y) * source.width + x] = sum;
        }
    Coverage out(source.width, source.height);
    // This is 64-bit because radius 8 gives total 65536 and scale 2^32, which no int holds.
    const long long scale = static_cast<long long>(total) * total;
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x) {
            long long sum = 0;
            for (int k = -radius; k <= radius; ++k) {
                const int sy = y + k;
                if (sy >= 0 && sy < source.height)
                    sum += static_cast<long long>(w[k + radius]) * across[static_cast<size_t>(sy) * source.width + x];
            }
            // Adding half the divisor rounds to nearest. A full 255 interior stays 255, because
            // the sum is 255·scale.
            out.at(x, y) = static_cast<std::uint8_t>((sum + scale / 2) / scale);
        }
    return out;
}

void AddCoverage(Image& image, const Coverage& coverage, RGB colour, int x0, int y0, int gain) {
    for (int y = 0; y < coverage.height; ++y) {
        const int ty = y0 + y;
        if (ty < 0 || ty >= image.height) continue;
        for (int x = 0; x < coverage.width; ++x) {
            const int tx = x0 + x;
            const int c = coverage.at(x, y);
            if (tx < 0 || tx >= image.width || c == 0) continue;
            std::uint8_t* p = image.pixel(tx, ty);
            const int channel[3] = {colour.r, colour.g, colour.b};
            for (int i = 0; i < 3; ++i) {
                // The product is rounded and divided by 255·256. With channel 255, c 255 and gain
                // 256 the result is 255; gain 128 gives 128. Values add onto the existing pixel
                // and stop at 255 per channel.
                const int add = (channel[i] * c * gain + 255 * 128) / (255 * 256);
                p[i] = static_cast<std::uint8_t>(std::min(255, p[i] + add));
            }
        }
    }
}

void FillRamp(Coverage& coverage, int x0, int y0, int w, int h, int left, int right) {
    for (int y = y0; y < y0 + h; ++y) {
        if (y < 0 || y >= coverage.height) continue;
        for (int x = x0; x < x0 + w; ++x) {
            if (x < 0 || x >= coverage.width) continue;
            // The value is interpolated over the full rectangle width before clipping, with
            // integer division. With left 0, right 255 and w 4, the columns get 0, 85, 170, 255.
            // With w 1 the value is just left.
            const int v = w > 1 ? left + (right - left) * (x - x0) / (w - 1) : left;
            coverage.at(x, y) = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
        }
    }
}
