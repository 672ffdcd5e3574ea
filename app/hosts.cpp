// The hosts with a display server: full screen on every monitor, a window (or
// the small preview pane), and XScreenSaver's hack in its window. They differ
// only in the windows they make and the input that ends them; one loop runs them.
#include "app/hosts.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/backends.h"
#include "app/host_loop.h"
#include "app/preview_pane.h"
#include "base/log.h"
#include "front/basic_opengl_view.h"

namespace {

constexpr int kDefaultWindowWidth = 1024, kDefaultWindowHeight = 768;
// The host's preview pane is small (and within IsPreviewPaneSize, as XScreenSaver's is).
constexpr int kPreviewWidth = 400, kPreviewHeight = 300;
// Real mouse movement: more than this many pixels from where the pointer was first seen.
constexpr int kMotionSlack = 5;

int Fail(const std::string& why) {
    LogLine(LogLevel::Error, why);
    return 1;
}

// Any key or button, or the pointer moved past the slack from where it was at
// the start (or, where the server does not say, where it was first seen).
HostLoop::EndsOn EndsOnAnyInput(WindowSystem& system) {
    struct Start {
        bool known = false;
        int x = 0, y = 0;
    };
    auto start = std::make_shared<Start>();
    start->known = system.pointerPosition(&start->x, &start->y);
    return [start](const InputEvent& event) {
        if (event.kind != InputEvent::Kind::Motion) return event.kind != InputEvent::Kind::Close;
        if (!start->known) {
            *start = {true, event.x, event.y};
            return false;
        }
        const int dx = event.x - start->x, dy = event.y - start->y;
        return dx * dx + dy * dy > kMotionSlack * kMotionSlack;
    };
}

bool EndsOnEscape(const InputEvent& event) {
    if (event.kind == InputEvent::Kind::Close) return true;
    return event.kind == InputEvent::Kind::Key && (event.key == "Escape" || event.key == "q");
}

// A monitor's full-screen window or wallpaper and its view in the loop; "" or why it could not.
std::string MakeMonitorWindow(WindowSystem& system, HostLoop& loop, const CommandLine& line, HostMode mode,
                              const Monitor& monitor) {
    const PixelFormat format = BasicOpenGLView::basicPixelFormat();
    std::string error;
    std::unique_ptr<SaverWindow> window = mode == HostMode::FullScreen
                                              ? system.createFullScreen(monitor, format, &error)
                                              : system.createBackground(monitor, format, &error);
    if (!window) return error;
    window->show();
    if (mode == HostMode::FullScreen && loop.windows().empty() && !window->grabInput())
        Log(LogLevel::Warning, "another program holds the keyboard or pointer; input may not end the saver");
    loop.addView(std::move(window), line, monitor.name, monitor.number);
    return "";
}

// Makes the mode's windows and views in the loop; "" or why it could not.
std::string MakeWindows(WindowSystem& system, HostLoop& loop, const CommandLine& line, HostMode mode) {
    const PixelFormat format = BasicOpenGLView::basicPixelFormat();
    std::string error;
    // Asked once: on X11 the list costs round trips to the server.
    const bool perMonitor = mode == HostMode::FullScreen || mode == HostMode::Background;
    const std::vector<Monitor> monitors = perMonitor ? system.monitors() : std::vector<Monitor>();
    // Without a monitor these modes would make no window and wait for nothing, forever.
    if (perMonitor && monitors.empty())
        return std::string("the ") + system.name() + " display server lists no monitors to draw on";
    switch (mode) {
        case HostMode::FullScreen:
        case HostMode::Background:
            for (const Monitor& monitor : monitors) {
                const std::string problem = MakeMonitorWindow(system, loop, line, mode, monitor);
                if (!problem.empty()) return problem;
            }
            // Monitors plugged in later get their windows from the loop.
            loop.followMonitors([&system, &loop, line, mode](const Monitor& monitor) {
                return MakeMonitorWindow(system, loop, line, mode, monitor);
            });
            return "";
        case HostMode::Window: {
            const bool small = line.preview && line.mode != HostMode::Window;
            const int width = line.width > 0 ? line.width : small ? kPreviewWidth : kDefaultWindowWidth;
            const int height = line.height > 0 ? line.height : small ? kPreviewHeight : kDefaultWindowHeight;
            std::unique_ptr<SaverWindow> window = system.createWindow(width, height, format, &error);
            if (!window) return error;
            window->show();
            loop.addView(std::move(window), line, "window");
            return "";
        }
        case HostMode::Hack: {
            std::unique_ptr<SaverWindow> window = system.adoptWindow(line.windowId, &error);
            if (!window) return error;
            char name[32];
            std::snprintf(name, sizeof name, "window 0x%lx", line.windowId);
            // XScreenSaver's settings dialog gives its preview pane no option of its own, only a
            // small window: draw there as the preview does.
            const Rect bounds = window->contentBounds();
            const std::optional<Monitor> monitor = window->monitor();
            CommandLine hack = line;
            if (IsPreviewPaneSize(static_cast<int>(bounds.width), monitor ? static_cast<int>(monitor->frame.width) : 0))
                hack.preview = true;
            loop.addView(std::move(window), hack, name);
            return "";
        }
        default: return "this mode has no windows";
    }
}

}  // namespace

int UsageError(const std::string& message) {
    LogLine(LogLevel::Error, message);
    return 2;
}

int RunOnDisplay(const CommandLine& line, HostMode mode) {
    // From the very start: XScreenSaver may end a hack while it is still setting up.
    CatchTerminationSignals();
    std::string error;
    // XScreenSaver's windows are X windows, in an X session or under XWayland.
    const Backend backend = mode == HostMode::Hack && line.backend == Backend::Automatic ? Backend::X11 : line.backend;
    std::unique_ptr<WindowSystem> system = OpenWindowSystem(backend, &error);
    if (!system) return Fail(error);
    return RunOnWindowSystem(*system, line, mode);
}

int RunOnWindowSystem(WindowSystem& system, const CommandLine& line, HostMode mode) {
    // Input is what ends the full-screen saver: without it, it could never end.
    if (mode == HostMode::FullScreen && !system.inputProblem().empty()) return Fail(system.inputProblem());
    HostLoop loop(system);
    const std::string problem = MakeWindows(system, loop, line, mode);
    if (!problem.empty()) return Fail(problem);
    switch (mode) {
        case HostMode::FullScreen: loop.needInput(); return loop.run(EndsOnAnyInput(system), line.showFrameRate);
        // XScreenSaver ends its hacks with SIGTERM; input is its own business.
        case HostMode::Hack: return loop.run([](const InputEvent&) { return false; }, line.showFrameRate);
        // A wallpaper takes no input and runs until the session ends it.
        case HostMode::Background: return loop.run([](const InputEvent&) { return false; }, line.showFrameRate);
        default: return loop.run(EndsOnEscape, line.showFrameRate);
    }
}
