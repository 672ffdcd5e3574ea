// Which of our windows other clients' windows cover (platform/x11/cover_geometry.h), decided
// over records of the stacking as X11CoverWatch reads them from the server: no server here.
// The screen is two monitors side by side with a window of ours on each (a wallpaper's or
// the full-screen saver's), the right one above the left one; other clients' windows are
// stacked below ours or above them.
#include "platform/x11/cover_geometry.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/named_rows.h"

namespace {

constexpr long kWidth = 1280, kHeight = 480;

// An opaque, mapped window of another client over [x0, x1) by [y0, y1).
StackedWindow Opaque(long x0, long y0, long x1, long y1) {
    StackedWindow window;
    window.viewable = window.drawable = true;
    window.box = {x0, y0, x1, y1};
    return window;
}
// The window with one of its flags set or cleared.
template <bool StackedWindow::*Flag, bool Value>
StackedWindow With(StackedWindow window) {
    window.*Flag = Value;
    return window;
}
const auto Translucent = With<&StackedWindow::translucent, true>;
const auto Hidden = With<&StackedWindow::hidden, true>;
const auto Unmapped = With<&StackedWindow::viewable, false>;
const auto InputOnly = With<&StackedWindow::drawable, false>;
const auto Ours = With<&StackedWindow::ours, true>;

const StackedWindow kLeftMonitor = Opaque(0, 0, 640, 480);
const StackedWindow kWholeScreen = Opaque(0, 0, kWidth, kHeight);

// The screen with the stack, bottom first.
CoverScene Scene(std::vector<StackedWindow> stack, bool compositing = false) {
    CoverScene scene;
    scene.screenWidth = kWidth, scene.screenHeight = kHeight;
    scene.stack = std::move(stack);
    scene.compositing = compositing;
    return scene;
}

// One of our windows, its top-level window at that index of the stack.
CoveredWindow Placed(std::optional<size_t> stacked, long x, long y, int width, int height) {
    CoveredWindow window;
    window.stacked = stacked;
    window.x = x, window.y = y, window.width = width, window.height = height;
    return window;
}
struct CoverRow {
    const char* name;
    std::vector<StackedWindow> below;  // under our two windows, bottom first
    std::vector<StackedWindow> above;  // over them, bottom first
    bool compositing;
    bool left, right;  // whether our window on that monitor is covered
};

void PrintTo(const CoverRow& row, std::ostream* out) { *out << row.name; }

class CoverGeometryTest : public ::testing::TestWithParam<CoverRow> {};

TEST_P(CoverGeometryTest, OurWindowsOnTwoMonitors) {
    const CoverRow& row = GetParam();
    CoverScene scene = Scene(row.below, row.compositing);
    const size_t left = scene.stack.size();
    // Our own windows are in the stack too, and never cover each other.
    scene.stack.push_back(Ours(Opaque(0, 0, 640, 480)));
    scene.stack.push_back(Ours(Opaque(640, 0, kWidth, 480)));
    scene.stack.insert(scene.stack.end(), row.above.begin(), row.above.end());
    const CoveredWindow onLeft = Placed(left, 0, 0, 640, 480), onRight = Placed(left + 1, 640, 0, 640, 480);
    EXPECT_EQ(CoveredWindows(scene, {onLeft, onRight}), (std::vector<bool>{row.left, row.right}));
}

INSTANTIATE_TEST_SUITE_P(
    Stacking, CoverGeometryTest,
    ::testing::Values(
        CoverRow{"NothingAbove", {}, {}, false, false, false},
        CoverRow{"OneMonitorFullyCovered", {}, {kLeftMonitor}, false, true, false},
        CoverRow{"BothByOneWindow", {}, {kWholeScreen}, true, true, true},
        CoverRow{"PartlyCovered", {}, {Opaque(0, 0, 639, 480)}, false, false, false},
        CoverRow{"ARowLeftUncovered", {}, {Opaque(0, 1, 640, 480)}, false, false, false},
        CoverRow{"ByTwoWindowsTogether", {}, {Opaque(0, 0, 320, 480), Opaque(320, 0, 640, 480)}, false, true, false},
        CoverRow{
            "ByTwoOverlappingWindows",
            {},
            {Opaque(0, 0, 400, 300), Opaque(200, 200, 640, 480), Opaque(0, 250, 250, 480), Opaque(350, 0, 640, 250)},
            false,
            true,
            false},
        CoverRow{
            "TwoWindowsWithAGapBetween", {}, {Opaque(0, 0, 320, 480), Opaque(321, 0, 640, 480)}, false, false, false},
        // A 32-bit window may show what is below it, but only a compositing manager blends it.
        CoverRow{"TranslucentUnderACompositor", {}, {Translucent(kLeftMonitor)}, true, false, false},
        CoverRow{"TranslucentWithoutACompositor", {}, {Translucent(kLeftMonitor)}, false, true, false},
        CoverRow{"HiddenMinimised", {}, {Hidden(kWholeScreen)}, false, false, false},
        CoverRow{"Unmapped", {}, {Unmapped(kWholeScreen)}, false, false, false},
        CoverRow{"InputOnly", {}, {InputOnly(kWholeScreen)}, false, false, false},
        CoverRow{"OursAbove", {}, {Ours(kWholeScreen)}, true, false, false},
        CoverRow{"OnTheOtherMonitor", {}, {Opaque(640, 0, kWidth, 480)}, false, false, true},
        CoverRow{"TouchingTheEdgeOnly", {}, {Opaque(640, 0, 700, 480), Opaque(0, 480, 640, 600)}, false, false, false},
        CoverRow{"PastTheScreenEdges", {}, {Opaque(-100, -100, kWidth + 100, kHeight + 100)}, false, true, true},
        CoverRow{"StackedBelowOurs", {kWholeScreen}, {}, false, false, false},
        CoverRow{"HiddenAndShownTogether",
                 {},
                 {Hidden(Opaque(0, 0, 320, 480)), Opaque(320, 0, 640, 480)},
                 false,
                 false,
                 false}),
    RowName());

// A window other clients' windows lie between: one above the left window only.
TEST(CoverGeometryStackTest, OnlyWhatIsAboveTheWindowCounts) {
    const CoverScene scene = Scene({Ours(Opaque(0, 0, 640, 480)), kWholeScreen, Ours(Opaque(640, 0, kWidth, 480))});
    const CoveredWindow left = Placed(0, 0, 0, 640, 480), right = Placed(2, 640, 0, 640, 480);
    EXPECT_EQ(CoveredWindows(scene, {left, right}), (std::vector<bool>{true, false}));
    EXPECT_EQ(LowestCoverIndex({left, right}), 1u) << "the stack is read from just above the left window";
}

// Our windows that cannot be placed, the root window, and a window partly off the screen.
struct OwnRow {
    const char* name;
    CoveredWindow window;
    std::vector<StackedWindow> stack;
    bool covered;
    std::optional<size_t> readFrom;  // LowestCoverIndex of the window alone
};

void PrintTo(const OwnRow& row, std::ostream* out) { *out << row.name; }

class CoverGeometryOwnTest : public ::testing::TestWithParam<OwnRow> {};

TEST_P(CoverGeometryOwnTest, IsCoveredOrNot) {
    const OwnRow& row = GetParam();
    EXPECT_EQ(CoveredWindows(Scene(row.stack), {row.window}), std::vector<bool>{row.covered});
    EXPECT_EQ(LowestCoverIndex({row.window}), row.readFrom);
}

CoveredWindow Lost(CoveredWindow window) {
    window.lost = true;
    return window;
}
CoveredWindow Root() {
    CoveredWindow window;
    window.root = true;
    return window;
}

INSTANTIATE_TEST_SUITE_P(
    Own, CoverGeometryOwnTest,
    ::testing::Values(
        OwnRow{"Covered", Placed(0, 0, 0, 640, 480), {Ours(kLeftMonitor), kLeftMonitor}, true, 1},
        OwnRow{"LostIsNeverCovered",
               Lost(Placed(0, 0, 0, 640, 480)),
               {Ours(kLeftMonitor), kLeftMonitor},
               false,
               std::nullopt},
        OwnRow{"NotInTheStack", Placed(std::nullopt, 0, 0, 640, 480), {kLeftMonitor}, false, std::nullopt},
        // Only the part on the screen needs covering.
        OwnRow{"PartlyOffTheScreen", Placed(0, -50, -50, 690, 530), {Ours(kLeftMonitor), kLeftMonitor}, true, 1},
        OwnRow{"WhollyOffTheScreen", Placed(0, kWidth, 0, 640, 480), {Ours(kLeftMonitor), kWholeScreen}, false, 1},
        OwnRow{"Empty", Placed(0, 0, 0, 0, 480), {Ours(kLeftMonitor), kWholeScreen}, false, 1},
        // XScreenSaver's -root: every child of the root is above it, and it is the whole screen.
        OwnRow{"RootUnderAWindowOnOneMonitor", Root(), {kLeftMonitor}, false, 0},
        OwnRow{"RootUnderTwoWindows", Root(), {kLeftMonitor, Opaque(640, 0, kWidth, kHeight)}, true, 0}),
    RowName());

TEST(CoverGeometryStackTest, NothingToReadWithoutAWindowThatCanBeCovered) {
    EXPECT_EQ(LowestCoverIndex({}), std::nullopt);
    EXPECT_EQ(LowestCoverIndex({Lost(Placed(3, 0, 0, 1, 1)), Placed(5, 0, 0, 1, 1), Placed(2, 0, 0, 1, 1)}), 3u);
}

}  // namespace
