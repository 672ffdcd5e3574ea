// The engine's pauses: a view whose surface waits (for its compositor) gets no
// ticks while the others go on, and when free draws once at once, where its
// scene stood, without a burst of missed frames. Real views on offscreen
// surfaces, on a clock the test moves.
#include "app/saver_engine.h"

#include <gtest/gtest.h>

#include <string>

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
