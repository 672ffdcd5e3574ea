#include "diag/frame_rate.h"

#include <gtest/gtest.h>

namespace {

class FrameRateTest : public ::testing::Test {
protected:
    void SetUp() override {
        fCount = 0;
        frameRate = 0.0;
        lastcountTime = 0.0;
        lastcountFrame = 0;
    }
    static void ExpectState(double rate, double time, int32_t frame) {
        EXPECT_EQ(frameRate, rate);
        EXPECT_EQ(lastcountTime, time);
        EXPECT_EQ(lastcountFrame, frame);
    }
};

TEST_F(FrameRateTest, NothingDuringTheFirstQuarterSecond) {
    fCount = 30;
    CalcFrameRate(0.2);
    ExpectState(0, 0, 0);
    // Exactly 0.25 is not beyond 0 + 0.25.
    CalcFrameRate(0.25);
    ExpectState(0, 0, 0);
    CalcFrameRate(0.5);
    ExpectState(60, 0.5, 30);
}

TEST_F(FrameRateTest, RateOverEachSpanLongerThanAQuarterSecond) {
    fCount = 30;
    CalcFrameRate(1.0);
    ExpectState(30, 1.0, 30);
    // 1.2 and 1.25 are not beyond 1.0 + 0.25.
    fCount = 40;
    CalcFrameRate(1.2);
    ExpectState(30, 1.0, 30);
    CalcFrameRate(1.25);
    ExpectState(30, 1.0, 30);
    fCount = 45;
    CalcFrameRate(1.5);
    ExpectState(30, 1.5, 45);
    // A counter that stays put gives a rate of 0.
    CalcFrameRate(2.0);
    ExpectState(0, 2.0, 45);
}

// A view's meter on a monotonic clock far from 0: its first span starts at its first frame,
// and its figures change only when a span of more than a second ends.
TEST(FrameRateMeterTest, FramesAndLoadOverEachSpanFromTheFirstFrame) {
    FrameRateMeter meter;
    double now = 5000.0, cpu = 40.0;
    // Four frames a second, a quarter of a core: nothing until a frame past 5001.
    EXPECT_FALSE(meter.countFrame(now, cpu));
    for (int frame = 1; frame <= 4; ++frame) {
        now += 0.25;
        cpu += 0.0625;
        EXPECT_FALSE(meter.countFrame(now, cpu)) << frame;  // 5001 is not beyond 5000 + 1
    }
    EXPECT_FALSE(meter.measured());
    now += 0.25;
    cpu += 0.0625;
    ASSERT_TRUE(meter.countFrame(now, cpu));
    EXPECT_TRUE(meter.measured());
    EXPECT_DOUBLE_EQ(meter.framesPerSecond(), 4.0);
    EXPECT_DOUBLE_EQ(meter.load(), 0.25);
    // Eight frames a second on one and a half cores (the renderer's threads count): the
    // figures stay until the next span ends, 9 frames and 1.125 s later.
    int changes = 0;
    for (int frame = 1; frame <= 9; ++frame) {
        now += 0.125;
        cpu += 0.1875;
        changes += meter.countFrame(now, cpu);
        if (frame < 9) {
            EXPECT_DOUBLE_EQ(meter.framesPerSecond(), 4.0) << frame;
        }
    }
    EXPECT_EQ(changes, 1);
    EXPECT_DOUBLE_EQ(meter.framesPerSecond(), 8.0);
    EXPECT_DOUBLE_EQ(meter.load(), 1.5);
}

}  // namespace
