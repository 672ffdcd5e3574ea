#include "scene/frame_rate_text.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// What a view draws: placeholders until a second has been measured, then the last
// second's figures, changed only when a span of more than a second ends however often
// frames come.
TEST(FrameRateTextTest, ShowsTheLastSecondsFiguresChangedOnceASecond) {
    FrameRateText shown;
    EXPECT_EQ(shown.text(), "FPS: --\nLoad: --");
    // 32 frames a second on a quarter of a core, from 101.5 on 16 a second on half a core.
    double now = 100.0, cpu = 2.0;
    std::vector<std::pair<double, std::string>> changes;
    while (now < 103.0) {
        const std::string before = shown.text();
        shown.countFrame(now, cpu);
        if (shown.text() != before) changes.emplace_back(now, shown.text());
        const double step = now < 101.5 ? 1.0 / 32 : 1.0 / 16;
        cpu += step * (now < 101.5 ? 0.25 : 0.5);
        now += step;
    }
    // The first span, 100 to 101.03: 33 frames in 1.03 s. The second, to 102.06: 15 frames
    // and then 9, 0.117 + 0.281 CPU seconds.
    const std::vector<std::pair<double, std::string>> expected = {
        {101.03125, "FPS: 32.0\nLoad: 25.0%"},
        {102.0625, "FPS: 23.3\nLoad: 38.6%"},
    };
    EXPECT_EQ(changes, expected);
}

}  // namespace
