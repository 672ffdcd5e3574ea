// The X11 back end's connection: opening it, monitors, making windows, waiting
// for what the server sends and handing each event to its window.
#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/clock.h"
#include "base/log.h"
#include "platform/x11/x11_internal.h"
#include "platform/x11/x11_window_system.h"

namespace {

int OnIOError(Display*) { ExitLostConnection(); }

// How often the monitor list is read again for monitors that come without an event.
constexpr double kMonitorRecheckSeconds = 1.0;
// How often DPMS and the compositing manager's selection are read: neither sends an event
// (the selection would need XFixes), and a second late is no harm.
constexpr double kScreenRecheckSeconds = 1.0;

bool SameMonitors(const std::vector<Monitor>& a, const std::vector<Monitor>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Monitor& m, const Monitor& n) {
        return m.number == n.number && m.primary == n.primary && m.frame.x == n.frame.x && m.frame.y == n.frame.y &&
               m.frame.width == n.frame.width && m.frame.height == n.frame.height;
    });
}

}  // namespace

std::unique_ptr<WindowSystem> OpenX11WindowSystem(const char* displayName, std::string* error) {
    Display* dpy = XOpenDisplay(displayName && *displayName ? displayName : nullptr);
    if (!dpy) {
        const char* name = displayName && *displayName ? displayName : std::getenv("DISPLAY");
        if (error)
            *error = name && *name ? std::string("cannot open the X display '") + name + "'"
                                   : "no X display: DISPLAY is not set";
        return nullptr;
    }
    return std::make_unique<X11WindowSystem>(dpy);
}

X11WindowSystem::X11WindowSystem(Display* dpy) : dpy_(dpy), cover_(dpy) {
    WatchConnection(dpy_);
    // A server that goes away ends the saver with one line, not a crash in a later call.
    XSetIOErrorHandler(OnIOError);
}

X11WindowSystem::~X11WindowSystem() {
    if (ConnectionAlive(dpy_) && glXGetCurrentContext() && glXGetCurrentDisplay() == dpy_)
        glXMakeCurrent(dpy_, None, nullptr);
    UnwatchConnection(dpy_);
    XCloseDisplay(dpy_);
}

std::unique_ptr<SaverWindow> X11WindowSystem::track(std::shared_ptr<X11WindowState> state) {
    // Windows that went are forgotten here, so the list does not grow.
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(), [](const auto& w) { return w.expired(); }),
                   windows_.end());
    state->screen = screen_;
    windows_.push_back(state);
    cover_.invalidate();
    return std::make_unique<X11Window>(std::move(state));
}

std::vector<Monitor> X11WindowSystem::monitors() { return ReadMonitors(dpy_); }

bool X11WindowSystem::pointerPosition(int* x, int* y) {
    Window root = 0, child = 0;
    int windowX = 0, windowY = 0;
    unsigned mask = 0;
    return XQueryPointer(dpy_, DefaultRootWindow(dpy_), &root, &child, x, y, &windowX, &windowY, &mask);
}

uint64_t X11WindowSystem::monitorGeneration() {
    const double now = SecondsNow();
    if (randrEvents_ < 0) {
        // Asked for the first time: from now on the server's RandR changes come as events.
        int errorBase = 0;
        if (XRRQueryExtension(dpy_, &randrEvents_, &errorBase))
            XRRSelectInput(dpy_, DefaultRootWindow(dpy_),
                           RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
        else
            randrEvents_ = 0;
        knownMonitors_ = ReadMonitors(dpy_);
        nextMonitorCheck_ = now + kMonitorRecheckSeconds;
        return monitorGeneration_;
    }
    if (!randrChanged_ && now < nextMonitorCheck_) return monitorGeneration_;
    randrChanged_ = false;
    nextMonitorCheck_ = now + kMonitorRecheckSeconds;
    std::vector<Monitor> monitors = ReadMonitors(dpy_);
    if (!SameMonitors(monitors, knownMonitors_)) {
        knownMonitors_ = std::move(monitors);
        ++monitorGeneration_;
    }
    return monitorGeneration_;
}

void X11WindowSystem::waitForEvents(double seconds) {
    XFlush(dpy_);
    if (XPending(dpy_) || seconds <= 0) return;
    // A signal (SIGTERM) interrupts the poll; nothing else wakes it but the server.
    pollfd connection{ConnectionNumber(dpy_), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(std::ceil(seconds * 1000)));
}

void X11WindowSystem::dispatchEvents() {
    while (XPending(dpy_)) {
        XEvent event;
        XNextEvent(dpy_, &event);
        if (randrEvents_ > 0 &&
            (event.type == randrEvents_ + RRScreenChangeNotify || event.type == randrEvents_ + RRNotify)) {
            XRRUpdateConfiguration(&event);
            randrChanged_ = true;
            continue;
        }
        cover_.note(event);
        for (const auto& tracked : windows_)
            if (const std::shared_ptr<X11WindowState> state = tracked.lock())
                if (state->window == event.xany.window) {
                    DeliverEvent(*state, event);
                    // Our own window moved, changed size or was reparented: what lies above it may differ.
                    if (event.type == ConfigureNotify || event.type == MapNotify || event.type == ReparentNotify)
                        cover_.invalidate();
                }
    }
    std::vector<std::shared_ptr<X11WindowState>> live;
    for (const auto& tracked : windows_)
        if (std::shared_ptr<X11WindowState> state = tracked.lock()) live.push_back(std::move(state));
    if (live.empty()) return;
    const double now = SecondsNow();
    if (now >= nextScreenCheck_) {
        nextScreenCheck_ = now + kScreenRecheckSeconds;
        const X11ScreenState read = ReadScreenState(dpy_);
        if (read.compositing != screen_->compositing) cover_.invalidate();
        *screen_ = read;
    }
    cover_.update(live, screen_->compositing);
}
