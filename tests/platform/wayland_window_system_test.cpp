// The Wayland back end on private headless sway compositors: outputs as
// monitors, full-screen, ordinary and background windows drawn with OpenGL and
// checked in grim screenshots, keys typed with wtype, outputs taken away.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <deque>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "platform/wayland/wayland_window_system.h"
#include "tests/support/environment.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/sway_compositor.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_pointer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff, kWhite = 0xffffff, kBlack = 0x000000;

PixelFormat Format() {
    PixelFormat format;
    format.doubleBuffer = true;
    format.colorSize = 24;
    format.depthSize = 16;
    return format;
}

// A window with its context, drawn the way a view would: the whole buffer in
// one colour, a quad over the middle half in another, optionally a one-pixel
// checker of white over black instead.
struct Painted {
    std::unique_ptr<SaverWindow> window;
    std::unique_ptr<GLContext> context;
    uint32_t background = kBlack, quad = kBlack;
    bool checker = false;

    void paint() {
        if (!context->makeCurrent()) return;
        const Rect bounds = window->contentBounds();
        glViewport(0, 0, static_cast<GLsizei>(bounds.width), static_cast<GLsizei>(bounds.height));
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_POLYGON_STIPPLE);
        glClearColor((background >> 16 & 255) / 255.0f, (background >> 8 & 255) / 255.0f, (background & 255) / 255.0f,
                     1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        float extent = 0.5f;
        if (checker) {
            // The stipple repeats every 32 window pixels: alternate bits, alternate rows.
            GLubyte pattern[128];
            for (int row = 0; row < 32; ++row)
                for (int byte = 0; byte < 4; ++byte) pattern[row * 4 + byte] = row % 2 ? 0xaa : 0x55;
            glPolygonStipple(pattern);
            glEnable(GL_POLYGON_STIPPLE);
            extent = 1.0f;
        }
        glColor3ub(quad >> 16 & 255, quad >> 8 & 255, quad & 255);
        glBegin(GL_QUADS);
        glVertex2f(-extent, -extent);
        glVertex2f(extent, -extent);
        glVertex2f(extent, extent);
        glVertex2f(-extent, extent);
        glEnd();
        context->swapBuffers();
    }
};

class WaylandWindowSystemTest : public ::testing::Test {
protected:
    // False when the test cannot go on (its compositor could not start: the test has failed).
    bool Start(const std::vector<SwayOutput>& outputs, const std::string& extraConfig = "") {
        if (!StartSwayForTest(sway, outputs, extraConfig)) return false;
        environment = std::make_unique<WaylandClientEnvironment>(sway);
        std::string error;
        system = OpenWaylandWindowSystem(&error);
        EXPECT_NE(system, nullptr) << error;
        return system != nullptr;
    }

    void TearDown() override {
        painted.clear();
        system.reset();
        environment.reset();
        sway.stop();
    }

    Painted& Add(std::unique_ptr<SaverWindow> window, const std::string& error, uint32_t background, uint32_t quad) {
        EXPECT_NE(window, nullptr) << error;
        if (!window) return empty;
        Painted entry;
        entry.window = std::move(window);
        entry.context = entry.window->createContext(Format());
        EXPECT_NE(entry.context, nullptr);
        if (!entry.context) return empty;
        entry.context->setSwapInterval(1);
        entry.window->show();
        entry.background = background;
        entry.quad = quad;
        painted.push_back(std::move(entry));
        return painted.back();
    }

    Monitor MonitorNamed(const std::string& name) {
        for (const Monitor& monitor : system->monitors())
            if (monitor.name == name) return monitor;
        ADD_FAILURE() << "no monitor " << name;
        return {};
    }

    // Redraws every window (as the host does each frame) until the output's
    // screenshot passes the check or five seconds have passed.
    bool Shows(const std::string& output, const std::function<bool(const Screenshot&)>& check, Screenshot* shot) {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < deadline) {
            for (Painted& entry : painted) entry.paint();
            system->dispatchEvents();
            if (sway.screenshot(output, shot) && check(*shot)) return true;
            system->waitForEvents(0.05);
            system->dispatchEvents();
        }
        return false;
    }

    // Dispatches until the condition holds or the seconds have passed.
    bool Within(double seconds, const std::function<bool()>& condition) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (!condition()) {
            if (Clock::now() >= deadline) return false;
            system->waitForEvents(0.02);
            system->dispatchEvents();
        }
        return true;
    }

    SwayCompositor sway;
    std::unique_ptr<WaylandClientEnvironment> environment;
    std::unique_ptr<WindowSystem> system;
    std::deque<Painted> painted;  // a deque: Add hands out references that later Adds keep valid
    Painted empty;
};

TEST_F(WaylandWindowSystemTest, NoCompositorFailsNamingWhereItLooked) {
    TempFolder runtime;
    ScopedEnvironment nowhere{{"WAYLAND_DISPLAY", "wayland-nobody-listens"}, {"XDG_RUNTIME_DIR", runtime.path()}};
    std::string error;
    EXPECT_EQ(OpenWaylandWindowSystem(&error), nullptr);
    EXPECT_NE(error.find("WAYLAND_DISPLAY=wayland-nobody-listens"), std::string::npos) << error;
    EXPECT_NE(error.find("XDG_RUNTIME_DIR=" + runtime.path()), std::string::npos) << error;
}

TEST_F(WaylandWindowSystemTest, FullScreenWindowOnEachOutputShowsItsColour) {
    if (!Start({{640, 360, 1}, {640, 360, 1}})) return;
    EXPECT_STREQ(system->name(), "Wayland");
    const std::vector<Monitor> monitors = system->monitors();
    ASSERT_EQ(monitors.size(), 2u);
    EXPECT_EQ(monitors[0].name, "HEADLESS-1");
    EXPECT_EQ(monitors[1].name, "HEADLESS-2");
    EXPECT_TRUE(monitors[0].primary);
    EXPECT_FALSE(monitors[1].primary);
    EXPECT_NE(monitors[0].number, 0);
    EXPECT_NE(monitors[0].number, monitors[1].number);
    EXPECT_EQ(monitors[1].frame.x, 640);
    EXPECT_EQ(monitors[1].frame.width, 640);
    EXPECT_EQ(monitors[1].frame.height, 360);

    // A format no config has makes no window, and says why.
    PixelFormat impossible = Format();
    impossible.depthSize = 64;
    std::string error;
    EXPECT_EQ(system->createFullScreen(monitors[0], impossible, &error), nullptr);
    EXPECT_NE(error.find("depth buffer of 64 bits"), std::string::npos) << error;

    const uint32_t colours[] = {kRed, kGreen};
    for (int i = 0; i < 2; ++i) {
        Painted& entry = Add(system->createFullScreen(monitors[i], Format(), &error), error, colours[i], kBlue);
        ASSERT_TRUE(entry.window);
        EXPECT_EQ(entry.window->contentBounds().width, 640);
        EXPECT_EQ(entry.window->contentBounds().height, 360);
        ASSERT_TRUE(entry.window->monitor());
        EXPECT_EQ(entry.window->monitor()->name, monitors[i].name);
        ASSERT_TRUE(entry.window->mainMonitor());
        EXPECT_EQ(entry.window->mainMonitor()->name, "HEADLESS-1");
    }
    for (int i = 0; i < 2; ++i) {
        Screenshot shot;
        EXPECT_TRUE(Shows(
            monitors[i].name,
            [&](const Screenshot& s) {
                return s.width == 640 && s.at(3, 3) == colours[i] && s.at(636, 356) == colours[i] &&
                       s.at(320, 180) == kBlue;
            },
            &shot))
            << monitors[i].name << ": corner " << std::hex << shot.at(3, 3) << ", middle " << shot.at(320, 180);
    }
    for (Painted& entry : painted) EXPECT_TRUE(entry.window->takeEvents().empty());

    // An output plugged in later is listed once described.
    sway.message({"create_output"});
    EXPECT_TRUE(Within(2, [&] { return system->monitors().size() == 3; }));
    EXPECT_EQ(system->monitors().back().name, "HEADLESS-3");
}

TEST_F(WaylandWindowSystemTest, TypedKeysReachTheFocusedFullScreenWindowWithinASecond) {
    if (!Start({{640, 360, 1}})) return;
    std::string error;
    Painted& entry = Add(system->createFullScreen(system->monitors().at(0), Format(), &error), error, kRed, kBlue);
    ASSERT_TRUE(entry.window);
    Screenshot shot;
    ASSERT_TRUE(Shows(
        "HEADLESS-1", [](const Screenshot& s) { return s.at(320, 180) == kBlue; }, &shot));

    // wtype's keyboard is new to the seat: the pause lets the window take it before the keys come.
    ASSERT_TRUE(sway.startTyping({"-s", "300", "q", "-k", "Escape"}));
    std::vector<std::string> keys;
    EXPECT_TRUE(Within(1.3, [&] {
        for (const InputEvent& event : entry.window->takeEvents())
            if (event.kind == InputEvent::Kind::Key) keys.push_back(event.key);
        return keys.size() >= 2;
    }));
    EXPECT_EQ(keys, (std::vector<std::string>{"q", "Escape"}));
}

TEST_F(WaylandWindowSystemTest, PointerMotionAndClicksReachTheWindowUnderThePointer) {
    if (!Start({{640, 360, 1}, {640, 360, 1}})) return;
    const std::vector<Monitor> monitors = system->monitors();
    ASSERT_EQ(monitors.size(), 2u);
    std::string error;
    Painted& left = Add(system->createFullScreen(monitors[0], Format(), &error), error, kRed, kRed);
    Painted& right = Add(system->createFullScreen(monitors[1], Format(), &error), error, kGreen, kGreen);
    ASSERT_TRUE(left.window && right.window);
    Screenshot shot;
    ASSERT_TRUE(Shows(
        "HEADLESS-2", [](const Screenshot& s) { return s.at(320, 180) == kGreen; }, &shot));

    VirtualPointer pointer;
    ASSERT_TRUE(pointer.open(sway)) << pointer.error();
    // The seat's new pointer reaches the windows' connection first.
    Within(0.3, [] { return false; });
    std::vector<InputEvent> events[2];
    // Dispatches until the window's last event is of the kind (at the place).
    auto until = [&](int window, InputEvent::Kind kind, int x, int y) {
        return Within(1, [&] {
            for (int i = 0; i < 2; ++i)
                for (const InputEvent& event : painted[i].window->takeEvents()) events[i].push_back(event);
            const std::vector<InputEvent>& got = events[window];
            return !got.empty() && got.back().kind == kind && got.back().x == x && got.back().y == y;
        });
    };
    pointer.moveTo(100, 50, 1280, 360);
    EXPECT_TRUE(until(0, InputEvent::Kind::Motion, 100, 50));
    // No cursor over a full-screen saver: the pixels at the pointer stay the saver's.
    ASSERT_TRUE(sway.screenshot("HEADLESS-1", &shot, true));
    for (int y = 50; y < 70; ++y)
        for (int x = 100; x < 115; ++x) ASSERT_EQ(shot.at(x, y), kRed) << "cursor drawn at " << x << "," << y;
    // Onto the second output: the position is the second window's own.
    pointer.moveTo(640 + 30, 40, 1280, 360);
    EXPECT_TRUE(until(1, InputEvent::Kind::Motion, 30, 40));
    pointer.click();
    EXPECT_TRUE(until(1, InputEvent::Kind::Button, 30, 40));
    pointer.moveTo(640 + 35, 42, 1280, 360);
    EXPECT_TRUE(until(1, InputEvent::Kind::Motion, 35, 42));
    for (const InputEvent& event : events[0]) EXPECT_EQ(event.kind, InputEvent::Kind::Motion);
}

TEST_F(WaylandWindowSystemTest, BackgroundsLieUnderWindowsTakeNoInputAndStayOutOfTheTree) {
    // A floating window leaves the background visible around it.
    if (!Start({{640, 360, 1}, {640, 360, 1}}, "for_window [app_id=\"korvel3d\"] floating enable\n")) return;
    const std::vector<Monitor> monitors = system->monitors();
    ASSERT_EQ(monitors.size(), 2u);
    const uint32_t colours[] = {kRed, kGreen};
    for (int i = 0; i < 2; ++i) {
        std::string error;
        Painted& entry = Add(system->createBackground(monitors[i], Format(), &error), error, colours[i], colours[i]);
        ASSERT_TRUE(entry.window);
        EXPECT_EQ(entry.window->contentBounds().width, 640);
        EXPECT_EQ(entry.window->contentBounds().height, 360);
        EXPECT_EQ(entry.window->monitor()->name, monitors[i].name);
    }
    std::string error;
    Painted& above = Add(system->createWindow(200, 100, Format(), &error), error, kBlue, kBlue);
    ASSERT_TRUE(above.window);

    Screenshot shot;
    EXPECT_TRUE(Shows(
        "HEADLESS-1",
        [](const Screenshot& s) { return s.at(3, 3) == kRed && s.at(636, 356) == kRed && s.at(320, 180) == kBlue; },
        &shot))
        << "corner " << std::hex << shot.at(3, 3) << ", middle " << shot.at(320, 180);
    EXPECT_TRUE(Shows(
        "HEADLESS-2", [](const Screenshot& s) { return s.at(3, 3) == kGreen && s.at(320, 180) == kGreen; }, &shot))
        << "corner " << std::hex << shot.at(3, 3) << ", middle " << shot.at(320, 180);

    // The one view in the tree is the ordinary window.
    const std::string tree = sway.message({"-t", "get_tree"});
    size_t views = 0;
    for (size_t at = tree.find("\"app_id\": \"korvel3d\""); at != std::string::npos;
         at = tree.find("\"app_id\": \"korvel3d\"", at + 1))
        ++views;
    EXPECT_EQ(views, 1u) << tree;
    // Keys go to the window, never to a background.
    ASSERT_TRUE(sway.startTyping({"-s", "300", "x"}));
    EXPECT_TRUE(Within(1.3, [&] { return !above.window->takeEvents().empty(); }));
    for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(painted[i].window->takeEvents().empty());
}

TEST_F(WaylandWindowSystemTest, HiddenSurfacesSwapWithoutWaiting) {
    if (!Start({{640, 360, 1}})) return;
    const Monitor monitor = system->monitors().at(0);
    std::string error;
    Painted& back = Add(system->createBackground(monitor, Format(), &error), error, kGreen, kGreen);
    Painted& full = Add(system->createFullScreen(monitor, Format(), &error), error, kRed, kRed);
    ASSERT_TRUE(back.window && full.window);
    Screenshot shot;
    ASSERT_TRUE(Shows(
        "HEADLESS-1", [](const Screenshot& s) { return s.at(320, 180) == kRed; }, &shot));
    // sway sends no frame callbacks to a background under a full-screen window;
    // a swap that waited for one would never return. Ten frames must take no
    // time worth mentioning; should one block, the alarm ends the test program.
    signal(SIGALRM, [](int) {
        const char message[] = "a swap on a hidden surface blocked\n";
        (void)!write(STDERR_FILENO, message, sizeof message - 1);
        _exit(1);
    });
    alarm(10);
    const auto start = Clock::now();
    for (int frame = 0; frame < 10; ++frame) {
        back.paint();
        system->dispatchEvents();
    }
    alarm(0);
    signal(SIGALRM, SIG_DFL);
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 2.0);
}

TEST_F(WaylandWindowSystemTest, OutputScaleDoublesTheBufferAndKeepsItsPixelDetail) {
    // The same desktop size on both outputs: 640 x 360 at scale 1 and at scale 2.
    if (!Start({{640, 360, 1}, {1280, 720, 2}})) return;
    const std::vector<Monitor> monitors = system->monitors();
    ASSERT_EQ(monitors.size(), 2u);
    const struct { int scale, width, height; } expected[] = {{1, 640, 360}, {2, 1280, 720}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(monitors[i].scale, expected[i].scale);
        EXPECT_EQ(monitors[i].frame.width, 640);
        EXPECT_EQ(monitors[i].frame.height, 360);
        std::string error;
        Painted& entry = Add(system->createFullScreen(monitors[i], Format(), &error), error, kBlack, kWhite);
        ASSERT_TRUE(entry.window);
        entry.checker = true;
        EXPECT_EQ(entry.window->contentBounds().width, expected[i].width);
        EXPECT_EQ(entry.window->contentBounds().height, expected[i].height);
    }
    for (int i = 0; i < 2; ++i) {
        // Every screen pixel differs from its right and lower neighbours, as the buffer's do.
        Screenshot shot;
        EXPECT_TRUE(Shows(
            monitors[i].name,
            [&](const Screenshot& s) {
                if (s.width != expected[i].width || s.height != expected[i].height) return false;
                for (int y = 100; y < 164; ++y)
                    for (int x = 100; x < 164; ++x) {
                        const uint32_t pixel = s.at(x, y);
                        if ((pixel != kWhite && pixel != kBlack) || pixel == s.at(x + 1, y) || pixel == s.at(x, y + 1))
                            return false;
                    }
                return true;
            },
            &shot))
            << monitors[i].name << " " << shot.width << "x" << shot.height << " at (100,100): " << std::hex
            << shot.at(100, 100) << " " << shot.at(101, 100) << " " << shot.at(102, 100);
    }

    // Scale 1 on the second output: its desktop grows to the panel's size, the
    // buffer keeps it, and still covers the whole output pixel for pixel.
    sway.message({"output", "HEADLESS-2", "scale", "1"});
    EXPECT_TRUE(Within(2, [&] { return MonitorNamed("HEADLESS-2").scale == 1; }));
    EXPECT_EQ(MonitorNamed("HEADLESS-2").frame.width, 1280);
    Screenshot shot;
    EXPECT_TRUE(Shows(
        "HEADLESS-2",
        [](const Screenshot& s) {
            return s.width == 1280 && s.at(1200, 700) != s.at(1201, 700) && s.at(1200, 700) != s.at(1200, 701) &&
                   s.at(20, 20) != s.at(21, 20);
        },
        &shot))
        << std::hex << shot.at(1200, 700) << " " << shot.at(1201, 700);
    EXPECT_EQ(painted[1].window->contentBounds().width, 1280);
    EXPECT_EQ(painted[1].window->contentBounds().height, 720);
}

TEST_F(WaylandWindowSystemTest, OrdinaryWindowIsTitledFollowsItsResizesAndAsksToClose) {
    // A 640 x 360 desktop at scale 2.
    if (!Start({{1280, 720, 2}})) return;
    std::string error;
    auto window = system->createWindow(300, 200, Format(), &error);
    ASSERT_NE(window, nullptr) << error;
    EXPECT_EQ(window->contentBounds().width, 300);
    EXPECT_EQ(window->contentBounds().height, 200);
    std::vector<std::pair<int, int>> sizes;
    window->setResizeHandler([&](int width, int height) { sizes.emplace_back(width, height); });
    Painted& entry = Add(std::move(window), error, kGreen, kGreen);
    ASSERT_TRUE(entry.window);

    // sway tiles the window over the output (less its border); once the window
    // shows on the output, its buffer takes the output's scale. (The first
    // frames, drawn before the compositor says where the window shows, cover the
    // same pixels at scale 1: wait for the scaled buffer too.)
    Screenshot shot;
    EXPECT_TRUE(Shows(
        "HEADLESS-1",
        [&](const Screenshot& s) {
            return s.at(640, 360) == kGreen && s.at(1200, 680) == kGreen && !sizes.empty() && sizes.back().first > 1200;
        },
        &shot));
    ASSERT_FALSE(sizes.empty());
    EXPECT_GT(sizes.back().first, 1200);
    EXPECT_GT(sizes.back().second, 600);
    EXPECT_EQ(sizes.back().first, entry.window->contentBounds().width);
    EXPECT_EQ(sizes.back().second, entry.window->contentBounds().height);

    const std::string tree = sway.message({"-t", "get_tree"});
    EXPECT_NE(tree.find("\"name\": \"Korvel 3D\""), std::string::npos) << tree;
    EXPECT_NE(tree.find("\"app_id\": \"korvel3d\""), std::string::npos) << tree;

    sway.message({"[app_id=korvel3d]", "kill"});
    std::vector<InputEvent> events;
    EXPECT_TRUE(Within(1, [&] {
        for (const InputEvent& event : entry.window->takeEvents()) events.push_back(event);
        return !events.empty();
    }));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, InputEvent::Kind::Close);
    EXPECT_FALSE(entry.window->lost());
}

// sway 1.7 cannot take a headless output away (disabling one fails), so the
// harder end is tried: the compositor itself goes.
TEST_F(WaylandWindowSystemTest, CompositorGoneLosesEveryWindowOnce) {
    if (!Start({{640, 360, 1}, {640, 360, 1}})) return;
    const std::vector<Monitor> monitors = system->monitors();
    std::string error;
    Painted& full = Add(system->createFullScreen(monitors.at(0), Format(), &error), error, kRed, kRed);
    Painted& back = Add(system->createBackground(monitors.at(1), Format(), &error), error, kGreen, kGreen);
    Painted& window = Add(system->createWindow(200, 100, Format(), &error), error, kBlue, kBlue);
    ASSERT_TRUE(full.window && back.window && window.window);
    Screenshot shot;
    ASSERT_TRUE(Shows(
        "HEADLESS-1", [](const Screenshot& s) { return s.at(320, 180) == kRed; }, &shot));

    sway.stop();
    EXPECT_TRUE(Within(2, [&] { return full.window->lost() && back.window->lost() && window.window->lost(); }));
    system->dispatchEvents();
    for (Painted* entry : {&full, &back, &window}) {
        const std::vector<InputEvent> events = entry->window->takeEvents();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, InputEvent::Kind::Destroyed);
        EXPECT_FALSE(entry->context->makeCurrent());
        entry->paint();  // draws nothing, and neither blocks nor fails
    }
    EXPECT_EQ(system->createWindow(200, 100, Format(), &error), nullptr);
    EXPECT_FALSE(error.empty());
}

}  // namespace
