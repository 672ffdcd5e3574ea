// The korvel3d program in its host modes, run as a user or XScreenSaver runs
// it, on private X servers.
// gtest before Xlib: Xlib's macros (None, Bool) break gtest's headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <unistd.h>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/preview_pane.h"
#include "tests/support/child_process.h"
#include "tests/support/program_on_xvfb.h"
#include "tests/support/wait_until.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_window_pixels.h"
#include "tests/support/xvfb_server.h"

namespace {

const std::string kProgram = KORVEL_BUILD_DIR "/app/korvel3d";

class HostOnDisplayTest : public ProgramOnXvfbTest {
protected:
    HostOnDisplayTest() : ProgramOnXvfbTest(800, 600) {}
    // Waits until the window shows glyphs in the code colour over the background.
    WindowColours WaitForCode(unsigned long window) {
        WindowColours colours;
        WaitUntil(15, [&] { return CountWindowColours(dpy, window, &colours) && colours.code > 200; });
        return colours;
    }
};

void SendToWindow(Display* dpy, Window window, XEvent event) {
    XSendEvent(dpy, window, False, NoEventMask, &event);
    XFlush(dpy);
}

XEvent KeyPressOf(Display* dpy, Window window, KeySym symbol) {
    XEvent event{};
    event.xkey.type = KeyPress;
    event.xkey.display = dpy;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(dpy);
    event.xkey.keycode = XKeysymToKeycode(dpy, symbol);
    event.xkey.same_screen = True;
    return event;
}

XEvent CloseRequestOf(Display* dpy, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    return event;
}

TEST_F(HostOnDisplayTest, WindowModeDrawsFramesUntilEscapeQOrClose) {
    struct Case {
        const char* what;
        std::function<XEvent(Display*, Window)> event;
    };
    const Case cases[] = {
        {"Escape", [](Display* d, Window w) { return KeyPressOf(d, w, XK_Escape); }},
        {"q", [](Display* d, Window w) { return KeyPressOf(d, w, XK_q); }},
        {"close", [](Display* d, Window w) { return CloseRequestOf(d, w); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChildProcess program;
        ASSERT_TRUE(program.start(kProgram, {"--window", "320x240"}, env()));
        unsigned long window = 0;
        ASSERT_TRUE(WaitUntil(10, [&] { return (window = FindWindowNamed(dpy, "Korvel 3D")) != 0; }))
            << program.errorOutput();
        const WindowColours colours = WaitForCode(window);
        EXPECT_EQ(colours.total, 320 * 240);
        EXPECT_GT(colours.code, 200);
        // The field is sparse: most of the window is the background.
        EXPECT_GT(colours.background, colours.total / 2);
        // A key other than Escape or q leaves it running.
        SendToWindow(dpy, window, KeyPressOf(dpy, window, XK_a));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(program.running());
        SendToWindow(dpy, window, c.event(dpy, window));
        EXPECT_EQ(program.wait(5), 0) << program.errorOutput();
        XSync(dpy, False);
    }
}

class ForeignWindowTest : public HostOnDisplayTest {
protected:
    void SetUp() override {
        HostOnDisplayTest::SetUp();
        if (HasFatalFailure()) return;
        // The window another client (XScreenSaver) made and hands to the hack.
        window = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 50, 40, 400, 300, 0, 0, 0);
        XMapWindow(dpy, window);
        XSync(dpy, False);
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", window);
        idText = id;
    }
    Window window = 0;
    std::string idText;
};

TEST_F(ForeignWindowTest, HackModeDrawsIntoTheGivenWindowAndExitsZeroOnSigterm) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        bool viaEnvironment;
    };
    const Case cases[] = {
        {"--window-id", {"--window-id", ""}, false},
        {"-window-id", {"-window-id", ""}, false},
        {"XSCREENSAVER_WINDOW with -root", {"-root"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments = c.arguments;
        if (arguments.size() == 2) arguments[1] = idText;
        auto environment = env();
        if (c.viaEnvironment) environment.back() = {"XSCREENSAVER_WINDOW", idText};
        ChildProcess program;
        ASSERT_TRUE(program.start(kProgram, arguments, environment));
        const WindowColours colours = WaitForCode(window);
        EXPECT_GT(colours.code, 200) << program.errorOutput();
        EXPECT_GT(colours.background, colours.total / 2);
        // No window of its own.
        EXPECT_EQ(FindWindowNamed(dpy, "Korvel 3D"), 0u);
        program.signal(SIGTERM);
        EXPECT_EQ(program.wait(5), 0) << program.errorOutput();
        // Clear the window for the next case.
        XClearWindow(dpy, window);
        XSync(dpy, False);
    }
}

// XScreenSaver's "Show frame rate" (-fps): white text in the window's bottom-left corner and
// nowhere else (the glyphs drawn black), its "--" replaced by measured figures within seconds.
TEST_F(ForeignWindowTest, HackModeWithFpsDrawsTheFrameRateInTheCorner) {
    auto environment = env();
    environment.back() = {"XSCREENSAVER_WINDOW", idText};
    ChildProcess program;
    ASSERT_TRUE(program.start(kProgram, {"-root", "-fps", "--code-colour", "000000", "--highlight-colour", "000000"},
                              environment));
    // The white pixels' count and whether all of them lie in the corner: 120 x 40 at the bottom left.
    auto white = [&](int* count, bool* inCorner) {
        XImage* image = static_cast<XImage*>(ReadWindowImage(dpy, window));
        if (!image) return false;
        *count = 0;
        *inCorner = true;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                if ((XGetPixel(image, x, y) & 0xFFFFFF) == 0xFFFFFF) {
                    ++*count;
                    *inCorner &= x < 120 && y >= image->height - 40;
                }
        XDestroyImage(image);
        return true;
    };
    int first = 0, later = 0;
    bool inCorner = false;
    ASSERT_TRUE(WaitUntil(15, [&] { return white(&first, &inCorner) && first > 0; })) << program.errorOutput();
    EXPECT_TRUE(inCorner);
    EXPECT_TRUE(WaitUntil(10, [&] { return white(&later, &inCorner) && later > first + 20; }))
        << "the figures were not measured: " << first << " white pixels, then " << later;
    EXPECT_TRUE(inCorner);
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(5), 0) << program.errorOutput();
}

TEST_F(ForeignWindowTest, HackModeFollowsTheWindowAndEndsCleanlyWhenItIsDestroyed) {
    ChildProcess program;
    ASSERT_TRUE(program.start(kProgram, {"--window-id", idText}, env()));
    ASSERT_GT(WaitForCode(window).code, 200) << program.errorOutput();
    // A larger window is drawn whole: glyphs reach its new lower right part.
    XResizeWindow(dpy, window, 640, 480);
    XSync(dpy, False);
    bool reachesNewArea = WaitUntil(15, [&] {
        XImage* image = static_cast<XImage*>(ReadWindowImage(dpy, window, 400, 300, 240, 180));
        if (!image) return false;
        int green = 0;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x) green += ((XGetPixel(image, x, y) >> 8) & 0xFF) >= 60;
        XDestroyImage(image);
        return green > 50;
    });
    EXPECT_TRUE(reachesNewArea);
    // The owner destroys the window mid-draw: the hack leaves quietly, status 0.
    XDestroyWindow(dpy, window);
    XSync(dpy, False);
    EXPECT_EQ(program.wait(5), 0) << program.errorOutput();
}

// PNG files of a folder, sorted by name.
std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') names.push_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Decodes the PNG whole; false when libpng refuses it.
bool DecodePNG(const std::string& path, png_uint_32* width, png_uint_32* height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    const bool ok = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    *width = image.width;
    *height = image.height;
    return ok;
}

class RenderTest : public ::testing::Test {
protected:
    // Headless: no display at all.
    int Render(const std::string& folder, const std::string& seed, std::string* errors = nullptr) {
        ChildProcess program;
        // 12 frames a second: 24 frames reach two seconds in, when the field shows.
        if (!program.start(kProgram,
                           {"--render", folder, "--frames", "24", "--size", "160x120", "--fps", "12", "--seed", seed},
                           {{"DISPLAY", "-"}, {"KORVEL3D_CONFIG_DIR", config.path()}}))
            return -3;
        const int status = program.wait(60);
        if (errors) *errors = program.errorOutput();
        return status;
    }
    TempFolder out;
    TempFolder config;
};

TEST_F(RenderTest, WritesNValidFramesTheSameForTheSameSeed) {
    std::string errors;
    ASSERT_EQ(Render(out / "a", "42", &errors), 0) << errors;
    ASSERT_EQ(Render(out / "b", "42"), 0);
    ASSERT_EQ(Render(out / "c", "43"), 0);
    const std::vector<std::string> names = Files(out / "a");
    ASSERT_EQ(names.size(), 24u);
    EXPECT_EQ(names.front(), "frame-00001.png");
    EXPECT_EQ(names.back(), "frame-00024.png");
    for (const std::string& name : names) {
        png_uint_32 width = 0, height = 0;
        EXPECT_TRUE(DecodePNG(out / "a/" + name, &width, &height)) << name;
        EXPECT_EQ(width, 160u);
        EXPECT_EQ(height, 120u);
    }
    // The last frames show the field (not an empty background) ...
    const std::string last = ReadWholeFile(out / "a/frame-00024.png");
    EXPECT_NE(last, ReadWholeFile(out / "a/frame-00001.png"));
    // ... the same for the same seed, byte for byte, and another for another seed.
    for (const std::string& name : names)
        EXPECT_EQ(ReadWholeFile(out / "a/" + name), ReadWholeFile(out / "b/" + name)) << name;
    EXPECT_NE(last, ReadWholeFile(out / "c/frame-00024.png"));
    // One progress line every tenth of the way when stderr is not a terminal, and a last line saying where.
    const std::vector<std::string> lines = Lines(errors);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("wrote 24 frames of 160x120 to " + (out / "a")), std::string::npos) << errors;
}

// How much a run logs: the progress and the summary by default, the data file chosen too
// with --verbose or KORVEL3D_LOG=debug, nothing but problems at warning.
TEST_F(RenderTest, LogsWhatTheThresholdAsksFor) {
    struct Case {
        const char* verbose;  // "" or "--verbose"
        const char* level;    // KORVEL3D_LOG, "-" for unset
        bool progress, dataFile;
    };
    const Case cases[] = {
        {"", "-", true, false},        {"--verbose", "-", true, true},
        {"", "debug", true, true},     {"--verbose", "error", true, true},  // the option wins over the environment
        {"", "warning", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.verbose) + " KORVEL3D_LOG=" + c.level);
        std::vector<std::string> arguments = {"--render", out.path(), "--frames", "2", "--size", "32x24"};
        if (*c.verbose) arguments.push_back(c.verbose);
        ChildProcess program;
        ASSERT_TRUE(
            program.start(kProgram, arguments,
                          {{"DISPLAY", "-"}, {"KORVEL3D_CONFIG_DIR", config.path()}, {"KORVEL3D_LOG", c.level}}));
        ASSERT_EQ(program.wait(60), 0);
        const std::string errors = program.errorOutput();
        EXPECT_EQ(errors.find("korvel3d: wrote 2 frames") != std::string::npos, c.progress) << errors;
        EXPECT_EQ(errors.find("korvel3d: using the data file ") != std::string::npos, c.dataFile) << errors;
        if (!c.progress) {
            EXPECT_EQ(errors, "");
        }
    }  // One frame is counted as one.
    ChildProcess one;
    ASSERT_TRUE(one.start(kProgram, {"--render", out.path(), "--frames", "1", "--size", "32x24"},
                          {{"DISPLAY", "-"}, {"KORVEL3D_CONFIG_DIR", config.path()}, {"KORVEL3D_LOG", "-"}}));
    ASSERT_EQ(one.wait(60), 0);
    EXPECT_NE(one.errorOutput().find("korvel3d: wrote 1 frame of 32x24 to " + out.path() + " (frame-00001.png)\n"),
              std::string::npos)
        << one.errorOutput();
}

// The options are sound but the saver cannot run: no display, or a window that is not there.
TEST_F(HostOnDisplayTest, ASaverThatCannotRunExitsOneWithOneLine) {
    struct Case {
        std::vector<std::string> arguments;
        bool display;
        const char* says;
    };
    const Case cases[] = {
        {{"--window", "320x240"}, false, "display"},
        {{}, false, "display"},
        {{"--window-id", "0x1234"}, false, "DISPLAY"},  // XScreenSaver's windows are X11's alone
        {{"--window-id", "0x7fffff0"}, true, "no window 0x7fffff0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments[0]);
        auto environment = env();
        if (!c.display) environment[0] = {"DISPLAY", "-"};  // none
        ChildProcess program;
        ASSERT_TRUE(program.start(kProgram, c.arguments, environment));
        EXPECT_EQ(program.wait(10), 1);
        const std::vector<std::string> lines = Lines(program.errorOutput());
        ASSERT_EQ(lines.size(), 1u) << program.errorOutput();
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
    }
}

}  // namespace

namespace {

// Pixels of the highlight colour (pure blue here) in the middle fifth of a window's height,
// where the clock stands; the columns' leading glyphs add only a few.
int ClockBandPixels(Display* dpy, Window window, int width, int height) {
    XImage* image = static_cast<XImage*>(ReadWindowImage(dpy, window, 0, height * 2 / 5, width, height / 5));
    if (!image) return -1;
    int blue = 0;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            blue += (pixel & 0xFF) > 150 && ((pixel >> 8) & 0xFF) < 100 && ((pixel >> 16) & 0xFF) < 100;
        }
    XDestroyImage(image);
    return blue;
}

}  // namespace

// XScreenSaver's settings dialog runs the hack in a small window of its preview pane, with no
// option to say so: a window narrower than kPreviewPaneMaxShareOfMonitor of its monitor is
// drawn as the preview (no clock, banners or intro), one just as wide as the saver.
TEST_F(HostOnDisplayTest, AHackWindowAsSmallAsThePreviewPaneDrawsThePreview) {
    const int height = 280;
    const int threshold = static_cast<int>(std::ceil(kPreviewPaneMaxShareOfMonitor * DisplayWidth(dpy, 0)));
    const int widths[] = {threshold - 1, threshold};
    Window windows[2];
    ChildProcess programs[2];
    for (int i = 0; i < 2; ++i) {
        windows[i] = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, i * (height + 10), widths[i], height, 0, 0, 0);
        XMapWindow(dpy, windows[i]);
        XSync(dpy, False);
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", windows[i]);
        ASSERT_TRUE(programs[i].start(kProgram,
                                      {"--window-id", id, "--clock", "--clock-size", "120", "--mode", "2d",
                                       "--code-colour", "00FF00", "--highlight-colour", "0000FF"},
                                      env()));
    }
    // The saver shows its clock from the first frames...
    int saver = 0;
    EXPECT_TRUE(WaitUntil(15, [&] { return (saver = ClockBandPixels(dpy, windows[1], widths[1], height)) > 500; }))
        << saver << " clock pixels\n"
        << programs[1].errorOutput();
    // ... while the pane, drawing glyphs all along, shows none.
    const WindowColours pane = WaitForCode(windows[0]);
    EXPECT_GT(pane.code, 200) << programs[0].errorOutput();
    EXPECT_LT(ClockBandPixels(dpy, windows[0], widths[0], height), 100);
    for (ChildProcess& program : programs) {
        program.signal(SIGTERM);
        EXPECT_EQ(program.wait(5), 0) << program.errorOutput();
    }
}
