#include <X11/Xlib-xcb.h>

#include <unistd.h>

#include <csignal>

#include <algorithm>

#include "base/log.h"
#include "platform/x11/x11_internal.h"

namespace {

// The handler's bookkeeping: our connections, our windows, the innermost trap.
struct ErrorState {
    std::vector<Display*> connections;
    std::vector<X11WindowState*> windows;
    X11ErrorTrap* trap = nullptr;
    int (*previous)(Display*, XErrorEvent*) = nullptr;
    int logged = 0;
};

ErrorState& State() {
    static ErrorState state;
    return state;
}

bool Ours(Display* dpy) {
    const auto& connections = State().connections;
    return std::find(connections.begin(), connections.end(), dpy) != connections.end();
}

int OnXError(Display* dpy, XErrorEvent* event) {
    ErrorState& state = State();
    for (X11WindowState* window : state.windows) {
        if (window->dpy != dpy || event->resourceid != window->window) continue;
        // The window went away under us (another client destroyed it); its
        // DestroyNotify may still be on its way.
        if (event->error_code == BadWindow || event->error_code == BadDrawable || event->error_code == BadMatch ||
            event->error_code >= 128) {
            window->lost = true;
            return 0;
        }
    }
    if (state.trap && state.trap->display() == dpy) {
        state.trap->record();
        return 0;
    }
    if (!Ours(dpy) && state.previous) return state.previous(dpy, event);
    if (state.logged++ < 5) {
        char text[256] = "";
        XGetErrorText(dpy, event->error_code, text, sizeof text);
        Log(LogLevel::Error, "X error: %s (request %d.%d)", text, event->request_code, event->minor_code);
    }
    return 0;
}

// Mesa's GLX reads a reply it never got when the server dies in the middle of a
// call, and crashes there. A crash while one of our connections is broken is
// that, and ends the saver as a lost server does; any other crash stays a crash.
void OnCrash(int number) {
    for (Display* dpy : State().connections)
        if (!ConnectionAlive(dpy)) {
            static const char message[] = "korvel3d: lost the connection to the X display\n";
            const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
            (void)written;
            _exit(1);
        }
    signal(number, SIG_DFL);
    raise(number);
}

void CatchCrashesOfALostServer(bool on) {
    struct sigaction action {};
    action.sa_handler = on ? OnCrash : SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, nullptr);
    sigaction(SIGBUS, &action, nullptr);
}

// Our handler is in place while a connection or a trap of ours is open; the handler
// that was there before (GDK's, under the settings sheet) comes back after.
bool NothingOfOursOpen(const ErrorState& state) { return state.connections.empty() && !state.trap; }

void InstallOurHandler(ErrorState& state) {
    state.previous = XSetErrorHandler(OnXError);
    if (state.previous == OnXError) state.previous = nullptr;
}

void RestorePreviousHandler(ErrorState& state) {
    XSetErrorHandler(state.previous);
    state.previous = nullptr;
}

}  // namespace

void WatchConnection(Display* dpy) {
    ErrorState& state = State();
    if (NothingOfOursOpen(state)) InstallOurHandler(state);
    if (state.connections.empty()) CatchCrashesOfALostServer(true);
    state.connections.push_back(dpy);
}

void UnwatchConnection(Display* dpy) {
    ErrorState& state = State();
    auto& connections = state.connections;
    connections.erase(std::remove(connections.begin(), connections.end(), dpy), connections.end());
    if (connections.empty()) CatchCrashesOfALostServer(false);
    if (NothingOfOursOpen(state)) RestorePreviousHandler(state);
}

void WatchWindow(X11WindowState* window) { State().windows.push_back(window); }

void UnwatchWindow(X11WindowState* window) {
    auto& windows = State().windows;
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

X11ErrorTrap::X11ErrorTrap(Display* dpy) : dpy_(dpy), outer_(State().trap) {
    // Errors of earlier requests are not this trap's.
    if (dpy_) XSync(dpy_, False);
    ErrorState& state = State();
    if (NothingOfOursOpen(state)) InstallOurHandler(state);
    state.trap = this;
}

X11ErrorTrap::~X11ErrorTrap() {
    if (dpy_ && ConnectionAlive(dpy_)) XSync(dpy_, False);
    ErrorState& state = State();
    state.trap = outer_;
    if (NothingOfOursOpen(state)) RestorePreviousHandler(state);
}

bool X11ErrorTrap::failed() {
    if (dpy_ && ConnectionAlive(dpy_)) XSync(dpy_, False);
    return failed_;
}

bool ConnectionAlive(Display* dpy) { return dpy && xcb_connection_has_error(XGetXCBConnection(dpy)) == 0; }

void ExitLostConnection() {
    Log(LogLevel::Error, "lost the connection to the X display");
    _exit(1);
}

void ExitIfConnectionLost(Display* dpy) {
    if (!ConnectionAlive(dpy)) ExitLostConnection();
    XSync(dpy, False);  // a broken connection here calls the IO error handler
    if (!ConnectionAlive(dpy)) ExitLostConnection();
}
