/*
 * Checks ONECAMERA, which on each Move with the frame's seconds steps its phase timer, eases its
 * angles and applies a gluLookAt pose to the current model-view matrix. The camera alternates
 * between two phases. While returning, it redraws its three spins from rand every frame and wraps
 * its angles into half turns; while roaming, spins push targets that the angles ease toward. Tests
 * seed rand and count the camera's draws by comparing the next rand() with the sequence Draws
 * gives for that seed. Poses are checked against a matrix built by gluLookAt alone.
 */
#include "scene/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "tests/support/gl_test.h"
#include "tests/support/scene_views.h"

namespace {

class CameraTest : public GLTest {
protected:
    // The model-view matrix that gluLookAt alone builds for this pose.
    static std::array<float, 16> LookAt(VECTOR3D eye, VECTOR3D at, VECTOR3D up) {
        glMatrixMode(GL_MODELVIEW);
        // Push and pop keep the caller's model-view matrix, so building the reference pose leaves
        // the one Move produced untouched.
        glPushMatrix();
        glLoadIdentity();
        gluLookAt(eye.x, eye.y, eye.z, at.x, at.y, at.z, up.x, up.y, up.z);
        auto m = matrix(GL_MODELVIEW_MATRIX);
        glPopMatrix();
        return m;
    }
    static void ExpectVector(VECTOR3D v, float x, float y, float z) {
        EXPECT_NEAR(v.x, x, 1e-5);
        EXPECT_NEAR(v.y, y, 1e-5);
        EXPECT_NEAR(v.z, z, 1e-5);
    }
    void SetUp() override {
        GLTest::SetUp();
        // Each test starts from an identity model-view, since the pose gluLookAt applies is
        // multiplied onto whatever matrix is current.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
};

TEST_F(CameraTest, ConstructorDrawsThreeSpinsAndStartsReturning) {
    const auto r = Draws(7, 4);
    srand(7);
    ONECAMERA camera;
    EXPECT_EQ(rand(), r[3]);  // three draws, no more
    for (float spin : {camera.SPIN.x, camera.SPIN.y, camera.SPIN.z}) {
        EXPECT_GE(spin, -15);
        EXPECT_LE(spin, 14);
        // The constructor's spins are whole numbers in -15 to 14; Move's redraws later fall in -20
        // to 19.
        EXPECT_EQ(spin, std::floor(spin));
    }
    srand(7);
    ONECAMERA again;
    ExpectVector(again.SPIN, camera.SPIN.x, camera.SPIN.y, camera.SPIN.z);
    // The constructor's pose looks at the origin, while Move's rest pose below looks at (0, 0,
    // -1).
    ExpectVector(camera.EYE, 0, 0, 25);
    ExpectVector(camera.LOOKAT, 0, 0, 0);
    ExpectVector(camera.UP, 0, 1, 0);
    EXPECT_TRUE(camera.CAMROTATION);
    EXPECT_FALSE(camera.ROAMING);
    EXPECT_EQ(camera.PHASETIMER, 10.0f);
    EXPECT_EQ(camera.EASE, 0.0f);
}

TEST_F(CameraTest, WithoutRotationEveryMoveLooksFromRestAndDrawsNothing) {
    const auto r = Draws(3, 4);
    srand(3);
    ONECAMERA camera;
    camera.CAMROTATION = false;
    // Resetting each frame makes the final matrix one Move's pose rather than five multiplied
    // together.
    for (int frame = 0; frame < 5; ++frame) {
        glLoadIdentity();
        camera.Move(3.0);
    }
    EXPECT_EQ(matrix(GL_MODELVIEW_MATRIX), LookAt({0, 0, 25}, {0, 0, -1}, {0, 1, 0}));
    EXPECT_EQ(camera.PHASETIMER, 10.0f);  // the timer stands still
    EXPECT_EQ(rand(), r[3]);              // no draw since the constructor's three
}

TEST_F(CameraTest, FirstTenSecondsReturnAndRedrawTheSpinEveryFrame) {
    const auto r = Draws(11, 3 + 3 * 99);
    srand(11);
    ONECAMERA camera;
    // 99 frames of 0.1 s stay under the 10 s timer, so no switch happens; each frame takes three
    // draws, r[3 + 3 frame] onward, mapped by % 40 - 20.
    for (int frame = 0; frame < 99; ++frame) {
        glLoadIdentity();
        camera.Move(0.1);
        ASSERT_FALSE(camera.ROAMING) << frame;
        EXPECT_EQ(camera.SPIN.x, r[3 + 3 * frame] % 40 - 20);
        EXPECT_EQ(camera.SPIN.y, r[4 + 3 * frame] % 40 - 20);
        EXPECT_EQ(camera.SPIN.z, r[5 + 3 * frame] % 40 - 20);
        ExpectVector(camera.ANGLE, 0, 0, 0);
    }
    EXPECT_EQ(matrix(GL_MODELVIEW_MATRIX), LookAt({0, 0, 25}, {0, 0, -1}, {0, 1, 0}));
}

TEST_F(CameraTest, PhaseTimerRunningOutSwitchesPhaseWithItsDraw) {
    const auto r = Draws(5, 5);
    srand(5);
    ONECAMERA camera;
    camera.PHASETIMER = 0.05f;
    camera.Move(0.1);  // returning -> roaming: one draw for the timer, none for spins
    EXPECT_TRUE(camera.ROAMING);
    EXPECT_GE(camera.PHASETIMER, 10.0f);
    EXPECT_LE(camera.PHASETIMER, 129.0f);
    EXPECT_EQ(rand(), r[4]);

    srand(5);
    ONECAMERA back;
    back.ROAMING = true;
    back.EASE = 0.7f;
    back.PHASETIMER = 0.05f;
    back.Move(0.1);  // roaming -> returning: the timer's draw, EASE reset, then the three spins
    EXPECT_FALSE(back.ROAMING);
    // A returning timer is the draw % 120, 0 to 119, while a roaming one lies in 10 to 129; EASE
    // restarts and gains 0.5 x 0.1 = 0.05 in the same frame.
    EXPECT_EQ(back.PHASETIMER, static_cast<float>(r[3] % 120));
    EXPECT_FLOAT_EQ(back.EASE, 0.05f);
    EXPECT_EQ(back.SPIN.x, r[4] % 40 - 20);
}

TEST_F(CameraTest, RoamingWrapsTargetsAndAnglesTogether) {
    ONECAMERA camera;
    camera.ROAMING = true;
    camera.PHASETIMER = 100;
    camera.EASE = 0;
    // Spin 19 for 0.5 s takes target x to 364.5, past 360, and spin -20 takes target y to -5,
    // below 0, so both wrap by a full turn.
    camera.SPIN = MakePoint(19, -20, 0);
    camera.TARGET = MakePoint(355, 5, 0);
    camera.ANGLE = MakePoint(350, 10, 0);
    // Shifting each angle by its target's turn makes it ease across the short gap, 14.5 degrees
    // from -10 to 4.5, instead of starting from 350.
    camera.Move(0.5);
    EXPECT_FLOAT_EQ(camera.TARGET.x, 4.5f);    // 364.5 - 360
    EXPECT_FLOAT_EQ(camera.TARGET.y, 355.0f);  // -5 + 360
    EXPECT_FLOAT_EQ(camera.EASE, 0.25f);
    // The angles moved with the wrap (-10 and 370), then eased a quarter of t toward the targets.
    EXPECT_FLOAT_EQ(camera.ANGLE.x, -10 + (4.5f + 10) * 0.5f * 0.25f);
    EXPECT_FLOAT_EQ(camera.ANGLE.y, 370 + (355.0f - 370) * 0.5f * 0.25f);
}

TEST_F(CameraTest, ReturningBringsAnglesIntoHalfTurns) {
    ONECAMERA camera;
    camera.ANGLE = MakePoint(530, -200, 360);
    // With t 0 nothing eases and the timer stands, so only the wrap acts: 530 - 360 = 170, -200 +
    // 360 = 160, and 360 becomes 0.
    camera.Move(0.0);
    EXPECT_EQ(camera.ANGLE.x, 170);
    EXPECT_EQ(camera.ANGLE.y, 160);
    EXPECT_EQ(camera.ANGLE.z, 0);
}

TEST_F(CameraTest, EaseGrowsByHalfPerSecondUntilItReachesOne) {
    ONECAMERA camera;
    camera.PHASETIMER = 1000;
    float last = camera.EASE;
    int frames = 0;
    while (last < 1.0f && frames < 100) {
        camera.Move(0.1);
        EXPECT_NEAR(camera.EASE, last + 0.05f, 1e-6);
        last = camera.EASE;
        ++frames;
    }
    // Twenty steps of 0.05 take EASE from 0 to 1, the first value of 1 or more, which ends the
    // loop.
    EXPECT_EQ(frames, 20);
    camera.Move(0.1);
    EXPECT_EQ(camera.EASE, last);  // stops at the first value of 1 or more

    // With EASE 1 and t 0.1, each frame closes a tenth of the gap.
    camera.ROAMING = true;
    camera.SPIN = MakePoint(0, 0, 0);
    camera.TARGET = MakePoint(100, 0, 0);
    camera.ANGLE = MakePoint(0, 0, 0);
    camera.Move(0.1);
    // Zero spin holds the target at 100, so one step moves the angle by gap x t x EASE = 100 x 0.1
    // x 1 = 10.
    EXPECT_NEAR(camera.ANGLE.x, 100 * 0.1 * last, 1e-4);
}

TEST_F(CameraTest, FramesOfSecondsNeitherHangNorSwingTheAnglesAway) {
    srand(2);
    ONECAMERA camera;
    camera.PHASETIMER = 0;  // roaming from the first frame
    for (int frame = 0; frame < 200; ++frame) {
        glLoadIdentity();
        camera.Move(8.0);  // a loaded machine: ticks of 8 s are still used
        // At t 8, t x EASE is at least 8 once EASE reaches 1, many times a whole gap, yet after
        // every frame each angle must stay finite.
        ASSERT_TRUE(std::isfinite(camera.ANGLE.x) && std::isfinite(camera.ANGLE.y) && std::isfinite(camera.ANGLE.z));
        ASSERT_LT(std::fabs(camera.ANGLE.x), 1e4f) << frame;
    }
    // The returning phase's wrap also copes with an angle no turn can change.
    camera.ROAMING = false;
    camera.PHASETIMER = 100;
    // Floats near 1e10 lie 1024 apart, so adding or subtracting 360 leaves such an angle
    // unchanged; the wrap must still end within half a turn.
    camera.ANGLE = MakePoint(1e10f, -1e10f, 0);
    camera.Move(0.0);
    EXPECT_LE(std::fabs(camera.ANGLE.x), 180);
    EXPECT_LE(std::fabs(camera.ANGLE.y), 180);
}

TEST_F(CameraTest, PoseTurnsEyeAndUpAboutTheOrigin) {
    const struct {
        VECTOR3D angle, eye, up;
    } cases[] = {
        {{0, 90, 0}, {25, 0, 0}, {0, 1, 0}},
        {{90, 0, 0}, {0, -25, 0}, {0, 0, 1}},
    };
    // With TARGET equal to ANGLE, zero spin and a long timer, the angle stays fixed, so the pose
    // shows only the turn: 90 degrees about y moves the eye from (0, 0, 25) to (25, 0, 0), and 90
    // about x moves it to (0, -25, 0) and tilts up to (0, 0, 1).
    for (const auto& c : cases) {
        ONECAMERA camera;
        camera.ROAMING = true;
        camera.PHASETIMER = 100;
        camera.SPIN = MakePoint(0, 0, 0);
        camera.TARGET = camera.ANGLE = c.angle;
        glLoadIdentity();
        camera.Move(0.01);
        ExpectVector(camera.EYE, c.eye.x, c.eye.y, c.eye.z);
        ExpectVector(camera.UP, c.up.x, c.up.y, c.up.z);
        ExpectVector(camera.LOOKAT, 0, 0, -1);  // the point looked at is never turned
        // The only change Move makes to the matrix is the look-at built from its updated EYE,
        // LOOKAT and UP.
        EXPECT_EQ(matrix(GL_MODELVIEW_MATRIX), LookAt(camera.EYE, camera.LOOKAT, camera.UP));
    }
}

}  // namespace
