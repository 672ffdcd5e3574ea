// The korvel3d program and the key file a user has: what each host mode reads, what it
// refuses and what it leaves alone, run as a user or XScreenSaver runs it.
// gtest before Xlib: Xlib's macros (None, Bool) break gtest's headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/program_on_xvfb.h"
#include "tests/support/png_frames.h"
#include "tests/support/staged_install.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_window_pixels.h"
#include "tests/support/environment.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb_server.h"

namespace {

const std::string kProgram = KORVEL_BUILD_DIR "/app/korvel3d";

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

struct ProgramRun {
    int status;
    std::string errors;
};

// Headless: no display at all. A frame a second; frame 6 is six seconds in, when the field has filled in.
ProgramRun Render(const std::string& config, const std::string& out, std::vector<std::string> extra = {},
                  const std::string& program = kProgram) {
    std::vector<std::string> arguments = {"--render", out,     "--frames", "6",      "--size",
                                          "160x120",  "--fps", "1",        "--seed", "5"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    ChildProcess child;
    if (!child.start(program, arguments,
                     {{"DISPLAY", "-"}, {"KORVEL3D_CONFIG_DIR", config}, {"XSCREENSAVER_WINDOW", "-"}}))
        return {-3, ""};
    const int status = child.wait(30);
    return {status, child.errorOutput()};
}

TEST(StoredPreferencesRenderTest, RenderReadsTheKeyFileAndNeverWritesIntoTheConfigFolder) {
    const std::string versionless = "[Integers]\nGlyphSize=31\nLineDensity=1234\n";
    const struct {
        const char* what;
        const char* file;  // null: no key file at all
        size_t lines;      // on stderr before the progress lines
    } cases[] = {
        {"no key file: none is made", nullptr, 0},
        // Absent keys read as their defaults: this one draws lines in the default colours.
        {"only the mark and a glyph size", "[Strings]\nversion=1.0\n[Integers]\nGlyphSize=40\n", 0},
        // Without the mark the defaults are used; the file is neither kept aside nor reset by a render.
        {"no mark", versionless.c_str(), 0},
        {"unparsable", "[[[ not a key file\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder config, out;
        if (c.file) WriteWholeFile(config / "zqKorvel3D", c.file);
        const std::vector<std::string> before = Entries(config.path());
        const ProgramRun run = Render(config.path(), out / "frames");
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_GT(LitShare(out / "frames/frame-00006.png"), 0.02) << "a blank frame";
        EXPECT_EQ(Entries(config.path()), before);
        if (c.file) {
            EXPECT_EQ(ReadWholeFile(config / "zqKorvel3D"), c.file);
        }
        size_t said = 0;
        for (const std::string& line : Lines(run.errors)) said += line.find("preferences") != std::string::npos;
        EXPECT_EQ(said, c.lines) << run.errors;
    }
}

TEST(StoredPreferencesRenderTest, WhatIsNoSmallFileIsLeftAloneAndTheRunGoesOn) {
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"named pipe", [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }},
        {"link to /dev/zero", [](const std::string& at) { ASSERT_EQ(symlink("/dev/zero", at.c_str()), 0); }},
        {"folder", [](const std::string& at) { ASSERT_EQ(mkdir(at.c_str(), 0700), 0); }},
        {"10 MB file", [](const std::string& at) { WriteWholeFile(at, std::string(10 << 20, '#')); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder config, out;
        const std::string file = config / "zqKorvel3D";
        c.make(file);
        struct stat before {};
        ASSERT_EQ(lstat(file.c_str(), &before), 0);
        // A FIFO once blocked open() for good; the wait's limit only catches that.
        const ProgramRun run = Render(config.path(), out / "frames", {"--frames", "2"});
        ASSERT_EQ(run.status, 0) << run.errors;
        const std::vector<std::string> lines = Lines(run.errors);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines[0].find(file), std::string::npos) << run.errors;
        for (size_t i = 1; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].find("preferences"), std::string::npos) << "said once:\n" << run.errors;
        struct stat after {};
        ASSERT_EQ(lstat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(Entries(config.path()), std::vector<std::string>{"zqKorvel3D"});
    }
}

TEST(StoredPreferencesRenderTest, AHeldLockDelaysTheStartBrieflyAndIsNamed) {
    TempFolder config, out;
    WriteWholeFile(config / "zqKorvel3D", "[Strings]\nversion=1.0\n[Integers]\nGlyphSize=40\n");
    const int lock = open((config / "zqKorvel3D.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);  // a writer that hangs while saving
    const ProgramRun run = Render(config.path(), out / "frames", {"--frames", "2"});
    close(lock);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> lines = Lines(run.errors);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find(config / "zqKorvel3D.lock"), std::string::npos) << run.errors;
}

TEST(StoredPreferencesRenderTest, TheSlowestFrameRateAcceptedStillDrawsEveryFrame) {
    TempFolder config, out;
    const ProgramRun run = Render(config.path(), out / "frames", {"--fps", "0.1", "--frames", "2"});
    ASSERT_EQ(run.status, 0) << run.errors;
    // Two frames of 10 s each: neither is skipped as a pause.
    EXPECT_GT(LitShare(out / "frames/frame-00001.png"), 0.01);
    EXPECT_GT(LitShare(out / "frames/frame-00002.png"), 0.01);
}

TEST(StoredPreferencesRenderTest, WithoutTheResourceArchiveRenderSaysWhereItLookedAndExitsOne) {
    // A copy of the program in a folder of its own: neither its folder nor ../share has the archive.
    TempFolder place, config, out;
    const std::string program = place / "korvel3d";
    std::filesystem::copy_file(kProgram, program);
    const ProgramRun run = Render(config.path(), out / "frames", {}, program);
    EXPECT_EQ(run.status, 1) << run.errors;
    const std::vector<std::string> lines = Lines(run.errors);
    ASSERT_EQ(lines.size(), 1u) << run.errors;
    EXPECT_NE(lines[0].find("quimble.drovanets"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(place / "quimble.drovanets"), std::string::npos) << lines[0];
    EXPECT_FALSE(std::filesystem::exists(out / "frames")) << "no frames without the glyphs";
}

// Pixels of a window by colour: pure red or blue background, black background, green glyphs.
struct Shares {
    int red = 0, blue = 0, black = 0, green = 0, total = 0;
};
Shares CountShares(Display* dpy, Window window) {
    Shares shares;
    XImage* image = static_cast<XImage*>(ReadWindowImage(dpy, window));
    if (!image) return shares;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
            shares.red += r > 200 && g < 60 && b < 60;
            shares.blue += b > 200 && r < 60 && g < 60;
            shares.black += r < 20 && g < 20 && b < 20;
            shares.green += g > 60 && g > r + 30;
            ++shares.total;
        }
    XDestroyImage(image);
    return shares;
}

enum class Background { Black, Red, Blue };

class StoredPreferencesOnDisplayTest : public ProgramOnXvfbTest {
protected:
    StoredPreferencesOnDisplayTest() : ProgramOnXvfbTest(640, 480) {}
    void SetUp() override {
        ProgramOnXvfbTest::SetUp();
        if (HasFatalFailure()) return;
        WriteWholeFile(config / "zqKorvel3D", kRedBackground);
        // The window XScreenSaver or mate-screensaver makes and hands to the hack.
        window = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 320, 240, 0, 0, 0);
        XMapWindow(dpy, window);
        XSync(dpy, False);
    }
    std::string IdOf(Window id) const {
        char text[32];
        std::snprintf(text, sizeof text, "0x%lx", id);
        return text;
    }
    // The program's environment with XScreenSaver's variable naming the window.
    Environment envWithWindow() const {
        Environment environment = env();
        for (auto& [name, value] : environment)
            if (name == "XSCREENSAVER_WINDOW") value = IdOf(window);
        return environment;
    }
    // Runs the program until it draws glyphs (in its own window when it makes one), checks the
    // background it draws them on, and ends it as a daemon does. Its standard error is returned.
    std::string expectBackground(const std::string& program, const std::vector<std::string>& arguments,
                                 const Environment& environment, Background expected, bool ownWindow = false) {
        ChildProcess child;
        EXPECT_TRUE(child.start(program, arguments, environment));
        Window drawn = window;
        if (ownWindow && !WaitUntil(10, [&] { return (drawn = FindWindowNamed(dpy, "Korvel 3D")) != 0; })) {
            ADD_FAILURE() << "no window of its own\n" << child.errorOutput();
            return child.errorOutput();
        }
        Shares shares;
        EXPECT_TRUE(WaitUntil(15, [&] {
            shares = CountShares(dpy, drawn);
            return shares.green > 200;
        })) << child.errorOutput();
        const int* share = expected == Background::Red    ? &shares.red
                           : expected == Background::Blue ? &shares.blue
                                                          : &shares.black;
        EXPECT_GT(*share, shares.total / 2) << shares.red << " red, " << shares.blue << " blue, " << shares.black
                                            << " black of " << shares.total;
        child.signal(SIGTERM);
        EXPECT_EQ(child.wait(5), 0) << child.errorOutput();
        XClearWindow(dpy, window);
        XSync(dpy, False);
        return child.errorOutput();
    }

    static constexpr char kRedBackground[] = "[Strings]\nversion=1.0\n[Floats]\nBGColR=1\nBGColG=0\nBGColB=0\n";
    Window window = 0;
};

// XScreenSaver leaves out an option whose value is its settings file's default, so under it
// the key file must not fill the gap: the hack draws the default background, not the stored
// one. With --stored-settings (mate-screensaver's theme) it starts from the key file, which
// it only reads, and the options given still win.
TEST_F(StoredPreferencesOnDisplayTest, TheHackReadsTheKeyFileOnlyWhenAskedAndNeverWritesIt) {
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        Environment env;
        Background background;
        bool ownWindow;
    } cases[] = {
        {"--window-id", {"--window-id", IdOf(window)}, env(), Background::Black, false},
        {"-root with XSCREENSAVER_WINDOW", {"-root"}, envWithWindow(), Background::Black, false},
        {"-root --stored-settings", {"-root", "--stored-settings"}, envWithWindow(), Background::Red, false},
        {"--stored-settings under a colour option",
         {"--window-id", IdOf(window), "--stored-settings", "--background-colour", "#00f"},
         env(),
         Background::Blue,
         false},
        // The same file in a standalone mode: it is the source there.
        {"--window", {"--window", "320x240"}, env(), Background::Red, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectBackground(kProgram, c.arguments, c.env, c.background, c.ownWindow);
        EXPECT_EQ(ReadWholeFile(config / "zqKorvel3D"), kRedBackground);
        // Read only: no lock, no copy kept aside, nothing made beside the file.
        if (!c.ownWindow) {
            EXPECT_EQ(Entries(config.path()), std::vector<std::string>{"zqKorvel3D"});
        }
    }
}

// A hack that exits leaves a blank screen: a value it cannot use gives that preference's
// default, in one line, and it draws.
TEST_F(StoredPreferencesOnDisplayTest, TheHackDrawsWithTheDefaultForAColourItCannotUse) {
    for (const char* colour : {"reed", "#12345"}) {
        SCOPED_TRACE(colour);
        const std::string errors = expectBackground(
            kProgram, {"-root", "--stored-settings", "--background-colour", colour}, envWithWindow(), Background::Black);
        // Said once, in one line (a software renderer may add a line of its own).
        std::vector<std::string> lines;
        for (const std::string& line : Lines(errors))
            if (line.find("colour") != std::string::npos) lines.push_back(line);
        ASSERT_EQ(lines.size(), 1u) << errors;
        EXPECT_NE(lines[0].find(std::string("--background-colour takes a colour")), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(std::string("'") + colour + "'"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("default"), std::string::npos) << lines[0];
    }
}

// The command the installed theme file gives mate-screensaver and xfce4-screensaver, and the
// one the README's programs line gives XScreenSaver, as those daemons run them: through the
// PATH of a packaged install, in the window named by XSCREENSAVER_WINDOW.
class ScreenSaverCommandsTest : public StoredPreferencesOnDisplayTest {};

TEST_F(ScreenSaverCommandsTest, TheThemeDrawsTheStoredSettingsAndTheProgramsLineItsOwnDefaults) {
    TempFolder stage;
    const StagedInstall install = InstallInto(stage / "stage", "/usr");
    ASSERT_EQ(install.status, 0) << install.output;
    const std::string theme = ReadWholeFile(install.root + "/share/applications/screensavers/korvel3d.desktop");
    const size_t exec = theme.find("\nExec=");
    ASSERT_NE(exec, std::string::npos) << theme;
    const std::string themeCommand = theme.substr(exec + 6, theme.find('\n', exec + 1) - exec - 6);
    // GL: "Korvel 3D" korvel3d -root \n\ : the command between the name and the line's end.
    std::string programsCommand = ReadmeProgramsLine();
    const size_t name = programsCommand.find("\" ");
    ASSERT_NE(name, std::string::npos) << programsCommand;
    programsCommand = programsCommand.substr(name + 2, programsCommand.rfind("\\n") - name - 2);
    while (!programsCommand.empty() && programsCommand.back() == ' ') programsCommand.pop_back();

    Environment environment = envWithWindow();
    environment.push_back({"PATH", install.root + "/bin:/usr/bin:/bin"});
    const struct {
        std::string command;
        Background background;
    } cases[] = {{themeCommand, Background::Red}, {programsCommand, Background::Black}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        expectBackground("/bin/sh", {"-c", "exec " + c.command}, environment, c.background);
        EXPECT_EQ(ReadWholeFile(config / "zqKorvel3D"), kRedBackground);
        EXPECT_EQ(Entries(config.path()), std::vector<std::string>{"zqKorvel3D"});
    }
}

TEST_F(StoredPreferencesOnDisplayTest, WithoutTheResourceArchiveAWindowSaysSoOnceAndRuns) {
    TempFolder place;
    const std::string program = place / "korvel3d";
    std::filesystem::copy_file(kProgram, program);
    ChildProcess child;
    ASSERT_TRUE(child.start(program, {"--window", "320x240"}, env()));
    // It keeps drawing frames (blocks for glyphs) until it is ended.
    ASSERT_TRUE(WaitUntil(15, [&] { return child.errorOutput().find("quimble.drovanets") != std::string::npos; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(child.running());
    child.signal(SIGTERM);
    EXPECT_EQ(child.wait(5), 0) << child.errorOutput();
    std::vector<std::string> said;
    for (const std::string& line : Lines(child.errorOutput()))
        if (line.find("quimble.drovanets") != std::string::npos) said.push_back(line);
    ASSERT_EQ(said.size(), 1u) << child.errorOutput();
    EXPECT_NE(said[0].find(place / "quimble.drovanets"), std::string::npos) << said[0];
}

TEST_F(StoredPreferencesOnDisplayTest, AnInputOnlyWindowIsRefusedWithOneLine) {
    XSetWindowAttributes attributes{};
    const Window window =
        XCreateWindow(dpy, DefaultRootWindow(dpy), 0, 0, 320, 240, 0, 0, InputOnly, CopyFromParent, 0, &attributes);
    XMapWindow(dpy, window);
    XSync(dpy, False);
    ChildProcess program;
    ASSERT_TRUE(program.start(kProgram, {"--window-id", IdOf(window)}, env()));
    EXPECT_EQ(program.wait(10), 1);
    const std::vector<std::string> lines = Lines(program.errorOutput());
    ASSERT_EQ(lines.size(), 1u) << program.errorOutput();
    EXPECT_NE(lines[0].find(IdOf(window)), std::string::npos) << lines[0];
}

}  // namespace
