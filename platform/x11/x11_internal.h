#pragma once
// The X11 back end's one internal header: Xlib, RandR and GLX, and what its
// files share (a window's Xlib state, the error handler, the monitor list).
// Nothing outside platform/x11/ includes it.
#include <GL/glx.h>
#include <GL/glxext.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display_survey.h"
#include "platform/monitor.h"
#include "platform/window_system.h"
#include "platform/x11/cover_geometry.h"

// What the whole display says of whether anything of ours can be seen, read once a second.
struct X11ScreenState {
    bool compositing = false;  // a compositing manager owns _NET_WM_CM_S<screen>
    bool monitorsOff = false;  // DPMS has the monitors in standby, suspend or off
};

// The Xlib side of a window, shared by the window and the contexts that draw into it.
struct X11WindowState {
    Display* dpy = nullptr;
    Window window = 0;
    Window root = 0;
    Colormap colormap = 0;   // ours to free; 0 for another client's window
    Cursor blankCursor = 0;  // ours to free
    XVisualInfo visual{};
    bool foreign = false;
    bool desktop = false;  // a wallpaper: mapped under every other window
    bool lost = false;     // destroyed by another client, or refused by the server
    int width = 0, height = 0;
    std::vector<InputEvent> events;         // since the window last took them
    std::function<void(int, int)> resized;  // the window's resize handler
    // Whether it can be seen: its own events, the stacking of the windows above it, the display.
    bool mapped = false;
    bool iconic = false;    // WM_STATE says IconicState
    bool obscured = false;  // VisibilityFullyObscured (meaningless under a compositing manager)
    bool covered = false;   // other clients' windows above it cover all of it
    std::shared_ptr<const X11ScreenState> screen;
};

// Why the window draws nothing now ("covered", "not mapped", "iconified", "monitors off
// (DPMS)"); "" while it may be seen.
std::string PausedReason(const X11WindowState& state);
// Whether the window's WM_STATE says a window manager iconified it.
bool ReadIconic(Display* dpy, Window window);
// Adds to the events this connection selects on a window, keeping those selected before
// (the root's are selected by several parts of the back end).
void AddEventMask(Display* dpy, Window window, long mask);

// Whether a compositing manager runs and whether DPMS has the monitors off.
X11ScreenState ReadScreenState(Display* dpy);

// Which of our windows other clients' windows cover, from the server's stacking order:
// the root's children bottom to top (override-redirect windows too, which no window
// manager lists), each standing for the client _NET_CLIENT_LIST_STACKING says it frames,
// read into cover_geometry.h's records, which decide. Read again only after an event that
// may change it.
class X11CoverWatch {
public:
    explicit X11CoverWatch(Display* dpy);
    // Marks the stacking stale when the event may change it.
    void note(const XEvent& event);
    void invalidate() { stale_ = true; }
    // Sets each window's covered flag, when the stacking may have changed since the last time.
    void update(const std::vector<std::shared_ptr<X11WindowState>>& windows, bool compositing);

private:
    void follow(Window client);
    // One of our windows and where its top-level window stands among the root's children.
    CoveredWindow place(const X11WindowState& state, const std::vector<Window>& children) const;
    // The record of a child of the root (top), whose _NET_WM_STATE is that of the client it
    // frames (shown; the child itself where it frames none).
    StackedWindow readStacked(Window top, Window shown, bool compositing) const;

    Display* dpy_;
    Window root_;
    bool stale_ = true;
    bool selected_ = false;            // the root's events, selected once a window of ours needs them
    std::map<Window, bool> followed_;  // other clients' windows whose changes we select
    Atom stacking_, active_, wmState_, netWmState_, hidden_, frameExtents_;
};

// Whether the display answers GLX at all (a live connection with the extension).
bool HasGLX(Display* dpy);

// GLX_MESA_query_renderer's two queries on that screen; both null where its GLX lacks them.
struct RendererQueries {
    PFNGLXQUERYRENDERERINTEGERMESAPROC integer = nullptr;
    PFNGLXQUERYRENDERERSTRINGMESAPROC string = nullptr;
};
RendererQueries QueryRendererFunctions(Display* dpy, int screen);

// Turns an event of the window's into its state: size, end, input.
void DeliverEvent(X11WindowState& state, const XEvent& event);

// One X error handler for the whole process, installed while any connection or
// trap of ours is open, and chained to the one it replaced (GDK's, under the sheet):
//  - an error about a watched window marks that window lost;
//  - an error inside an X11ErrorTrap on the trap's display is recorded by the trap;
//  - any other error on our connections is logged; errors on other connections go
//    to the previous handler.
void WatchConnection(Display* dpy);
void UnwatchConnection(Display* dpy);
void WatchWindow(X11WindowState* state);
void UnwatchWindow(X11WindowState* state);

// Records the X errors of one display between its construction and failed().
class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* dpy);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;
    // Waits for the server's answers so far; true when any of them was an error.
    bool failed();

    Display* display() const { return dpy_; }
    void record() { failed_ = true; }

private:
    Display* dpy_;
    bool failed_ = false;
    X11ErrorTrap* outer_;
};

// False once the connection to the server is broken: Xlib and GLX calls on it
// would then end the process (or crash inside the driver).
bool ConnectionAlive(Display* dpy);

// A RandR monitor and the output that shows it (0 when it has none).
struct MonitorReading {
    Monitor monitor;
    RROutput output = 0;
};

// The RandR monitors of the display's default screen, numbered by their name
// atoms (stable while a monitor exists); the whole screen as one monitor where
// the server has no monitor list. The one reading of the monitor list that
// windows, the main-display rule and the capability survey all number by.
std::vector<MonitorReading> ReadMonitorList(Display* dpy);
// The same, monitors only.
std::vector<Monitor> ReadMonitors(Display* dpy);
// Whether the server has RandR 1.5's monitor list.
bool HasMonitorList(Display* dpy);
// The vertical refresh of the mode driving an output, from the mode's timings;
// 0 when the output drives nothing or its mode has no timings (a virtual server's).
double OutputRefreshRate(Display* dpy, RROutput output);

// Device pixels per unit the desktop asks for: the larger of GDK_SCALE (a whole
// number) and Xft.dpi / 96; 1 when neither is set.
double DesktopScale(Display* dpy);

// A capability survey's connection, closed when the survey goes.
struct DisplaySurvey::Connection {
    Display* dpy = nullptr;
    ~Connection();
};

class X11WindowSystem;

// A window of the X server that views draw into with GLX: an ordinary resizable
// window, a full-screen window over one monitor, a desktop window under every
// other, or a window of another client given by id (an XScreenSaver host's).
class X11Window : public SaverWindow {
public:
    explicit X11Window(std::shared_ptr<X11WindowState> state);
    ~X11Window() override;
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    Rect contentBounds() const override;
    std::optional<Monitor> monitor() const override;
    std::optional<Monitor> mainMonitor() const override;
    std::unique_ptr<GLContext> createContext(const PixelFormat& format) override;
    void show() override;
    std::vector<InputEvent> takeEvents() override;
    bool lost() const override { return state_->lost; }
    std::string pausedReason() const override { return PausedReason(*state_); }
    bool grabInput() override;

    Window id() const { return state_->window; }

private:
    std::shared_ptr<X11WindowState> state_;
};

// An OpenGL context made with GLX that draws into one X window.
class GLXDrawingContext : public GLContext {
public:
    // Takes the GLX context and destroys it when it goes.
    GLXDrawingContext(std::shared_ptr<X11WindowState> window, GLXContext context, bool accelerated);
    ~GLXDrawingContext() override;
    GLXDrawingContext(const GLXDrawingContext&) = delete;
    GLXDrawingContext& operator=(const GLXDrawingContext&) = delete;

    // Through GLX_EXT_swap_control, else GLX_MESA_swap_control. For a software
    // renderer the interval is 0: its emulated retrace wait (Mesa on Xvfb) costs
    // up to half the frame rate, and the host's ticks pace its frames anyway.
    void setSwapInterval(int interval) override;
    bool makeCurrent() override;
    void swapBuffers() override;

private:
    std::shared_ptr<X11WindowState> window_;
    GLXContext context_;
    bool accelerated_;
};

// Chooses the GLX visual, or says what the display lacks.
XVisualInfo* ChooseVisual(Display* dpy, int screen, const PixelFormat& format);
// What a visual lacks of the format, for the log; "" when it has it all.
std::string VisualShortfall(Display* dpy, XVisualInfo* visual, const PixelFormat& format);
// False when the screen's renderer says it is software only.
bool RendererAccelerated(Display* dpy, int screen);
// A GLX configuration value of the visual; 0 when GLX cannot say.
int VisualConfig(Display* dpy, XVisualInfo* visual, int attribute);

class X11WindowSystem : public WindowSystem {
public:
    explicit X11WindowSystem(Display* dpy);
    ~X11WindowSystem() override;
    X11WindowSystem(const X11WindowSystem&) = delete;
    X11WindowSystem& operator=(const X11WindowSystem&) = delete;

    const char* name() const override { return "X11"; }
    std::vector<Monitor> monitors() override;
    std::unique_ptr<SaverWindow> createFullScreen(const Monitor& monitor, const PixelFormat& format,
                                                  std::string* error) override;
    std::unique_ptr<SaverWindow> createWindow(int width, int height, const PixelFormat& format,
                                              std::string* error) override;
    std::unique_ptr<SaverWindow> createBackground(const Monitor& monitor, const PixelFormat& format,
                                                  std::string* error) override;
    std::unique_ptr<SaverWindow> adoptWindow(unsigned long id, std::string* error) override;
    bool pointerPosition(int* x, int* y) override;
    double desktopScale() const override { return DesktopScale(dpy_); }
    unsigned long visualFor(const PixelFormat& format) override;
    uint64_t monitorGeneration() override;
    void waitForEvents(double seconds) override;
    void dispatchEvents() override;

    Display* display() const { return dpy_; }
    // The display's state every window reads (compositing manager, DPMS).
    std::shared_ptr<const X11ScreenState> screenState() const { return screen_; }
    // A new window of ours: the system hands it its events for as long as it lives.
    std::unique_ptr<SaverWindow> track(std::shared_ptr<X11WindowState> state);

private:
    Display* dpy_;
    std::vector<std::weak_ptr<X11WindowState>> windows_;
    // The monitor list as last read, and when to read it again: RandR tells of outputs
    // and screens changing, but not of a monitor added with `xrandr --setmonitor`.
    int randrEvents_ = -1;  // RandR's first event number; -1 until a host follows monitors
    bool randrChanged_ = false;
    double nextMonitorCheck_ = 0;
    std::vector<Monitor> knownMonitors_;
    uint64_t monitorGeneration_ = 0;
    // What decides whether the windows can be seen; the display's part read once a second.
    std::shared_ptr<X11ScreenState> screen_ = std::make_shared<X11ScreenState>();
    double nextScreenCheck_ = 0;
    X11CoverWatch cover_;
};

// Ends the process with the message and status of a lost server when the
// connection is broken (checked after a round trip, so a server that died a
// moment ago is seen). Called before each GLX step of set-up: Mesa's GLX may
// crash on a dead connection instead of failing.
void ExitIfConnectionLost(Display* dpy);
// The IO error handler's message and status: "lost the connection to the X display", 1.
[[noreturn]] void ExitLostConnection();
