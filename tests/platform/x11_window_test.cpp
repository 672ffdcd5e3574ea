// The X11 back end: monitors, windows and saver views in them, on private X servers with RandR monitors.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>
#include <thread>

#include "app/saver_engine.h"
#include "base/data_files.h"
#include "front/basic_opengl_view.h"
#include "front/korvel3d_ss_view.h"
#include "front/preferences.h"
#include "store/preference_store.h"
#include "platform/x11/x11_internal.h"
#include "platform/x11/x11_window_system.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_window_pixels.h"
#include "tests/support/xvfb_server.h"

namespace {

// Runs a private server, with DISPLAY and the config folder pointing at it and at a temp folder.
// Windows and the views drawing in them are kept until TearDown.
class X11HostTest : public ::testing::Test {
protected:
    void Start(int width, int height) {
        ASSERT_TRUE(server.start(width, height)) << server.error();
        // Anything that connects through DISPLAY lands on the private server.
        environment.set("DISPLAY", server.name());
        SetDataSearchFolder(KORVEL_BUILD_DIR "/app");
        std::string error;
        system = OpenX11WindowSystem(server.name().c_str(), &error);
        ASSERT_NE(system, nullptr) << error;
        dpy = static_cast<X11WindowSystem*>(system.get())->display();
    }
    void TearDown() override {
        // A view draws into its host window, so views are cleared before hosts.
        views.clear();
        hosts.clear();
        // Before the server goes: a dead server under an open connection ends the process.
        system.reset();
        // Resets the search folder so later tests do not inherit it.
        SetDataSearchFolder("");
    }
    void StoreMainMonitorOnly(bool on) {
        PreferenceStore store(config.path(), "zqKorvel3D");
        bool flag = false;
        SETTINGS settings;
        ReadPreferences(store, flag, settings);  // writes the version mark and the defaults
        // The bool written here is the main-monitor-only flag; the settings stay at the defaults
        // just read.
        ASSERT_TRUE(WritePreferences(store, on, settings));
    }
    // Ownership moves into the fixture's vectors. The returned pointer stays valid until TearDown,
    // and each resize of the window reaches the view's setFrameSize.
    Korvel3DSSView* AddView(std::unique_ptr<SaverWindow> window) {
        auto view = std::make_unique<Korvel3DSSView>();
        view->init(*window, false);
        Korvel3DSSView* saver = view.get();
        window->setResizeHandler([saver](int w, int h) { saver->setFrameSize(w, h); });
        hosts.push_back(std::move(window));
        views.push_back(std::move(view));
        return views.back().get();
    }

    XvfbServer server;
    TempFolder config;
    // config is declared before environment, so its path exists when the initializer reads it.
    ScopedEnvironment environment{{"KORVEL3D_CONFIG_DIR", config.path()}};
    std::unique_ptr<WindowSystem> system;
    Display* dpy = nullptr;
    const PixelFormat format = BasicOpenGLView::basicPixelFormat();
    std::vector<std::unique_ptr<SaverWindow>> hosts;  // after the views: views go first
    std::vector<std::unique_ptr<Korvel3DSSView>> views;
};

TEST_F(X11HostTest, ScreensAreTheRandRMonitorsWithThePrimaryAsMain) {
    Start(2000, 1000);
    // The first flag marks the primary monitor: RIGHT is primary here.
    ASSERT_TRUE(server.setMonitor({"LEFT", 0, 0, 1000, 1000, false, true}));
    ASSERT_TRUE(server.setMonitor({"RIGHT", 1000, 0, 1000, 1000, true, false}));
    const std::vector<Monitor> screens = system->monitors();
    ASSERT_EQ(screens.size(), 2u);
    const Monitor* left = screens[0].name == "LEFT" ? &screens[0] : &screens[1];
    const Monitor* right = screens[0].name == "RIGHT" ? &screens[0] : &screens[1];
    EXPECT_NE(left->number, 0);
    EXPECT_NE(right->number, 0);
    EXPECT_NE(left->number, right->number);
    EXPECT_EQ(right->frame.x, 1000);
    EXPECT_EQ(MainMonitorOf(system->monitors())->number, right->number);
    // The same monitor keeps its number.
    EXPECT_EQ(system->monitors()[0].number, screens[0].number);

    struct Case {
        Rect area;
        const char* monitor;  // nullptr: none
    };
    // The area 900..1200 covers 100 pixels of LEFT and 200 of RIGHT, so RIGHT holds it.
    const Case cases[] = {
        {{100, 100, 200, 200}, "LEFT"},
        {{900, 0, 300, 100}, "RIGHT"},      // more of it on the right
        {{-500, -500, 100, 100}, nullptr},  // off every monitor
    };
    for (const Case& c : cases) {
        const std::optional<Monitor> holding = MonitorHolding(screens, c.area);
        if (!c.monitor) {
            EXPECT_FALSE(holding);
        } else {
            ASSERT_TRUE(holding);
            EXPECT_EQ(holding->name, c.monitor);
        }
    }
    // With no primary monitor, the one at the origin is the main one.
    ASSERT_TRUE(server.setMonitor({"RIGHT", 1000, 0, 1000, 1000, false, false}));
    EXPECT_EQ(MainMonitorOf(system->monitors())->number, left->number);
}

TEST_F(X11HostTest, WithMainMonitorOnlyTheOtherMonitorStopsAfterItsFirstTick) {
    Start(1280, 480);
    ASSERT_TRUE(server.setMonitor({"LEFT", 0, 0, 640, 480, false, true}));
    ASSERT_TRUE(server.setMonitor({"RIGHT", 640, 0, 640, 480, true, false}));
    // Only the primary RIGHT monitor may keep animating.
    StoreMainMonitorOnly(true);
    SaverEngine engine;
    for (const Monitor& monitor : system->monitors()) {
        std::string error;
        auto window = system->createFullScreen(monitor, format, &error);
        ASSERT_NE(window, nullptr) << error;
        window->show();
        EXPECT_EQ(window->monitor()->number, monitor.number);
        engine.add(AddView(std::move(window)), monitor.name);
    }
    ASSERT_EQ(engine.entries().size(), 2u);
    engine.startAnimation();
    // Ticks 50 ms apart for four seconds: the field shows on the animating monitor.
    for (int tick = 0; tick < 80; ++tick) {
        engine.tick(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (const SaverEngine::Entry& entry : engine.entries()) {
        SCOPED_TRACE(entry.name);
        WindowColours colours;
        // Entries are matched to hosts by monitor name rather than by position.
        const SaverWindow* window = entry.name == hosts[0]->monitor()->name ? hosts[0].get() : hosts[1].get();
        ASSERT_TRUE(CountWindowColours(dpy, static_cast<const X11Window*>(window)->id(), &colours));
        // RIGHT is main and draws on every tick. The other monitor's window gets its single tick,
        // stops, and is never drawn, so its count stays 0.
        if (entry.name == "RIGHT") {
            EXPECT_TRUE(entry.view->isAnimating());
            EXPECT_EQ(entry.frames, 80);
            EXPECT_GT(colours.code, 200);
        } else {
            EXPECT_FALSE(entry.view->isAnimating());
            EXPECT_EQ(entry.ticks, 1);
            EXPECT_EQ(entry.frames, 0);
            EXPECT_EQ(colours.code, 0);  // never drawn
        }
    }
}

TEST_F(X11HostTest, ResizingTheWindowReachesTheDriverAtTheNextFrame) {
    Start(800, 600);
    std::string error;
    auto window = system->createWindow(320, 240, format, &error);
    ASSERT_NE(window, nullptr) << error;
    window->show();
    X11Window* host = static_cast<X11Window*>(window.get());
    Korvel3DSSView* view = AddView(std::move(window));
    view->startAnimation();
    view->animateOneFrame();
    ASSERT_NE(view->glView, nullptr);
    EXPECT_EQ(view->glView->ssMain->WIDTH, 320);

    // Resized from the test over the same connection. XSync makes sure the server has processed
    // the request before dispatchEvents runs.
    XResizeWindow(dpy, host->id(), 500, 410);
    XSync(dpy, False);
    system->dispatchEvents();
    EXPECT_EQ(host->contentBounds().width, 500);
    EXPECT_EQ(view->glView->bounds().height, 410);
    // The driver's size changes only on a redraw; the view's bounds follow at once.
    EXPECT_EQ(view->glView->ssMain->WIDTH, 320);  // not before the next redraw
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    view->animateOneFrame();
    EXPECT_EQ(view->glView->ssMain->WIDTH, 500);
    EXPECT_EQ(view->glView->ssMain->HEIGHT, 410);
}

TEST_F(X11HostTest, AForeignWindowDestroyedMidDrawEndsItsViewQuietly) {
    Start(800, 600);
    // A second connection owns the window, so the back end only adopts it, as it would adopt a
    // window it did not create.
    Display* other = XOpenDisplay(server.name().c_str());  // the window's owner
    ASSERT_NE(other, nullptr);
    const Window foreign = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 300, 200, 0, 0, 0);
    XMapWindow(other, foreign);
    XSync(other, False);
    std::string error;
    auto window = system->adoptWindow(foreign, &error);
    ASSERT_NE(window, nullptr) << error;
    EXPECT_EQ(window->contentBounds().width, 300);
    SaverWindow* host = window.get();
    Korvel3DSSView* view = AddView(std::move(window));
    view->startAnimation();
    view->animateOneFrame();

    XDestroyWindow(other, foreign);
    // The destruction is complete on the server before drawing resumes.
    XSync(other, False);
    // Drawing on after the window went must neither end the process nor report success forever.
    for (int tick = 0; tick < 3; ++tick) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        view->animateOneFrame();
        // Syncing after each frame brings any errors the draw caused back now, while this loop
        // runs.
        XSync(dpy, False);
    }
    // Delivers the DestroyNotify that marks the host lost and queues a Destroyed event.
    system->dispatchEvents();
    EXPECT_TRUE(host->lost());
    bool destroyed = false;
    for (const InputEvent& event : host->takeEvents()) destroyed |= event.kind == InputEvent::Kind::Destroyed;
    EXPECT_TRUE(destroyed);
    XCloseDisplay(other);

    // Adopting an id that no longer exists fails, and the error names the cause.
    EXPECT_EQ(system->adoptWindow(foreign, &error), nullptr);
    EXPECT_NE(error.find("no window"), std::string::npos) << error;
}

}  // namespace

namespace {

// A handler distinct from any of ours, whose address the test can compare against what
// XSetErrorHandler returns.
int SheetsHandler(Display*, XErrorEvent*) { return 0; }

// The handler that was in place before ours (GDK's, under the settings sheet) comes back
// once nothing of ours is open, also when a connection was watched inside a trap.
TEST(X11ErrorHandlerTest, TheHandlerBeforeOursComesBackWhateverOpensInsideATrap) {
    XvfbServer server;
    ASSERT_TRUE(server.start(320, 240)) << server.error();
    Display* dpy = XOpenDisplay(server.name().c_str());
    ASSERT_NE(dpy, nullptr);
    // XSetErrorHandler returns the handler it replaces, so before is whatever was installed.
    const XErrorHandler before = XSetErrorHandler(SheetsHandler);
    {
        // First order: the watch opens and closes inside the trap's lifetime.
        X11ErrorTrap trap(dpy);
        WatchConnection(dpy);
        UnwatchConnection(dpy);
    }
    // Putting before back returns the current handler, which must be SheetsHandler again.
    EXPECT_EQ(XSetErrorHandler(before), SheetsHandler);
    {
        // Second order: the trap opens and closes while the connection is watched.
        XSetErrorHandler(SheetsHandler);
        WatchConnection(dpy);
        { X11ErrorTrap trap(dpy); }
        UnwatchConnection(dpy);
    }
    EXPECT_EQ(XSetErrorHandler(before), SheetsHandler);
    XCloseDisplay(dpy);
}

}  // namespace
