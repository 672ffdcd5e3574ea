// The korvel3d program in a Wayland session, on private headless sway
// compositors: full screen on every output until a key or a real pointer
// movement, the live wallpaper under other windows, sharp glyphs on a scaled
// output, the preview pane and the main-output rule. Outputs are read back
// with grim.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "front/preferences.h"
#include "store/preference_store.h"
#include "tests/support/child_process.h"
#include "tests/support/wait_until.h"
#include "tests/support/environment.h"
#include "tests/support/sway_compositor.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_pointer.h"
#include "tests/support/x_window_pixels.h"

namespace {

const std::string kProgram = KORVEL_BUILD_DIR "/app/korvel3d";

void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// Pixels of a screenshot by kind, with the default colours: glyphs in the code
// colour (#00B300, shaded or blended), each column's head (#66FFCC) and, when
// a wallpaper is drawn in red, its glyphs.
struct Colours {
    int code = 0, head = 0, red = 0;
};

Colours Count(const Screenshot& shot, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
    if (x1 < 0) x1 = shot.width;
    if (y1 < 0) y1 = shot.height;
    Colours colours;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t pixel = shot.at(x, y);
            const int r = pixel >> 16 & 255, g = pixel >> 8 & 255, b = pixel & 255;
            if (IsCodeColour(r, g, b))
                ++colours.code;
            else if (g > 200 && b > 120 && r > 50 && r < 180)
                ++colours.head;
            else if (r >= 60 && r > 2 * g && r > 2 * b)
                ++colours.red;
        }
    return colours;
}

// How finely a frame is drawn, along its rows: the mean width of the rise from
// dark to bright at a glyph's edge, in panel pixels; and of the steep steps
// between neighbours, the share inside a pair of pixels (x even, x + 1), none
// where each drawn pixel was doubled to fill the panel.
struct Detail {
    double rise = 0, stepsInsidePairs = 0;
};

Detail MeasureDetail(const Screenshot& shot) {
    long rises = 0, risePixels = 0, steps = 0, stepsInside = 0;
    for (int y = 0; y < shot.height; ++y) {
        auto green = [&](int x) { return static_cast<int>(shot.at(x, y) >> 8 & 255); };
        for (int x = 0; x + 1 < shot.width; ++x) {
            if (std::abs(green(x) - green(x + 1)) >= 40) {
                ++steps;
                stepsInside += x % 2 == 0;
            }
            if (green(x) < 30 && green(x + 1) >= 30) {
                int k = x + 1;
                while (k + 1 < shot.width && green(k + 1) >= green(k) && green(k) < 150) ++k;
                if (green(k) >= 150) {
                    ++rises;
                    risePixels += k - x;
                }
            }
        }
    }
    auto mean = [](long sum, long count) { return count ? static_cast<double>(sum) / count : 0.0; };
    return {mean(risePixels, rises), mean(stepsInside, steps)};
}

class WaylandProgramTest : public ::testing::Test {
protected:
    // False when the test cannot go on (its compositor could not start: the test has failed).
    bool Start(const std::vector<SwayOutput>& outputs, const std::string& extraConfig = "") {
        return StartSwayForTest(sway, outputs, extraConfig);
    }
    std::vector<std::pair<std::string, std::string>> env() const {
        auto environment = sway.clientEnvironment();
        environment.push_back({"KORVEL3D_CONFIG_DIR", config.path()});
        environment.push_back({"XSCREENSAVER_WINDOW", "-"});
        return environment;
    }
    bool Run(ChildProcess& program, const std::vector<std::string>& arguments) {
        return program.start(kProgram, arguments, env());
    }
    // Screenshots the output until it passes the check (15 s at most: the field takes a while to fill).
    bool Shows(const std::string& output, const std::function<bool(const Screenshot&)>& check, Screenshot* shot) {
        return WaitUntil(15, [&] { return sway.screenshot(output, shot) && check(*shot); });
    }
    // Views in sway's window tree with the program's app id.
    size_t ViewsInTree() {
        const std::string tree = sway.message({"-t", "get_tree"});
        size_t views = 0;
        for (size_t at = tree.find("\"app_id\": \"korvel3d\""); at != std::string::npos;
             at = tree.find("\"app_id\": \"korvel3d\"", at + 1))
            ++views;
        return views;
    }

    SwayCompositor sway;
    TempFolder config;
};

TEST_F(WaylandProgramTest, FullScreenOnEveryOutputUntilAKeyOrARealMovement) {
    if (!Start({{640, 360, 1}, {640, 360, 1}})) return;
    enum class Ending { Key, Pointer };
    for (Ending ending : {Ending::Key, Ending::Pointer}) {
        SCOPED_TRACE(ending == Ending::Key ? "a key" : "the pointer");
        // The pointer rests where the saver will find it when it starts.
        VirtualPointer pointer;
        if (ending == Ending::Pointer) {
            ASSERT_TRUE(pointer.open(sway)) << pointer.error();
            pointer.moveTo(300, 200, 1280, 360);
        }
        ChildProcess program;
        ASSERT_TRUE(Run(program, {"--seed", "5"}));
        for (const char* output : {"HEADLESS-1", "HEADLESS-2"}) {
            Screenshot shot;
            EXPECT_TRUE(Shows(
                output,
                [](const Screenshot& s) {
                    const Colours c = Count(s);
                    return c.code > 500 && c.head > 20;
                },
                &shot))
                << output << ": " << Count(shot).code << " code and " << Count(shot).head << " head pixels; "
                << program.errorOutput();
            EXPECT_EQ(shot.width, 640);
        }
        EXPECT_EQ(ViewsInTree(), 2u);
        if (ending == Ending::Key) {
            // wtype's keyboard is new to the seat: its pause lets the focused saver take it first.
            const auto typed = std::chrono::steady_clock::now();
            ASSERT_TRUE(sway.startTyping({"-s", "300", "a"}));
            EXPECT_EQ(program.wait(3), 0) << program.errorOutput();
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - typed).count();
            EXPECT_LT(seconds, 1.3) << "the key (typed 0.3 s in) ended it only after " << seconds << " s";
        } else {
            pointer.moveTo(303, 200, 1280, 360);  // 3 pixels: a desk that shook
            Pause(700);
            EXPECT_TRUE(program.running()) << "a 3-pixel movement ended it";
            pointer.moveTo(312, 200, 1280, 360);
            EXPECT_EQ(program.wait(2), 0) << program.errorOutput();
        }
    }
}

TEST_F(WaylandProgramTest, BackgroundDrawsUnderWindowsOnEveryOutputIgnoresInputAndEndsOnSigterm) {
    // A floating window leaves the wallpaper visible around it.
    if (!Start({{640, 360, 1}, {640, 360, 1}}, "for_window [app_id=\"korvel3d\"] floating enable\n")) return;
    // The wallpaper in red, so that the green window above it tells itself apart.
    ChildProcess wallpaper, window;
    ASSERT_TRUE(Run(wallpaper, {"--background", "--seed", "5", "--code-colour", "#FF0000", "--highlight-colour",
                                "#FF0000", "--lines", "1000"}));
    Screenshot shot;
    ASSERT_TRUE(Shows(
        "HEADLESS-1", [](const Screenshot& s) { return Count(s).red > 500; }, &shot))
        << wallpaper.errorOutput();
    ASSERT_TRUE(Run(window, {"--window", "300x200"}));
    // sway centres the floating window on the first output: 170..470 x 80..280, a title above.
    EXPECT_TRUE(Shows(
        "HEADLESS-1",
        [](const Screenshot& s) {
            const Colours inside = Count(s, 180, 90, 460, 270);
            return inside.code > 100 && inside.red == 0 && Count(s, 0, 0, 160, 360).red > 100;
        },
        &shot))
        << "window: " << Count(shot, 180, 90, 460, 270).code << " green and " << Count(shot, 180, 90, 460, 270).red
        << " red; left of it " << Count(shot, 0, 0, 160, 360).red << " red; " << window.errorOutput();
    EXPECT_TRUE(Shows(
        "HEADLESS-2", [](const Screenshot& s) { return Count(s).red > 500 && Count(s).code == 0; }, &shot))
        << Count(shot).red << " red";
    // The one view in the tree is the window: the wallpaper is no window.
    EXPECT_EQ(ViewsInTree(), 1u);

    // Keys go to the window; a pointer moving and clicking over the wallpaper does nothing to it.
    ASSERT_TRUE(sway.startTyping({"-s", "300", "a", "x"}));
    VirtualPointer pointer;
    ASSERT_TRUE(pointer.open(sway)) << pointer.error();
    pointer.moveTo(700, 50, 1280, 360);
    pointer.moveTo(1000, 300, 1280, 360);
    pointer.click();
    pointer.moveTo(20, 20, 1280, 360);
    pointer.click();
    Pause(1000);
    EXPECT_TRUE(wallpaper.running()) << wallpaper.errorOutput();
    EXPECT_TRUE(window.running()) << window.errorOutput();

    for (ChildProcess* program : {&wallpaper, &window}) {
        program->signal(SIGTERM);
        EXPECT_EQ(program->wait(5), 0) << program->errorOutput();
    }
}

// The same desktop size at scale 1 and at scale 2: at 2 the saver fills a
// buffer of twice the pixels each way, its glyphs take twice the panel pixels
// across and their edges rise from dark to bright within as few panel pixels
// as at scale 1, so on the desktop they are twice as fine. A saver drawn at
// scale 1 and enlarged by the compositor would take twice the panel pixels for
// each edge: smoothed, its rises double; with pixels doubled, as sway does, no
// edge falls inside a pair.
TEST_F(WaylandProgramTest, AnOutputScaleOfTwoDrawsGlyphEdgesTwiceAsFine) {
    if (!Start({{640, 360, 1}, {1280, 720, 2}})) return;
    ChildProcess program;
    // Flat mode: every glyph the same size, so the measures compare like with like.
    ASSERT_TRUE(Run(program, {"--seed", "5", "--mode", "2d"}));
    Screenshot shots[2];
    const char* outputs[2] = {"HEADLESS-1", "HEADLESS-2"};
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(Shows(
            outputs[i], [](const Screenshot& s) { return Count(s).code > 2000; }, &shots[i]))
            << outputs[i] << " " << Count(shots[i]).code << "; " << program.errorOutput();
    // Measured once the columns reach down the whole output. The two shots are not of one
    // moment; under load one may catch the columns at a blurrier phase of their fall, so up
    // to three pairs are taken, a second apart: a saver drawn at the wrong scale blurs them all.
    Detail one, two;
    for (int attempt = 0; attempt < 3; ++attempt) {
        Pause(attempt == 0 ? 3000 : 1000);
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(sway.screenshot(outputs[i], &shots[i]));
        one = MeasureDetail(shots[0]);
        two = MeasureDetail(shots[1]);
        if (two.rise < 1.5 * one.rise && two.stepsInsidePairs > 0.35) break;
    }
    EXPECT_EQ(shots[1].width, 1280);
    EXPECT_EQ(shots[1].height, 720);
    SCOPED_TRACE("rises " + std::to_string(one.rise) + " and " + std::to_string(two.rise) +
                 " pixels, steps inside pairs " + std::to_string(one.stepsInsidePairs) + " and " +
                 std::to_string(two.stepsInsidePairs));
    EXPECT_LT(two.rise, 1.5 * one.rise);
    // About half, as at scale 1: edges fall between any two panel pixels.
    EXPECT_GT(two.stepsInsidePairs, 0.35);
    // The whole buffer is drawn: glyphs in each quarter.
    for (int quarter = 0; quarter < 4; ++quarter) {
        const int x = quarter % 2 * 640, y = quarter / 2 * 360;
        EXPECT_GT(Count(shots[1], x, y, x + 640, y + 360).code, 300) << "quarter " << quarter;
    }
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(5), 0) << program.errorOutput();
}

TEST_F(WaylandProgramTest, PreviewIsASmallWindow) {
    if (!Start({{640, 360, 1}}, "for_window [app_id=\"korvel3d\"] floating enable\n")) return;
    ChildProcess program;
    ASSERT_TRUE(Run(program, {"--preview", "--lines", "1000"}));
    // 400 x 300, centred on the 640 x 360 output: 120..520 x 30..330, its title above.
    Screenshot shot;
    EXPECT_TRUE(Shows(
        "HEADLESS-1", [](const Screenshot& s) { return Count(s, 130, 40, 510, 320).code > 300; }, &shot))
        << program.errorOutput();
    const Colours left = Count(shot, 0, 0, 110, 360), right = Count(shot, 530, 0, 640, 360);
    EXPECT_EQ(left.code + right.code, 0);
    EXPECT_EQ(ViewsInTree(), 1u);
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(5), 0) << program.errorOutput();
}

TEST_F(WaylandProgramTest, MainMonitorOnlyAnimatesTheFirstOutputAlone) {
    if (!Start({{640, 360, 1}, {640, 360, 1}})) return;
    {
        PreferenceStore store(config.path(), "zqKorvel3D");
        bool mainMonitorOnly = false;
        SETTINGS settings;
        ReadPreferences(store, mainMonitorOnly, settings);  // writes the version mark and the defaults
        ASSERT_TRUE(WritePreferences(store, true, settings));
    }
    ChildProcess program;
    ASSERT_TRUE(Run(program, {}));
    Screenshot first, later;
    ASSERT_TRUE(Shows(
        "HEADLESS-1", [](const Screenshot& s) { return Count(s).code > 500; }, &first))
        << program.errorOutput();
    Pause(500);
    ASSERT_TRUE(sway.screenshot("HEADLESS-1", &later));
    EXPECT_NE(first.rgb, later.rgb) << "the main output stands still";
    Screenshot other[2];
    ASSERT_TRUE(sway.screenshot("HEADLESS-2", &other[0]));
    Pause(500);
    ASSERT_TRUE(sway.screenshot("HEADLESS-2", &other[1]));
    EXPECT_EQ(other[0].rgb, other[1].rgb) << "the second output moves";
    EXPECT_EQ(Count(other[1]).code, 0);
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(5), 0) << program.errorOutput();
}

// A compositor with no outputs (all unplugged, or a headless one): the modes
// that draw on every monitor say so once and exit 1, rather than wait for nothing.
TEST_F(WaylandProgramTest, NoOutputsSaysSoOnceAndExitsOne) {
    if (!Start({})) return;
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"--background"}}) {
        SCOPED_TRACE(arguments.empty() ? "full screen" : arguments[0]);
        ChildProcess program;
        ASSERT_TRUE(Run(program, arguments));
        EXPECT_EQ(program.wait(10), 1);
        const std::vector<std::string> lines = Lines(program.errorOutput());
        ASSERT_EQ(lines.size(), 1u) << program.errorOutput();
        EXPECT_NE(lines[0].find("no monitors"), std::string::npos) << lines[0];
    }
}

// A headless weston (no layer shell, no seat) with its socket in the runtime folder:
// the environment of its clients, or nothing when it cannot run here.
std::optional<std::vector<std::pair<std::string, std::string>>> StartWeston(ChildProcess& weston,
                                                                            const TempFolder& runtime) {
    chmod(runtime.path().c_str(), 0700);
    const std::vector<std::pair<std::string, std::string>> environment = {{"XDG_RUNTIME_DIR", runtime.path()},
                                                                          {"WAYLAND_DISPLAY", "wayland-weston"},
                                                                          {"DISPLAY", "-"},
                                                                          {"WAYLAND_SOCKET", "-"},
                                                                          {"XSCREENSAVER_WINDOW", "-"}};
    if (!weston.start("/usr/bin/weston",
                      {"--backend=headless-backend.so", "--socket=wayland-weston", "--idle-time=0", "--no-config"},
                      environment) ||
        !WaitUntil(10, [&] { return access((runtime / "wayland-weston").c_str(), F_OK) == 0; }))
        return std::nullopt;
    return environment;
}

// weston has no layer shell (GNOME's Mutter neither): --background says so
// once, points to the full-screen saver, and exits 1.
TEST(WaylandWithoutLayerShellTest, BackgroundSaysSoOnceAndExitsOne) {
    const bool installed = access("/usr/bin/weston", X_OK) == 0;
    REQUIRE_ENVIRONMENT(installed, "weston is not installed (make test installs it)");
    TempFolder runtime;
    ChildProcess weston;
    const auto environment = StartWeston(weston, runtime);
    REQUIRE_ENVIRONMENT(environment, "weston cannot run here: " + weston.errorOutput());
    TempFolder config;
    auto withConfig = *environment;
    withConfig.push_back({"KORVEL3D_CONFIG_DIR", config.path()});
    ChildProcess program;
    ASSERT_TRUE(program.start(kProgram, {"--background"}, withConfig));
    EXPECT_EQ(program.wait(10), 1);
    const std::vector<std::string> lines = Lines(program.errorOutput());
    ASSERT_EQ(lines.size(), 1u) << program.errorOutput();
    EXPECT_NE(lines[0].find("no layer shell"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("without --background"), std::string::npos) << lines[0];
    weston.signal(SIGTERM);
    weston.wait(5);
}

// headless weston has no seat (no keyboard, no pointer): nothing could end the
// full-screen saver, which says so once and exits 1; a window, which the
// compositor can close, still runs.
TEST(WaylandWithoutSeatTest, FullScreenRefusesOnceWithStatusOneAndAWindowStillRuns) {
    const bool installed = access("/usr/bin/weston", X_OK) == 0;
    REQUIRE_ENVIRONMENT(installed, "weston is not installed (make test installs it)");
    TempFolder runtime, config;
    ChildProcess weston;
    auto environment = StartWeston(weston, runtime);
    REQUIRE_ENVIRONMENT(environment, "weston cannot run here: " + weston.errorOutput());
    environment->push_back({"KORVEL3D_CONFIG_DIR", config.path()});
    ChildProcess fullScreen, window;
    ASSERT_TRUE(fullScreen.start(kProgram, {}, *environment));
    EXPECT_EQ(fullScreen.wait(10), 1);
    const std::vector<std::string> lines = Lines(fullScreen.errorOutput());
    ASSERT_EQ(lines.size(), 1u) << fullScreen.errorOutput();
    EXPECT_NE(lines[0].find("no seat"), std::string::npos) << lines[0];
    ASSERT_TRUE(window.start(kProgram, {"--window", "320x240"}, *environment));
    Pause(2000);
    EXPECT_TRUE(window.running()) << window.errorOutput();
    window.signal(SIGTERM);
    EXPECT_EQ(window.wait(5), 0) << window.errorOutput();
    weston.signal(SIGTERM);
    weston.wait(5);
}

// Outputs that come and go while the saver runs, full screen and as the wallpaper.
class WaylandOutputHotplugTest : public WaylandProgramTest {
protected:
    // The output shows the saver's glyphs (within Shows's time).
    bool ShowsGlyphs(const std::string& output) {
        Screenshot shot;
        return Shows(
            output, [](const Screenshot& s) { return Count(s).code > 500; }, &shot);
    }
};

// An output plugged in gets the saver, drawn at its own scale; one disabled takes only
// its own window and the first output goes on drawing. Full screen with an output
// created anew: sway takes a second or two to show such an output at all, so the
// time is taken from its window tree (the saver's window on it). The wallpaper, which
// has no place in the tree, with the output enabled again: its glyphs, from the moment
// it was enabled.
TEST_F(WaylandOutputHotplugTest, AnOutputAddedGetsTheSaverAtItsScaleAndOneDisabledLeavesTheOthers) {
    if (!Start({{640, 360, 1}}, "output HEADLESS-2 resolution 1280x720 position 640 0 scale 2\n")) return;
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"--background"}}) {
        const bool fullScreen = arguments.empty();
        SCOPED_TRACE(fullScreen ? "full screen" : arguments[0]);
        ChildProcess program;
        ASSERT_TRUE(Run(program, arguments));
        ASSERT_TRUE(ShowsGlyphs("HEADLESS-1")) << program.errorOutput();

        Screenshot shot;
        const std::vector<std::string> plug = fullScreen ? std::vector<std::string>{"create_output"}
                                                         : std::vector<std::string>{"output", "HEADLESS-2", "enable"};
        ASSERT_FALSE(sway.message(plug).empty()) << sway.log();
        const auto plugged = std::chrono::steady_clock::now();
        if (fullScreen) {
            EXPECT_TRUE(WaitUntil(1, [&] { return ViewsInTree() == 2; })) << "no window on the new output within 1 s";
        }
        EXPECT_TRUE(WaitUntil(10, [&] { return sway.screenshot("HEADLESS-2", &shot) && Count(shot).code > 200; }))
            << Count(shot).code << " code pixels; " << program.errorOutput();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - plugged).count();
        if (!fullScreen) {
            EXPECT_LT(seconds, 2.0) << "glyphs on the output enabled again after " << seconds << " s";
        }
        // Drawn at scale 2: edges fall inside pairs of panel pixels, which a buffer
        // drawn at scale 1 and doubled by the compositor never has.
        EXPECT_GT(MeasureDetail(shot).stepsInsidePairs, 0.3);

        ASSERT_FALSE(sway.message({"output", "HEADLESS-2", "disable"}).empty()) << sway.log();
        Pause(500);
        ASSERT_TRUE(program.running()) << program.errorOutput();
        Screenshot before, after;
        ASSERT_TRUE(sway.screenshot("HEADLESS-1", &before));
        EXPECT_TRUE(WaitUntil(5, [&] { return sway.screenshot("HEADLESS-1", &after) && after.rgb != before.rgb; }))
            << "the first output stopped drawing";
        program.signal(SIGTERM);
        EXPECT_EQ(program.wait(5), 0) << program.errorOutput();
    }
}

// Every output unplugged is no reason to end: the saver waits, and draws again on
// the output that comes back.
TEST_F(WaylandOutputHotplugTest, WithEveryOutputGoneItWaitsForOneToComeBack) {
    if (!Start({{640, 360, 1}})) return;
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"--background"}}) {
        SCOPED_TRACE(arguments.empty() ? "full screen" : arguments[0]);
        ChildProcess program;
        ASSERT_TRUE(Run(program, arguments));
        ASSERT_TRUE(ShowsGlyphs("HEADLESS-1")) << program.errorOutput();
        ASSERT_FALSE(sway.message({"output", "HEADLESS-1", "disable"}).empty()) << sway.log();
        Pause(1000);
        ASSERT_TRUE(program.running()) << program.errorOutput();
        ASSERT_FALSE(sway.message({"output", "HEADLESS-1", "enable"}).empty()) << sway.log();
        EXPECT_TRUE(ShowsGlyphs("HEADLESS-1")) << program.errorOutput();
        program.signal(SIGTERM);
        EXPECT_EQ(program.wait(5), 0) << program.errorOutput();
    }
}

// The compositor going away (killed, crashed, the session ending) ends the wallpaper
// and the full-screen saver with one line and status 1, every time: it is no output
// being unplugged, after which the saver would go on.
TEST(WaylandLostCompositorTest, EndsWithOneLineAndStatusOneRunAfterRun) {
    TempFolder config;
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"--background"}}) {
        for (int run = 0; run < 5; ++run) {
            SCOPED_TRACE((arguments.empty() ? "full screen" : arguments[0]) + ", run " + std::to_string(run));
            SwayCompositor sway;
            if (!StartSwayForTest(sway, {{640, 360, 1}, {640, 360, 1}})) return;
            auto environment = sway.clientEnvironment();
            environment.push_back({"KORVEL3D_CONFIG_DIR", config.path()});
            ChildProcess program;
            ASSERT_TRUE(program.start(kProgram, arguments, environment));
            Screenshot shot;
            ASSERT_TRUE(WaitUntil(10, [&] { return sway.screenshot("HEADLESS-2", &shot) && Count(shot).code > 100; }))
                << program.errorOutput();
            sway.stop();
            EXPECT_EQ(program.wait(10), 1) << program.errorOutput();
            const std::vector<std::string> lines = Lines(program.errorOutput());
            ASSERT_EQ(lines.size(), 1u) << program.errorOutput();
            EXPECT_NE(lines[0].find("lost the connection to the Wayland compositor wayland-"), std::string::npos)
                << lines[0];
        }
    }
}

}  // namespace
