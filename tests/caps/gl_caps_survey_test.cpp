// The survey against private Xvfb servers whose RandR monitors the tests set.
#include "caps/gl_caps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>
#include <string>

#include "caps/gl_caps_rules.h"
#include "platform/display_survey.h"
#include "platform/egl/headless_gl_context.h"
#include "platform/monitor.h"
#include "platform/window_system.h"
#include "platform/x11/x11_window_system.h"
#include "tests/support/environment.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/xvfb_server.h"

// Last: Xlib's macros (None, Bool, Status) clash with GoogleTest's names.
#include <EGL/egl.h>
#include <GL/glx.h>

namespace {

// Drives the server's one output ("screen", held by LEFT) with a mode that has
// real timings: 148.5 MHz over 2200 x 1125 lines is 60 Hz. Xvfb's own modes have none.
bool DriveOutputAt60Hz(XvfbServer& server) {
    // Three xrandr commands are joined by &&, so the result is true only if every one exits with
    // 0. The framebuffer is set to 3840 x 1080, the size the server started with.
    const std::string xrandr = "DISPLAY=" + server.name() + " xrandr ";
    return std::system((xrandr + "--newmode K60 148.5 1920 2008 2052 2200 1080 1084 1089 1125 && " + xrandr +
                        "--addmode screen K60 && " + xrandr + "--fb 3840x1080 --output screen --mode K60")
                           .c_str()) == 0;
}

// Frees the global table and zeroes the count, so the next survey starts with no table. It runs
// before and after each test, so one test's table never reaches another.
void ForgetTable() {
    delete[] gDisplayCaps;
    gDisplayCaps = nullptr;
    gNumDisplays = 0;
}

class SurveyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ForgetTable();
        // The 3840 x 1080 screen holds the two 1920 x 1080 monitors side by side. RIGHT is marked
        // primary and LEFT holds the output, and the order and dmDisplayID checks below depend on
        // both.
        ASSERT_TRUE(server.start(3840, 1080)) << server.error();
        ASSERT_TRUE(server.setMonitor({"LEFT", 0, 0, 1920, 1080, false, true}));
        ASSERT_TRUE(server.setMonitor({"RIGHT", 1920, 0, 1920, 1080, true, false}));
        ASSERT_EQ(server.monitorCount(), 2);
        survey = std::make_unique<DisplaySurvey>(server.name().c_str());
        // A survey that is not connected produces an empty table, so the fixture stops here
        // instead.
        ASSERT_TRUE(survey->connected());
    }
    void TearDown() override {
        ForgetTable();
        // Before the server goes: a dead server under an open connection ends the process.
        survey.reset();
    }
    // getCurrentCaps writes its result into the globals gDisplayCaps and gNumDisplays, which the
    // helpers below read.
    void Survey() { getCurrentCaps(*survey); }
    // Compares the survey's current displays with the table that was last built.
    bool Changed() { return HaveOpenGLCapsChanged(*survey, gDisplayCaps, gNumDisplays); }

    // Finds a record by its origin rather than its index. It returns nullptr when no display
    // starts there, which the rebuild test uses to show a monitor is gone.
    static const GLCaps* RecordAt(int x, int y) {
        for (uint32_t i = 0; i < gNumDisplays; ++i)
            if (gDisplayCaps[i].originX == x && gDisplayCaps[i].originY == y) return &gDisplayCaps[i];
        return nullptr;
    }
    // Every survey refills every record, so a mark in a field the change test
    // does not compare survives exactly as long as the table is not rebuilt.
    static void MarkTable() {
        for (uint32_t i = 0; i < gNumDisplays; ++i) gDisplayCaps[i].maxTextureUnits = kMark;
    }
    static int MarkedRecords() {
        int marked = 0;
        for (uint32_t i = 0; i < gNumDisplays; ++i) marked += gDisplayCaps[i].maxTextureUnits == kMark;
        return marked;
    }

    // No real count of texture units is negative, so a record holding this value can only be one
    // the test marked.
    static constexpr int32_t kMark = -4242;
    XvfbServer server;
    std::unique_ptr<DisplaySurvey> survey;
};

TEST_F(SurveyTest, OneRecordPerMonitorWithItsGeometryRendererAndFlags) {
    Survey();
    ASSERT_NE(gDisplayCaps, nullptr);
    ASSERT_EQ(gNumDisplays, 2u);

    // The primary is listed first, and the masks follow the list.
    EXPECT_EQ(gDisplayCaps[0].originX, 1920);
    // Masks are one bit per listed display: record 0 gets 1 and record 1 gets 2.
    EXPECT_EQ(gDisplayCaps[0].openGLDisplayMask, 1u);
    EXPECT_EQ(gDisplayCaps[1].originX, 0);
    EXPECT_EQ(gDisplayCaps[1].openGLDisplayMask, 2u);
    EXPECT_NE(gDisplayCaps[0].displayID, gDisplayCaps[1].displayID);
    EXPECT_EQ(gDisplayCaps[0].device, 1u);
    EXPECT_EQ(gDisplayCaps[1].device, 2u);
    // Only LEFT holds an output to give a display-manager id.
    EXPECT_EQ(gDisplayCaps[0].dmDisplayID, 0u);
    EXPECT_NE(gDisplayCaps[1].dmDisplayID, 0u);

    for (uint32_t i = 0; i < gNumDisplays; ++i) {
        const GLCaps& caps = gDisplayCaps[i];
        SCOPED_TRACE("display " + std::to_string(i));
        EXPECT_NE(caps.displayID, 0u);
        EXPECT_NE(caps.device, 0u);
        EXPECT_EQ(caps.width, 1920);
        EXPECT_EQ(caps.height, 1080);
        EXPECT_EQ(caps.originY, 0);
        EXPECT_EQ(caps.bitsPerPixel, 32);  // depth 24 is stored in 32-bit pixels
        EXPECT_EQ(caps.refreshRate, 0);    // Xvfb's modes carry no timings
        // This is an ASSERT rather than an EXPECT because, without a renderer string, the
        // remaining GL checks on this record would only fail in turn.
        ASSERT_NE(caps.rendererString[0], '\0') << "no context was made on this display";
        EXPECT_NE(caps.vendorString[0], '\0');
        EXPECT_EQ(caps.versionNumber, GLVersionNumber(caps.versionString));
        EXPECT_GE(caps.versionNumber, 0x140);
        EXPECT_TRUE(caps.hasEXT_stencil_wrap);  // by the 1.4 rule
        EXPECT_GT(caps.maxTextureUnits, 0);
        EXPECT_GT(caps.maxTextureSize, 0);
        if (std::string(caps.rendererString).find("llvmpipe") != std::string::npos) {
            // A software renderer is not the accelerated one the record describes.
            EXPECT_EQ(caps.rendererID, 0);
            EXPECT_EQ(caps.videoMemory, 0);
            EXPECT_EQ(caps.textureMemory, 0);
            EXPECT_FALSE(caps.fullScreen);
        }
    }
}

TEST_F(SurveyTest, DisplaysAreTheWindowsMonitorsNumberedAlike) {
    std::string error;
    std::unique_ptr<WindowSystem> windows = OpenX11WindowSystem(server.name().c_str(), &error);
    ASSERT_NE(windows, nullptr) << error;
    const std::vector<Monitor> monitors = windows->monitors();
    Survey();
    ASSERT_EQ(gNumDisplays, monitors.size());
    for (uint32_t i = 0; i < gNumDisplays; ++i) {
        SCOPED_TRACE(monitors[i].name);
        // Record i matches the window system's monitor i: its displayID is that monitor's number,
        // and its origin and width come from that monitor's frame.
        EXPECT_EQ(gDisplayCaps[i].displayID, static_cast<uint32_t>(monitors[i].number));
        EXPECT_EQ(gDisplayCaps[i].originX, static_cast<int32_t>(monitors[i].frame.x));
        EXPECT_EQ(gDisplayCaps[i].width, static_cast<int32_t>(monitors[i].frame.width));
    }
    // The main-display rule picks the display the survey lists first.
    const std::optional<Monitor> main = MainMonitorOf(monitors);
    ASSERT_TRUE(main);
    EXPECT_EQ(static_cast<uint32_t>(main->number), gDisplayCaps[0].displayID);
}

TEST_F(SurveyTest, SoftwareRendererIsListedWithItsMemory) {
    std::vector<SurveyedDisplay> displays;
    ASSERT_TRUE(survey->listDisplays(&displays));
    ASSERT_EQ(displays.size(), 2u);
    std::vector<RendererDescription> renderers;
    ASSERT_TRUE(survey->listRenderers(displays[0], &renderers));
    ASSERT_FALSE(renderers.empty());
    for (const RendererDescription& renderer : renderers) {
        SCOPED_TRACE(renderer.name);
        EXPECT_FALSE(renderer.name.empty());
        // Mesa's software rasterizers say so; any other renderer is a device that accelerates.
        const bool software = renderer.name.find("llvmpipe") != std::string::npos ||
                              renderer.name.find("softpipe") != std::string::npos ||
                              renderer.name.find("swrast") != std::string::npos;
        // A renderer counts as accelerated exactly when its name matches none of the three
        // software names.
        EXPECT_EQ(renderer.accelerated, !software);
        // A figure the renderer gave (llvmpipe gives the machine's memory), or -1 for none:
        // never the 0 MB that used to stand in for "not asked".
        EXPECT_NE(renderer.videoMemory, 0);
        EXPECT_GE(renderer.videoMemory, -1);
    }
}

TEST_F(SurveyTest, SecondCallWithoutChangeKeepsTheTable) {
    Survey();
    ASSERT_EQ(gNumDisplays, 2u);
    // The table's address is kept to show that later surveys reuse the same allocation.
    GLCaps* table = gDisplayCaps;
    MarkTable();
    EXPECT_FALSE(Changed());
    Survey();
    Survey();
    EXPECT_EQ(gDisplayCaps, table);
    // The marks on both records survive two more calls, so neither call refilled the table.
    EXPECT_EQ(MarkedRecords(), 2) << "the table was surveyed again without a change";
}

TEST_F(SurveyTest, MonitorChangesMakeTheNextCallRebuild) {
    // The test is skipped rather than failed when xrandr is missing, because the 60 Hz step needs
    // it.
    REQUIRE_ENVIRONMENT(std::system("command -v xrandr >/dev/null 2>&1") == 0,
                        "xrandr is not installed: no way to drive an output with a timed mode");
    struct Step {
        const char* what;
        std::function<bool(XvfbServer&)> change;
        uint32_t displays;
        int x, y, width, height, refreshRate;  // a record the new table must hold
    };
    // The steps are cumulative: each change applies to the server as the previous steps left it.
    // So LEFT stays 1280 x 1024 from the first step and keeps its 60 Hz through RIGHT's removal.
    const Step steps[] = {
        {"LEFT resized",
         [](XvfbServer& s) {
             return s.setMonitor({"LEFT", 0, 0, 1280, 1024, false, true});
         },
         2, 0, 0, 1280, 1024, 0},
        {"RIGHT moved",
         [](XvfbServer& s) {
             return s.setMonitor({"RIGHT", 2000, 50, 1920, 1080, true, false});
         },
         2, 2000, 50, 1920, 1080, 0},
        {"LEFT's output driven at 60 Hz", DriveOutputAt60Hz, 2, 0, 0, 1280, 1024, 60},
        {"THIRD added",
         [](XvfbServer& s) {
             // THIRD sits directly below LEFT, whose height became 1024 in the first step.
             return s.setMonitor({"THIRD", 0, 1024, 640, 56, false, false});
         },
         3, 0, 1024, 640, 56, 0},
        {"RIGHT removed", [](XvfbServer& s) { return s.deleteMonitor("RIGHT"); }, 2, 0, 0, 1280, 1024, 60},
    };
    // The first survey builds the initial two-record table that the first step marks.
    Survey();
    ASSERT_EQ(gNumDisplays, 2u);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        MarkTable();
        ASSERT_TRUE(step.change(server));
        // Each change must be seen before the survey runs, and after the survey the new table must
        // match the server again.
        EXPECT_TRUE(Changed());
        Survey();
        ASSERT_EQ(gNumDisplays, step.displays);
        // No marks left means the survey built a new table instead of keeping the old one.
        EXPECT_EQ(MarkedRecords(), 0) << "the table was not surveyed again";
        const GLCaps* caps = RecordAt(step.x, step.y);
        ASSERT_NE(caps, nullptr);
        EXPECT_EQ(caps->width, step.width);
        EXPECT_EQ(caps->height, step.height);
        EXPECT_EQ(caps->refreshRate, step.refreshRate);
        EXPECT_NE(caps->rendererString[0], '\0');
        EXPECT_FALSE(Changed());
    }
    // RIGHT's last origin, set in the second step, has no record after RIGHT is removed.
    EXPECT_EQ(RecordAt(2000, 50), nullptr);
}

TEST_F(SurveyTest, AtMost32DisplaysAreListed) {
    // Thirty-three monitors added to LEFT and RIGHT make 35, three more than the table holds.
    for (int i = 0; i < 33; ++i)
        ASSERT_TRUE(server.setMonitor({"M" + std::to_string(i), i * 100, 0, 100, 100, false, false}));
    ASSERT_EQ(server.monitorCount(), 35);
    uint32_t count = 0;
    // With a null table, the call still returns 0 and stores 32 in count: the cap, not the 35
    // monitors the server lists.
    EXPECT_EQ(CheckOpenGLCaps(*survey, 0, nullptr, &count), 0);
    EXPECT_EQ(count, 32u);
    // A table for the first 32 is current, however many more the server has.
    std::vector<SurveyedDisplay> listed;
    ASSERT_TRUE(survey->listDisplays(&listed));
    EXPECT_EQ(listed.size(), 35u);
    Survey();
    EXPECT_EQ(gNumDisplays, 32u);
    // A 32-record table counts as current even though three more monitors exist, so monitors past
    // the cap never trigger a rebuild.
    EXPECT_FALSE(Changed());
}

TEST_F(SurveyTest, CallersEGLContextIsCurrentAgainAfterTheSurvey) {
    HeadlessGLContext gl;
    ASSERT_TRUE(gl.create(8, 8)) << gl.error();
    const EGLContext before = eglGetCurrentContext();
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    // The caller's context renders into a nonzero framebuffer, so this binding identifies that
    // context after the survey.
    ASSERT_NE(framebuffer, 0);

    Survey();
    ASSERT_EQ(gNumDisplays, 2u);
    // Record 1's renderer string shows the survey made and released a context of its own, so the
    // restore of the caller's context was really exercised.
    ASSERT_NE(gDisplayCaps[1].rendererString[0], '\0') << "the survey made no context, so nothing was switched";

    EXPECT_EQ(eglGetCurrentContext(), before);
    // The survey's GLX context must not stay current alongside the restored EGL one.
    EXPECT_EQ(glXGetCurrentContext(), nullptr);
    // GL calls reach the caller's context: its framebuffer is still bound and draws.
    GLint after = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &after);
    EXPECT_EQ(after, framebuffer);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // After clearing to green, byte 1 of the first RGBA pixel is 255 and byte 0 is 0, so the clear
    // reached the caller's framebuffer.
    const auto pixels = gl.readPixels();
    ASSERT_EQ(pixels.size(), 8u * 8 * 4);
    EXPECT_EQ(pixels[1], 255);
    EXPECT_EQ(pixels[0], 0);
}

TEST_F(SurveyTest, CallersGLXContextIsCurrentAgainAfterTheSurvey) {
    // The caller's own connection and context, as a window's would be.
    Display* dpy = XOpenDisplay(server.name().c_str());
    ASSERT_NE(dpy, nullptr);
    // Attribute lists end with None. A pbuffer-capable RGBA config lets the context become current
    // without a window.
    const int want[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, None};
    int n = 0;
    GLXFBConfig* formats = glXChooseFBConfig(dpy, DefaultScreen(dpy), want, &n);
    ASSERT_TRUE(formats && n > 0);
    const int size[] = {GLX_PBUFFER_WIDTH, 4, GLX_PBUFFER_HEIGHT, 4, None};
    GLXPbuffer drawable = glXCreatePbuffer(dpy, formats[0], size);
    // The True argument asks for direct rendering. The config list is freed only after the pbuffer
    // and the context have been made from formats[0].
    GLXContext context = glXCreateNewContext(dpy, formats[0], GLX_RGBA_TYPE, nullptr, True);
    XFree(formats);
    ASSERT_TRUE(glXMakeContextCurrent(dpy, drawable, drawable, context));

    Survey();
    ASSERT_EQ(gNumDisplays, 2u);
    ASSERT_NE(gDisplayCaps[0].rendererString[0], '\0');

    // The display, the context and both the draw and read drawables must all be the caller's
    // again, not just the context.
    EXPECT_EQ(glXGetCurrentContext(), context);
    EXPECT_EQ(glXGetCurrentDisplay(), dpy);
    EXPECT_EQ(glXGetCurrentDrawable(), drawable);
    EXPECT_EQ(glXGetCurrentReadDrawable(), drawable);
    EXPECT_NE(glGetString(GL_RENDERER), nullptr);

    // The context is released before it is destroyed. Then the pbuffer and the caller's own
    // connection, separate from the survey's, are closed.
    glXMakeContextCurrent(dpy, None, None, nullptr);
    glXDestroyContext(dpy, context);
    glXDestroyPbuffer(dpy, drawable);
    XCloseDisplay(dpy);
}

TEST_F(SurveyTest, NoContextIsLeftCurrentWhenTheCallerHadNone) {
    Survey();
    ASSERT_EQ(gNumDisplays, 2u);
    ASSERT_NE(gDisplayCaps[0].rendererString[0], '\0');
    EXPECT_EQ(glXGetCurrentContext(), nullptr);
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
}

TEST(HeadlessSurveyTest, WithoutAnXDisplayTheTableIsEmptyAndNothingFails) {
    // DISPLAY is unset for this test and restored when noDisplay goes out of scope.
    ScopedEnvironment noDisplay{{"DISPLAY", std::nullopt}};

    ForgetTable();
    {
        // Without a display, the survey is not connected, yet every query below still succeeds
        // with empty results.
        DisplaySurvey survey;
        EXPECT_FALSE(survey.connected());
        std::vector<SurveyedDisplay> displays;
        EXPECT_TRUE(survey.listDisplays(&displays));
        EXPECT_TRUE(displays.empty());
        getCurrentCaps(survey);
        EXPECT_EQ(gNumDisplays, 0u);
        EXPECT_FALSE(HaveOpenGLCapsChanged(survey, gDisplayCaps, gNumDisplays));
        // The count is preset to 7 to show that the call overwrites it with 0.
        uint32_t count = 7;
        EXPECT_EQ(CheckOpenGLCaps(survey, 0, nullptr, &count), 0);
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(survey.glxPath().major, 0);
        EXPECT_FALSE(survey.visualFor(PixelFormat{}).found);
    }
    // This test has no fixture, so it clears the global table itself.
    ForgetTable();
}

}  // namespace
