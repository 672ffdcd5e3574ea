// The hosts' monitors and pauses on a scripted window system, with no display server: a
// monitor plugged in gets a window and a view, one unplugged loses its own, the main-display
// rule follows the monitor list, and a view whose window cannot be seen gets no ticks and
// comes back without catching up. Frames are real ones, counted per window.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/app/scripted_host.h"

namespace {

const std::vector<std::string> kFullScreen{};
const std::vector<std::string> kWallpaper{"--background"};

// The monitors that have a window of the host's now, each window's frames so far, and
// whether its last frame shows a picture (more than one colour).
struct Snapshot {
    std::vector<int32_t> monitors;
    std::map<int32_t, int> frames;
    std::map<int32_t, bool> pictured;
};

Snapshot Take(const ScriptedWindowSystem& system) {
    Snapshot snapshot;
    for (size_t i = 0; i < system.made().size(); ++i) {
        const ScriptedWindowRecord& record = *system.made()[i];
        if (record.gone) continue;
        const int32_t number = record.monitor ? record.monitor->number : 0;
        snapshot.monitors.push_back(number);
        snapshot.frames[number] = record.frames;
        const std::vector<uint8_t> pixels = system.pixels(i);
        for (size_t at = 4; at < pixels.size() && !snapshot.pictured[number]; at += 4)
            snapshot.pictured[number] = !std::equal(pixels.begin(), pixels.begin() + 3, pixels.begin() + at);
    }
    return snapshot;
}

// Ticks come at whole tenths of a second from the start: the script acts between them. The
// check comes two seconds after the change, when the glyphs have fallen into a new window.
constexpr double kChange = 0.35, kCheck = 2.35, kEnd = 2.4;

struct MonitorRow {
    const char* name;
    std::vector<std::string> mode;
    std::function<void(ScriptedWindowSystem&)> change;  // at kChange
    std::vector<int32_t> windowsBefore;                 // the monitors with a window at kChange
    std::vector<int32_t> windowsAfter;                  // and at kCheck
    const char* line;                                   // a line of the log ("" for none)
};

void PrintTo(const MonitorRow& row, std::ostream* out) { *out << row.name; }

using ScriptedHostMonitorTest = ScriptedHostTable<MonitorRow>;

TEST_P(ScriptedHostMonitorTest, WindowsFollowTheMonitors) {
    const MonitorRow& row = GetParam();
    ScriptedWindowSystem system({ScriptedMonitor(1, true), ScriptedMonitor(2)});
    Snapshot before, after;
    system.at(kChange, [&] {
        before = Take(system);
        row.change(system);
    });
    system.at(kCheck, [&] { after = Take(system); });
    system.at(kEnd, [&] { system.destroyAll(); });
    EXPECT_EQ(host.run(system, row.mode + kTenFps), 0) << host.log;
    EXPECT_EQ(before.monitors, row.windowsBefore);
    EXPECT_EQ(after.monitors, row.windowsAfter);
    // Every window there draws: the ones it had go on, a new one starts, of the same kind.
    for (int32_t monitor : after.monitors) {
        EXPECT_GT(after.frames[monitor], before.frames[monitor]) << monitor;
        EXPECT_TRUE(after.pictured[monitor]) << monitor;
    }
    for (const auto& record : system.made()) {
        EXPECT_TRUE(record->shown);
        EXPECT_EQ(record->kind, system.made().front()->kind);
    }
    EXPECT_NE(host.log.find(row.line), std::string::npos) << host.log;
}

void Unplug2(ScriptedWindowSystem& system) { system.unplug(2); }

INSTANTIATE_TEST_SUITE_P(
    Monitors, ScriptedHostMonitorTest,
    ::testing::Values(MonitorRow{"FullScreenMonitorPluggedIn",
                                 kFullScreen,
                                 [](ScriptedWindowSystem& s) { s.plug(ScriptedMonitor(3)); },
                                 {1, 2},
                                 {1, 2, 3},
                                 ""},
                      MonitorRow{"WallpaperMonitorPluggedIn",
                                 kWallpaper,
                                 [](ScriptedWindowSystem& s) { s.plug(ScriptedMonitor(3)); },
                                 {1, 2},
                                 {1, 2, 3},
                                 ""},
                      MonitorRow{"FullScreenMonitorUnplugged", kFullScreen, Unplug2, {1, 2}, {1}, ""},
                      MonitorRow{"WallpaperMonitorUnplugged", kWallpaper, Unplug2, {1, 2}, {1}, ""},
                      MonitorRow{"MonitorsReplacedAtOnce",
                                 kWallpaper,
                                 [](ScriptedWindowSystem& s) {
                                     s.setMonitors({ScriptedMonitor(2), ScriptedMonitor(3)});
                                 },
                                 {1, 2},
                                 {2, 3},
                                 ""},
                      // An ordinary window is no monitor's: it stays on its own.
                      MonitorRow{"WindowFollowsNoMonitor",
                                 {"--window", "160x100"},
                                 [](ScriptedWindowSystem& s) { s.plug(ScriptedMonitor(3)); },
                                 {1},
                                 {1},
                                 ""},
                      MonitorRow{"NewMonitorRefusesAWindow",
                                 kFullScreen,
                                 [](ScriptedWindowSystem& s) {
                                     s.refuseWindows("out of video memory");
                                     s.plug(ScriptedMonitor(3));
                                 },
                                 {1, 2},
                                 {1, 2},
                                 "korvel3d: no saver on the new monitor M3: out of video memory\n"}),
    RowName());

// With every monitor gone the loop has no window to lose: it waits for one to come back.
TEST_F(ScriptedHostTest, EveryMonitorUnpluggedWaitsForOneToComeBack) {
    ScriptedWindowSystem system({ScriptedMonitor(1, true), ScriptedMonitor(2)});
    Snapshot none, back;
    system.at(0.35, [&] { system.setMonitors({}); });
    system.at(2.35, [&] {
        none = Take(system);
        system.plug(ScriptedMonitor(3));
    });
    system.at(2.85, [&] { back = Take(system); });
    system.at(3.0, [&] { system.destroyAll(); });
    EXPECT_EQ(host.run(system, kWallpaper + kTenFps), 0) << host.log;
    EXPECT_TRUE(none.monitors.empty());
    EXPECT_EQ(back.monitors, std::vector<int32_t>{3});
    EXPECT_GT(back.frames[3], 0);
}

// The main-display rule ("main monitor only") on two monitors: which draw before a change to
// the monitor list, and which after it.
struct MainMonitorRow {
    const char* name;
    std::vector<std::string> arguments;
    std::function<void(ScriptedWindowSystem&)> change;  // at 0.55
    std::vector<int32_t> drawBefore, drawAfter;
};

void PrintTo(const MainMonitorRow& row, std::ostream* out) { *out << row.name; }

using ScriptedHostMainMonitorTest = ScriptedHostTable<MainMonitorRow>;

// The monitors whose windows drew between the two snapshots.
std::vector<int32_t> Drew(const Snapshot& from, const Snapshot& to) {
    std::vector<int32_t> drew;
    for (const auto& [monitor, frames] : to.frames) {
        const auto was = from.frames.find(monitor);
        if (frames > (was != from.frames.end() ? was->second : 0)) drew.push_back(monitor);
    }
    return drew;
}

TEST_P(ScriptedHostMainMonitorTest, OnlyTheMainMonitorDraws) {
    const MainMonitorRow& row = GetParam();
    ScriptedWindowSystem system({ScriptedMonitor(1, true), ScriptedMonitor(2)});
    Snapshot start, before, changed, after;
    system.at(0.15, [&] { start = Take(system); });
    system.at(0.55, [&] {
        before = Take(system);
        row.change(system);
    });
    // The view that is no longer on the main monitor stops at its next tick, without drawing.
    system.at(0.65, [&] { changed = Take(system); });
    system.at(1.25, [&] { after = Take(system); });
    system.at(1.3, [&] { system.destroyAll(); });
    EXPECT_EQ(host.run(system, row.arguments + kTenFps), 0) << host.log;
    EXPECT_EQ(Drew(start, before), row.drawBefore);
    EXPECT_EQ(Drew(changed, after), row.drawAfter);
}

const std::vector<std::string> kMainOnly{"--main-monitor-only"};
void NoChange(ScriptedWindowSystem&) {}

INSTANTIATE_TEST_SUITE_P(
    MainMonitor, ScriptedHostMainMonitorTest,
    ::testing::Values(MainMonitorRow{"EveryMonitorWithoutTheRule", {}, NoChange, {1, 2}, {1, 2}},
                      MainMonitorRow{"ThePrimaryOnly", kMainOnly, NoChange, {1}, {1}},
                      MainMonitorRow{"TheWallpaperOnThePrimaryOnly", kMainOnly + kWallpaper, NoChange, {1}, {1}},
                      MainMonitorRow{
                          "ANewPrimary", kMainOnly, [](ScriptedWindowSystem& s) { s.setPrimary(2); }, {1}, {2}},
                      // Without a primary the main monitor is the one at the origin, else the first listed.
                      MainMonitorRow{"ThePrimaryUnplugged",
                                     kMainOnly + kWallpaper,
                                     [](ScriptedWindowSystem& s) {
                                         s.setMonitors({ScriptedMonitor(3), ScriptedMonitor(2)});
                                     },
                                     {1},
                                     {3}}),
    RowName());

// A window that cannot be seen (covered, unmapped, waiting for its compositor): its view gets
// no ticks while the others go on; shown again it draws at once, once, and then at the rate,
// without the frames it missed.
using ScriptedHostPauseTest = ScriptedHostTable<std::vector<std::string>>;

TEST_P(ScriptedHostPauseTest, ACoveredViewGetsNoTicksAndResumesWithoutCatchingUp) {
    ScriptedWindowSystem system({ScriptedMonitor(1, true), ScriptedMonitor(2)});
    Snapshot paused, resumed, freed, end;
    system.at(0.35, [&] {
        system.pause(0, "covered");
        paused = Take(system);
    });
    system.at(1.35, [&] {
        resumed = Take(system);
        system.pause(0, "");
    });
    system.at(1.36, [&] { freed = Take(system); });
    system.at(1.95, [&] { end = Take(system); });
    system.at(2.0, [&] { system.destroyAll(); });
    EXPECT_EQ(host.run(system, GetParam() + kTenFps), 0) << host.log;
    EXPECT_EQ(resumed.frames[1], paused.frames[1]);
    EXPECT_NEAR(resumed.frames[2] - paused.frames[2], 10, 1);
    EXPECT_EQ(freed.frames[1], resumed.frames[1] + 1) << "one frame at once, no burst";
    EXPECT_EQ(end.frames[1] - resumed.frames[1], end.frames[2] - resumed.frames[2] + 1)
        << "then at the others' rate: the frame it was owed and no more";
}

// Every view paused: no tick can draw, so the loop sleeps long (only the server's events,
// which free them, need waking for) instead of waking at the frame rate.
TEST_P(ScriptedHostPauseTest, EveryViewPausedTheLoopSleepsUntilTheServerTells) {
    ScriptedWindowSystem system({ScriptedMonitor(1, true), ScriptedMonitor(2)});
    Snapshot paused, resumed;
    size_t waitsBefore = 0, waitsAfter = 0;
    system.at(0.35, [&] {
        system.pause(0, "covered");
        system.pause(1, "not mapped");
        paused = Take(system);
        waitsBefore = system.waits().size();
    });
    system.at(4.35, [&] {
        waitsAfter = system.waits().size();
        resumed = Take(system);
        system.pause(0, "");
        system.pause(1, "");
    });
    system.at(4.6, [&] { system.destroyAll(); });
    EXPECT_EQ(host.run(system, GetParam() + kTenFps), 0) << host.log;
    EXPECT_EQ(resumed.frames, paused.frames);
    const std::vector<double> asleep(system.waits().begin() + static_cast<std::ptrdiff_t>(waitsBefore),
                                     system.waits().begin() + static_cast<std::ptrdiff_t>(waitsAfter));
    EXPECT_EQ(asleep, std::vector<double>(4, 1.0)) << "four seconds paused, four waits of a second";
}

INSTANTIATE_TEST_SUITE_P(Modes, ScriptedHostPauseTest, ::testing::Values(kFullScreen, kWallpaper),
                         [](const ::testing::TestParamInfo<std::vector<std::string>>& info) {
                             return std::string(info.param.empty() ? "FullScreen" : "Wallpaper");
                         });

// A view off the main monitor is stopped: no ticks are due, and the loop only waits for input.
TEST_F(ScriptedHostTest, WithNoViewAnimatingTheLoopWaitsForInputOnly) {
    ScriptedWindowSystem system({ScriptedMonitor(1), ScriptedMonitor(2, true)});
    system.offerWindow(0x1400007, 160, 100);  // on monitor 1
    system.at(1.0, [&] { system.destroyAll(); });
    EXPECT_EQ(host.run(system, {"--window-id", "0x1400007", "--main-monitor-only"}), 0) << host.log;
    EXPECT_EQ(system.made().at(0)->frames, 0);
    EXPECT_EQ(system.waits(), std::vector<double>(4, 0.25));
}

}  // namespace
