/*
 * Scans each row separately and classes each pixel as dark, bright or between. Only runs of
 * between pixels that separate a dark pixel from a bright one, or a bright one from a dark one,
 * count as edges.
 */
#include "tests/support/edge_width.h"

double EdgeWidth(int x0, int x1, int y0, int y1, int dark, int bright, const std::function<int(int x, int y)>& value) {
    long edges = 0, between = 0;
    for (int y = y0; y <= y1; ++y) {
        int run = 0;
        int from = 0;  // -1 dark, +1 bright, 0 none yet
        for (int x = x0; x <= x1; ++x) {
            const int v = value(x, y);
            const int level = v < dark ? -1 : v > bright ? 1 : 0;
            if (level == 0) {
                ++run;
                continue;
            }
            // Runs before the first dark or bright pixel, or between two of the same level, are
            // dropped. Dark, two middle pixels, bright adds one edge of width 2.
            if (from != 0 && level != from) ++edges, between += run;
            from = level;
            run = 0;
        }
    }
    return edges ? static_cast<double>(between) / edges : 99;
}
