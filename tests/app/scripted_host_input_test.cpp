// The hosts' input and endings on a scripted window system, with no display server: which
// input ends which mode, and how a lost window, connection or seat ends it (status, line).
// Each row runs the program's host loop on real offscreen views for a second or two of a
// stepped clock, which takes a fraction of one.
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/scripted_host.h"

namespace {

// The script ends every run at this time by destroying the windows left (how a wallpaper,
// which no input ends, can end without a signal); a run that ends before it ended otherwise.
constexpr double kScriptEnd = 1.0;
constexpr double kInputAt = 0.3;
constexpr unsigned long kHackWindow = 0x1400007;

const std::vector<std::string> kFullScreen{};
const std::vector<std::string> kWallpaper{"--background"};
const std::vector<std::string> kWindow{"--window", "160x100"};
const std::vector<std::string> kHack{"--window-id", "0x1400007"};

// Two monitors, and XScreenSaver's window for the hack to find.
struct TwoMonitors : ScriptedWindowSystem {
    TwoMonitors() : ScriptedWindowSystem({ScriptedMonitor(1, true), ScriptedMonitor(2)}) {
        offerWindow(kHackWindow, 160, 100);
    }
};

// What happens at kInputAt, and how the run ends: its status, a line its log holds, and
// whether it ended then (else at the script's end).
struct RunRow {
    const char* name;
    std::vector<std::string> mode;
    std::function<void(ScriptedWindowSystem&)> step;
    int status;
    const char* line;
    bool endsAtTheStep;
    std::optional<std::pair<int, int>> pointer = std::nullopt;  // where the server says the pointer starts
};

void PrintTo(const RunRow& row, std::ostream* out) { *out << row.name; }

using ScriptedHostRunTest = ScriptedHostTable<RunRow>;

TEST_P(ScriptedHostRunTest, EndsWhenTheModeSays) {
    const RunRow& row = GetParam();
    TwoMonitors system;
    if (row.pointer) system.setPointer(row.pointer->first, row.pointer->second);
    system.at(kInputAt, [&] { row.step(system); });
    system.at(kScriptEnd, [&] { system.destroyAll(); });
    EXPECT_EQ(host.run(system, row.mode + kTenFps), row.status) << host.log;
    EXPECT_NE(host.log.find(row.line), std::string::npos) << host.log;
    EXPECT_EQ(system.elapsed() < kScriptEnd, row.endsAtTheStep) << "ended at " << system.elapsed() << " s";
    EXPECT_GT(system.made().at(0)->frames, 0);
    // The full-screen saver takes the keyboard and pointer, through its first window.
    for (const auto& record : system.made())
        EXPECT_EQ(record->grabbed, row.mode == kFullScreen && record == system.made()[0]);
}

// Another program holds the keyboard or pointer: the saver says so and runs, as input may
// still reach it.
TEST_F(ScriptedHostTest, AGrabRefusedIsSaidAndTheSaverRuns) {
    TwoMonitors system;
    system.refuseGrab();
    system.at(kInputAt, [&] { system.send(1, Key("a")); });
    system.at(kScriptEnd, [&] { system.destroyAll(); });
    EXPECT_EQ(host.run(system, kTenFps), 0);
    EXPECT_EQ(host.log, "korvel3d: another program holds the keyboard or pointer; input may not end the saver\n");
    EXPECT_LT(system.elapsed(), kScriptEnd) << "input to the second window ended it";
}

using Kind = InputEvent::Kind;
const std::pair<int, int> kAt{50, 50};

// The events to the first window; whether they end the run. The server says the pointer
// starts at kAt, unless the row says it does not tell.
RunRow Input(const char* name, const std::vector<std::string>& mode, std::vector<InputEvent> events, bool ends,
             std::optional<std::pair<int, int>> pointer = kAt) {
    auto send = [events](ScriptedWindowSystem& system) {
        for (const InputEvent& event : events) system.send(0, event);
    };
    return {name, mode, send, 0, "", ends, pointer};
}

INSTANTIATE_TEST_SUITE_P(
    Input, ScriptedHostRunTest,
    ::testing::Values(Input("FullScreenKey", kFullScreen, {Key("a")}, true),
                      Input("FullScreenButton", kFullScreen, {Pointer(Kind::Button, 50, 50)}, true),
                      Input("FullScreenMotionWithinTheSlack", kFullScreen, {Pointer(Kind::Motion, 53, 53)}, false),
                      Input("FullScreenMotionPastTheSlack", kFullScreen, {Pointer(Kind::Motion, 56, 50)}, true),
                      // Where the server does not tell, the first motion is where the pointer starts.
                      Input("FullScreenFirstMotionOnlyPlacesThePointer", kFullScreen,
                            {Pointer(Kind::Motion, 100, 10), Pointer(Kind::Motion, 103, 13)}, false, std::nullopt),
                      Input("FullScreenMotionPastTheSlackFromTheFirst", kFullScreen,
                            {Pointer(Kind::Motion, 100, 10), Pointer(Kind::Motion, 100, 16)}, true, std::nullopt),
                      Input("FullScreenCloseRequest", kFullScreen, {CloseRequest()}, false),
                      Input("WallpaperKey", kWallpaper, {Key("Escape")}, false),
                      Input("WallpaperButtonAndMotion", kWallpaper,
                            {Pointer(Kind::Button, 1, 1), Pointer(Kind::Motion, 150, 90)}, false),
                      Input("WindowEscape", kWindow, {Key("Escape")}, true),
                      Input("WindowQ", kWindow, {Key("q")}, true),
                      Input("WindowClose", kWindow, {CloseRequest()}, true),
                      Input("WindowOtherInput", kWindow,
                            {Key("a"), Pointer(Kind::Button, 1, 1), Pointer(Kind::Motion, 150, 90)}, false),
                      Input("HackEscape", kHack, {Key("Escape"), CloseRequest()}, false)),
    RowName());

void LoseConnection(ScriptedWindowSystem& system) { system.loseConnection("lost the connection to the X display"); }
void LoseSeat(ScriptedWindowSystem& system) { system.setInputProblem("the compositor's seat went away"); }
void DestroyFirst(ScriptedWindowSystem& system) { system.destroy(0); }
void DestroyAll(ScriptedWindowSystem& system) { system.destroyAll(); }

INSTANTIATE_TEST_SUITE_P(
    Endings, ScriptedHostRunTest,
    ::testing::Values(RunRow{"FullScreenLosesTheConnection", kFullScreen, LoseConnection, 1,
                             "korvel3d: lost the connection to the X display\n", true},
                      RunRow{"WallpaperLosesTheConnection", kWallpaper, LoseConnection, 1,
                             "korvel3d: lost the connection to the X display\n", true},
                      RunRow{"FullScreenLosesItsInput", kFullScreen, LoseSeat, 1,
                             "korvel3d: the compositor's seat went away\n", true},
                      // A wallpaper needs no input to end.
                      RunRow{"WallpaperLosesTheSeatAndGoesOn", kWallpaper, LoseSeat, 0, "", false},
                      // Following monitors, one window lost stops only its own view.
                      RunRow{"FullScreenLosesOneOfTwoWindows", kFullScreen, DestroyFirst, 0, "", false},
                      RunRow{"WallpaperLosesOneOfTwoWindows", kWallpaper, DestroyFirst, 0, "", false},
                      RunRow{"WallpaperLosesEveryWindow", kWallpaper, DestroyAll, 0, "", true},
                      RunRow{"WindowIsDestroyed", kWindow, DestroyFirst, 0, "", true},
                      RunRow{"HackWindowIsDestroyed", kHack, DestroyFirst, 0, "", true}),
    RowName());

// What stops a run before its loop: the status and the one line.
struct RefusalRow {
    const char* name;
    std::vector<std::string> mode;
    std::vector<Monitor> monitors;
    std::function<void(ScriptedWindowSystem&)> before;
    const char* line;
};

void PrintTo(const RefusalRow& row, std::ostream* out) { *out << row.name; }

using ScriptedHostRefusalTest = ScriptedHostTable<RefusalRow>;

TEST_P(ScriptedHostRefusalTest, ExitsOneWithOneLineAndNoWindow) {
    const RefusalRow& row = GetParam();
    ScriptedWindowSystem system(row.monitors);
    row.before(system);
    EXPECT_EQ(host.run(system, row.mode), 1);
    EXPECT_EQ(host.log, std::string("korvel3d: ") + row.line + "\n");
    EXPECT_TRUE(system.made().empty());
}

void Nothing(ScriptedWindowSystem&) {}

INSTANTIATE_TEST_SUITE_P(
    Refusals, ScriptedHostRefusalTest,
    ::testing::Values(
        // Without input the full-screen saver could never end.
        RefusalRow{"FullScreenWithoutASeat",
                   kFullScreen,
                   {ScriptedMonitor(1)},
                   [](ScriptedWindowSystem& s) { s.setInputProblem("the compositor has no seat"); },
                   "the compositor has no seat"},
        RefusalRow{"FullScreenWithoutMonitors",
                   kFullScreen,
                   {},
                   Nothing,
                   "the scripted display server lists no monitors to draw on"},
        RefusalRow{"WallpaperWithoutMonitors",
                   kWallpaper,
                   {},
                   Nothing,
                   "the scripted display server lists no monitors to draw on"},
        RefusalRow{"WindowRefused",
                   kWindow,
                   {ScriptedMonitor(1)},
                   [](ScriptedWindowSystem& s) { s.refuseWindows("no visual for the pixel format"); },
                   "no visual for the pixel format"},
        RefusalRow{"HackWindowUnknown", kHack, {ScriptedMonitor(1)}, Nothing, "no window 0x1400007"}),
    RowName());

}  // namespace
