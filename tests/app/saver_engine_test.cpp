// The engine's pauses: a view whose surface waits (for its compositor) gets no
// ticks while the others go on, and when free draws once at once, where its
// scene stood, without a burst of missed frames. Real views on offscreen
// surfaces, on a clock the test moves.
#include "app/saver_engine.h"

#include <gtest/gtest.h>

#include <string>

#include "app/frame_rate_report.h"
#include "base/data_files.h"
#include "platform/egl/offscreen_surface.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/stepped_clock.h"
#include "tests/support/temp_folder.h"

class SaverEnginePauseTest : public ::testing::Test {
protected:
    void SetUp() override { SetDataSearchFolder(KORVEL_BUILD_DIR "/app"); }
    void TearDown() override { SetDataSearchFolder(""); }

    TempFolder config;
    ScopedEnvironment environment{{"KORVEL3D_CONFIG_DIR", config.path()}};
    SteppedClock clock;
};

TEST_F(SaverEnginePauseTest, APausedViewIsSkippedAndResumesWithOneFrameWhereItStood) {
    OffscreenSurface hiddenSurface(160, 120), shownSurface(160, 120);
    ASSERT_TRUE(hiddenSurface.valid()) << hiddenSurface.error();
    Korvel3DSSView hidden, shown;
    hidden.init(hiddenSurface, false);
    shown.init(shownSurface, false);
    bool hiddenWaits = false, shownWaits = false;
    auto waitingWhen = [](const bool& waits) {
        return [&waits] { return waits ? std::string("waiting for the compositor") : std::string(); };
    };
    SaverEngine engine;
    engine.add(&hidden, "hidden", waitingWhen(hiddenWaits));
    engine.add(&shown, "shown", waitingWhen(shownWaits));
    engine.startAnimation();
    ASSERT_EQ(engine.tick(true), 2);
    const int hiddenFrames = hiddenSurface.swapCount(), shownFrames = shownSurface.swapCount();

    // Twelve seconds hidden: longer than the scene's long pause, after which a tick draws nothing.
    hiddenWaits = true;
    for (int i = 0; i < 24; ++i) {
        clock.advance(0.5);
        EXPECT_EQ(engine.tick(), 1);
    }
    EXPECT_EQ(hiddenSurface.swapCount(), hiddenFrames);
    EXPECT_EQ(shownSurface.swapCount(), shownFrames + 24);
    EXPECT_EQ(SaverEngine::pausedReason(engine.entries()[0]), "waiting for the compositor");
    EXPECT_FALSE(engine.allPaused());
    shownWaits = true;
    EXPECT_TRUE(engine.allPaused());
    shownWaits = false;

    // Freed between two ticks: the missed tick comes at once, drawn (the pause is no time of
    // the scene's), and only once.
    clock.advance(0.005);
    hiddenWaits = false;
    EXPECT_EQ(engine.secondsToNextTick(), 0.0);
    EXPECT_EQ(engine.tick(), 1);
    EXPECT_EQ(hiddenSurface.swapCount(), hiddenFrames + 1);
    EXPECT_EQ(engine.tick(), 0);
    EXPECT_GT(engine.secondsToNextTick(), 0.0);
    EXPECT_EQ(SaverEngine::pausedReason(engine.entries()[0]), "");
}

// --fps's report: a surface whose compositor holds each frame for part of an interval (a
// visible window at its rate) is never called paused, whatever the moment of the report; one
// whose frames are withheld is, once it has drawn nothing for a quarter second, with the reason.
TEST_F(SaverEnginePauseTest, TheReportCallsAViewPausedOnlyWhenItHasDrawnNothingForAWhile) {
    OffscreenSurface answeredSurface(160, 120), withheldSurface(160, 120);
    ASSERT_TRUE(answeredSurface.valid()) << answeredSurface.error();
    Korvel3DSSView answered, withheld;
    answered.init(answeredSurface, true);
    withheld.init(withheldSurface, true);
    bool answeredWaits = false, withheldWaits = false;
    auto waitingWhen = [](const bool& waits) {
        return [&waits] { return waits ? std::string("waiting for the compositor") : std::string(); };
    };
    SaverEngine engine;
    engine.add(&answered, "answered", waitingWhen(answeredWaits));
    engine.add(&withheld, "withheld", waitingWhen(withheldWaits));
    engine.startAnimation();
    ASSERT_EQ(engine.tick(true), 2);
    withheldWaits = true;
    FrameRateReport report(engine, 1.0);
    std::string said;
    double withheldFor = 0;
    for (int frame = 0; frame < 90; ++frame) {
        // The last frame is pending when the next tick comes due, and answered 5 ms later.
        answeredWaits = true;
        clock.advance(1 / 60.0 - 0.005);
        engine.tick();
        EXPECT_EQ(engine.standingPause(engine.entries()[0]), "") << "frame " << frame;
        testing::internal::CaptureStderr();
        report.poll();
        said += testing::internal::GetCapturedStderr();
        clock.advance(0.005);
        answeredWaits = false;
        engine.tick();
        withheldFor += 1 / 60.0;
        // Its first tick came due an interval after it began to wait.
        const std::string standing = engine.standingPause(engine.entries()[1]);
        if (withheldFor < 0.25) {
            EXPECT_EQ(standing, "") << withheldFor << " s withheld";
        } else if (withheldFor > 0.25 + 1 / 30.0) {
            EXPECT_EQ(standing, "waiting for the compositor") << withheldFor << " s withheld";
        }
    }
    EXPECT_GT(answeredSurface.swapCount(), 80);
    EXPECT_NE(said.find("1 of 2 views paused (waiting for the compositor)"), std::string::npos) << said;
    EXPECT_EQ(said.find("answered: " + std::to_string(engine.entries()[0].frames) + " frames, paused"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("withheld: 1 frame, paused (waiting for the compositor)"), std::string::npos) << said;
}

// The battery's cap over the view's own interval: frames every 1/20 s while it holds, none
// in between; lifted, the view's own rate comes back at once, not after the cap's wait;
// below a lower cap of the user's own it is not in force.
TEST_F(SaverEnginePauseTest, TheBatteryCapSlowsTheTicksAndGoesAtOnce) {
    OffscreenSurface surface(160, 120);
    ASSERT_TRUE(surface.valid()) << surface.error();
    Korvel3DSSView view;
    view.init(surface, false);  // 1/60 s
    SaverEngine engine;
    engine.add(&view, "view");
    engine.startAnimation();
    engine.setRateCap(20, "on battery");
    EXPECT_EQ(engine.rateCapInForce(), 20);
    EXPECT_EQ(engine.rateCapReason(), "on battery");
    int ticked = 0;
    for (int step = 0; step < 60; ++step) {  // one second in 1/60 s steps
        ticked += engine.tick();
        clock.advance(1 / 60.0);
    }
    EXPECT_NEAR(ticked, 20, 1);

    engine.tick(true);
    clock.advance(0.02);
    engine.setRateCap(0, "");
    EXPECT_EQ(engine.secondsToNextTick(), 0.0) << "the view's own 1/60 s has passed";
    EXPECT_EQ(engine.rateCapInForce(), 0);

    view.setAnimationTimeInterval(0.1);  // --max-fps 10
    engine.setRateCap(20, "on battery");
    EXPECT_EQ(engine.rateCapInForce(), 0);
}
