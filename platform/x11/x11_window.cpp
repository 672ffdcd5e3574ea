// The X11 back end's windows: choosing a GLX visual, creating our own windows
// (ordinary, full screen, desktop), adopting another client's, and turning
// their events into the host's input events.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "base/log_once.h"
#include "platform/x11/x11_internal.h"

namespace {

// Whether a window can be seen: mapped, iconified (WM_STATE), fully obscured.
constexpr long kSeenEvents = StructureNotifyMask | VisibilityChangeMask | PropertyChangeMask;
constexpr long kOwnEvents = kSeenEvents | ExposureMask | KeyPressMask | ButtonPressMask | PointerMotionMask;
// Another client's window: its input is that client's (a second client may not
// select button presses), so only its size, end and visibility are watched.
constexpr long kForeignEvents = kSeenEvents | ExposureMask;
// A desktop window takes no input: clicks and keys belong to the desktop's own windows.
constexpr long kDesktopEvents = kSeenEvents | ExposureMask;

constexpr char kTitle[] = "Korvel 3D";
// WM_CLASS: the settings sheet's GTK windows carry the same (g_set_prgname, gdk_set_program_class).
constexpr char kClassName[] = "korvel3d";
constexpr char kClassClass[] = "Korvel3D";
// The smallest ordinary window, in pixels at the desktop's usual scale: below it the
// glyphs are specks.
constexpr int kMinWindowWidth = 160, kMinWindowHeight = 120;

// 32-bit colour is 8 bits for each of red, green and blue (the rest is padding or alpha).
Cursor BlankCursor(Display* dpy, Window window) {
    static const char bits[1] = {0};
    Pixmap pixmap = XCreateBitmapFromData(dpy, window, bits, 1, 1);
    XColor black{};
    Cursor cursor = XCreatePixmapCursor(dpy, pixmap, pixmap, &black, &black, 0, 0);
    XFreePixmap(dpy, pixmap);
    return cursor;
}

Atom Intern(Display* dpy, const char* name) { return XInternAtom(dpy, name, False); }

// What window managers, task bars and pagers read of every window of ours: the title
// (Latin-1 and UTF-8), the class shared with the settings sheet, the machine and the
// process, so that "close" on a hung saver can end it.
void SetIdentity(Display* dpy, Window window) {
    XTextProperty name{};
    char* title = const_cast<char*>(kTitle);
    if (XStringListToTextProperty(&title, 1, &name)) {
        XClassHint hint{const_cast<char*>(kClassName), const_cast<char*>(kClassClass)};
        // Also sets WM_CLIENT_MACHINE from the host name.
        XSetWMProperties(dpy, window, &name, &name, nullptr, 0, nullptr, nullptr, &hint);
        XFree(name.value);
    }
    const Atom utf8 = Intern(dpy, "UTF8_STRING");
    for (const char* property : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"})
        XChangeProperty(dpy, window, Intern(dpy, property), utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(kTitle), static_cast<int>(std::strlen(kTitle)));
    const long pid = static_cast<long>(getpid());
    XChangeProperty(dpy, window, Intern(dpy, "_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
}

std::shared_ptr<X11WindowState> NewOwnWindow(Display* dpy, const PixelFormat& format, Rect frame, bool overrideRedirect,
                                             long events, std::string* error) {
    ExitIfConnectionLost(dpy);
    const int screen = DefaultScreen(dpy);
    XVisualInfo* visual = ChooseVisual(dpy, screen, format);
    if (!visual) {
        if (error) *error = "the X display offers no OpenGL visual with double buffering and a depth buffer";
        return nullptr;
    }
    auto state = std::make_shared<X11WindowState>();
    state->dpy = dpy;
    state->visual = *visual;
    XFree(visual);
    state->root = RootWindow(dpy, screen);
    state->colormap = XCreateColormap(dpy, state->root, state->visual.visual, AllocNone);
    state->width = std::max(1, static_cast<int>(frame.width));
    state->height = std::max(1, static_cast<int>(frame.height));

    XSetWindowAttributes attributes{};
    attributes.colormap = state->colormap;
    attributes.border_pixel = 0;
    attributes.background_pixel = BlackPixel(dpy, screen);
    attributes.event_mask = events;
    attributes.override_redirect = overrideRedirect;
    state->window = XCreateWindow(
        dpy, state->root, static_cast<int>(frame.x), static_cast<int>(frame.y), static_cast<unsigned>(state->width),
        static_cast<unsigned>(state->height), 0, state->visual.depth, InputOutput, state->visual.visual,
        CWColormap | CWBorderPixel | CWBackPixel | CWEventMask | CWOverrideRedirect, &attributes);
    SetIdentity(dpy, state->window);
    return state;
}

void SetAtoms(Display* dpy, Window window, const char* property, std::initializer_list<const char*> values) {
    std::vector<Atom> atoms;
    for (const char* value : values) atoms.push_back(Intern(dpy, value));
    XChangeProperty(dpy, window, Intern(dpy, property), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
}

}  // namespace

XVisualInfo* ChooseVisual(Display* dpy, int screen, const PixelFormat& format) {
    const int channel = ChannelBits(format.colorSize);
    std::vector<int> attributes = {GLX_RGBA, GLX_RED_SIZE, channel, GLX_GREEN_SIZE, channel, GLX_BLUE_SIZE, channel};
    if (format.depthSize > 0) attributes.insert(attributes.end(), {GLX_DEPTH_SIZE, format.depthSize});
    if (format.doubleBuffer) attributes.push_back(GLX_DOUBLEBUFFER);
    attributes.push_back(None);
    return glXChooseVisual(dpy, screen, attributes.data());
}

int VisualConfig(Display* dpy, XVisualInfo* visual, int attribute) {
    int value = 0;
    if (glXGetConfig(dpy, visual, attribute, &value) != 0) return 0;
    return value;
}

std::string VisualShortfall(Display* dpy, XVisualInfo* visual, const PixelFormat& format) {
    std::string missing;
    if (format.doubleBuffer && !VisualConfig(dpy, visual, GLX_DOUBLEBUFFER)) missing += " double buffering";
    if (VisualConfig(dpy, visual, GLX_DEPTH_SIZE) < format.depthSize)
        missing += " a depth buffer of " + std::to_string(format.depthSize) + " bits";
    const int channel = ChannelBits(format.colorSize);
    if (VisualConfig(dpy, visual, GLX_RED_SIZE) < channel || VisualConfig(dpy, visual, GLX_GREEN_SIZE) < channel ||
        VisualConfig(dpy, visual, GLX_BLUE_SIZE) < channel)
        missing += " " + std::to_string(format.colorSize) + "-bit colour";
    return missing;
}

bool RendererAccelerated(Display* dpy, int screen) {
    const RendererQueries queries = QueryRendererFunctions(dpy, screen);
    const auto queryInteger = queries.integer;
    const auto queryString = queries.string;
    unsigned accelerated = 1;
    if (!queryInteger || !queryInteger(dpy, screen, 0, GLX_RENDERER_ACCELERATED_MESA, &accelerated) || accelerated)
        return true;
    // One line per process, however many monitors.
    const char* name = queryString ? queryString(dpy, screen, 0, GLX_RENDERER_DEVICE_ID_MESA) : nullptr;
    LogOnce::process().say(LogLevel::Warning,
                           "no accelerated OpenGL renderer on this display; drawing with the software renderer %s",
                           name ? name : "");
    return false;
}

std::unique_ptr<SaverWindow> X11WindowSystem::createWindow(int width, int height, const PixelFormat& format,
                                                           std::string* error) {
    auto state = NewOwnWindow(dpy_, format, {0, 0, static_cast<float>(width), static_cast<float>(height)}, false,
                              kOwnEvents, error);
    if (!state) return nullptr;
    Atom deleteWindow = Intern(dpy_, "WM_DELETE_WINDOW");
    XSetWMProtocols(dpy_, state->window, &deleteWindow, 1);
    // A window asked smaller than the minimum keeps its size: the least of the two.
    const double scale = desktopScale();
    XSizeHints size{};
    size.flags = PSize | PMinSize;
    size.width = state->width, size.height = state->height;
    size.min_width = std::min(state->width, static_cast<int>(kMinWindowWidth * scale));
    size.min_height = std::min(state->height, static_cast<int>(kMinWindowHeight * scale));
    XSetWMNormalHints(dpy_, state->window, &size);
    return track(std::move(state));
}

std::unique_ptr<SaverWindow> X11WindowSystem::createFullScreen(const Monitor& monitor, const PixelFormat& format,
                                                               std::string* error) {
    // Override-redirect: no window manager moves, decorates or stacks it below a panel.
    auto state = NewOwnWindow(dpy_, format, monitor.frame, true, kOwnEvents, error);
    if (!state) return nullptr;
    state->blankCursor = BlankCursor(dpy_, state->window);
    XDefineCursor(dpy_, state->window, state->blankCursor);
    return track(std::move(state));
}

std::unique_ptr<SaverWindow> X11WindowSystem::createBackground(const Monitor& monitor, const PixelFormat& format,
                                                               std::string* error) {
    auto state = NewOwnWindow(dpy_, format, monitor.frame, false, kDesktopEvents, error);
    if (!state) return nullptr;
    state->desktop = true;
    // A desktop window, as live-wallpaper programs make it: the window manager keeps it
    // below everything, on every workspace, out of the task bar and the pager.
    SetAtoms(dpy_, state->window, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DESKTOP"});
    SetAtoms(dpy_, state->window, "_NET_WM_STATE",
             {"_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
    const long allDesktops = 0xFFFFFFFF;
    XChangeProperty(dpy_, state->window, Intern(dpy_, "_NET_WM_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&allDesktops), 1);
    // Placed where asked, never focused.
    XSizeHints size{};
    size.flags = PPosition | PSize;
    size.x = static_cast<int>(monitor.frame.x), size.y = static_cast<int>(monitor.frame.y);
    size.width = state->width, size.height = state->height;
    XSetWMNormalHints(dpy_, state->window, &size);
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = False;
    XSetWMHints(dpy_, state->window, &hints);
    return track(std::move(state));
}

unsigned long X11WindowSystem::visualFor(const PixelFormat& format) {
    XVisualInfo* visual = ChooseVisual(dpy_, DefaultScreen(dpy_), format);
    if (!visual) return 0;
    const unsigned long id = visual->visualid;
    XFree(visual);
    return id;
}

std::unique_ptr<SaverWindow> X11WindowSystem::adoptWindow(unsigned long id, std::string* error) {
    ExitIfConnectionLost(dpy_);
    if (id == 0) id = DefaultRootWindow(dpy_);  // -root
    XWindowAttributes attributes{};
    bool exists = false;
    {
        X11ErrorTrap trap(dpy_);
        exists = XGetWindowAttributes(dpy_, id, &attributes) != 0;
        exists = !trap.failed() && exists;
    }
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx", id);
    if (!exists) {
        if (error) *error = std::string("no window ") + hex + " on the X display";
        return nullptr;
    }
    if (attributes.c_class == InputOnly) {
        if (error) *error = std::string("window ") + hex + " is an input-only window, which nothing can draw in";
        return nullptr;
    }
    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(attributes.visual);
    wanted.screen = XScreenNumberOfScreen(attributes.screen);
    int count = 0;
    XVisualInfo* visual = XGetVisualInfo(dpy_, VisualIDMask | VisualScreenMask, &wanted, &count);
    ExitIfConnectionLost(dpy_);
    if (!visual || !VisualConfig(dpy_, visual, GLX_USE_GL) || !VisualConfig(dpy_, visual, GLX_RGBA)) {
        if (visual) XFree(visual);
        if (error) *error = std::string("window ") + hex + " has a visual that OpenGL cannot draw in";
        return nullptr;
    }
    auto state = std::make_shared<X11WindowState>();
    state->dpy = dpy_;
    state->visual = *visual;
    XFree(visual);
    state->window = id;
    state->root = attributes.root;
    state->foreign = true;
    state->width = attributes.width;
    state->height = attributes.height;
    // Its own client maps it (or has): later maps and unmaps come as events.
    state->mapped = attributes.map_state != IsUnmapped;
    state->iconic = ReadIconic(dpy_, id);
    std::unique_ptr<SaverWindow> window = track(std::move(state));
    {
        X11ErrorTrap trap(dpy_);
        // Added to what is selected: the root's events serve the stacking too.
        AddEventMask(dpy_, id, kForeignEvents);
        if (trap.failed()) {
            if (error) *error = std::string("window ") + hex + " went away";
            return nullptr;
        }
    }
    return window;
}

X11Window::X11Window(std::shared_ptr<X11WindowState> state) : state_(std::move(state)) {
    WatchWindow(state_.get());
    state_->resized = [this](int width, int height) { resized(width, height); };
}

X11Window::~X11Window() {
    state_->resized = nullptr;
    Display* dpy = state_->dpy;
    if (ConnectionAlive(dpy)) {
        // Inside a trap: a window another client destroyed is gone already, and its
        // errors must not reach Xlib's default handler once ours is put back.
        X11ErrorTrap trap(dpy);
        if (!state_->foreign) {
            if (!state_->lost) XDestroyWindow(dpy, state_->window);
            if (state_->colormap) XFreeColormap(dpy, state_->colormap);
            if (state_->blankCursor) XFreeCursor(dpy, state_->blankCursor);
        } else if (!state_->lost && state_->window != state_->root) {
            // The root's events stay selected: the stacking of the other windows is followed there.
            XSelectInput(dpy, state_->window, NoEventMask);
        }
    }
    UnwatchWindow(state_.get());
}

Rect X11Window::contentBounds() const {
    return {0, 0, static_cast<float>(state_->width), static_cast<float>(state_->height)};
}

std::optional<Monitor> X11Window::monitor() const {
    if (state_->lost) return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    {
        X11ErrorTrap trap(state_->dpy);
        if (!XTranslateCoordinates(state_->dpy, state_->window, state_->root, 0, 0, &x, &y, &child) || trap.failed())
            return std::nullopt;
    }
    return MonitorHolding(ReadMonitors(state_->dpy),
                          {static_cast<float>(x), static_cast<float>(y), static_cast<float>(state_->width),
                           static_cast<float>(state_->height)});
}

std::optional<Monitor> X11Window::mainMonitor() const { return MainMonitorOf(ReadMonitors(state_->dpy)); }

std::unique_ptr<GLContext> X11Window::createContext(const PixelFormat& format) {
    if (state_->lost) return nullptr;
    Display* dpy = state_->dpy;
    ExitIfConnectionLost(dpy);
    XVisualInfo* visual = &state_->visual;
    const std::string missing = VisualShortfall(dpy, visual, format);
    if (!missing.empty()) {
        // Our own windows were made for the format; another client's window is
        // what it is, and drawing in it as it is beats drawing nothing.
        if (!state_->foreign) return nullptr;
        Log(LogLevel::Warning, "window 0x%lx lacks%s; drawing in it all the same", state_->window, missing.c_str());
    }
    ExitIfConnectionLost(dpy);
    GLXContext context = glXCreateContext(dpy, visual, nullptr, True);
    ExitIfConnectionLost(dpy);
    if (!context) return nullptr;
    const bool accelerated = RendererAccelerated(dpy, visual->screen);
    return std::make_unique<GLXDrawingContext>(state_, context, accelerated);
}

std::vector<InputEvent> X11Window::takeEvents() {
    std::vector<InputEvent> events;
    events.swap(state_->events);
    // An error may have told of the window's end before its DestroyNotify did.
    if (state_->lost && std::none_of(events.begin(), events.end(),
                                     [](const InputEvent& e) { return e.kind == InputEvent::Kind::Destroyed; }))
        events.push_back({InputEvent::Kind::Destroyed, "", 0, 0});
    return events;
}

void X11Window::show() {
    if (state_->foreign) return;
    Display* dpy = state_->dpy;
    if (state_->desktop) {
        // Without a window manager that honours the desktop type, nothing else would put it under the windows.
        XMapWindow(dpy, state_->window);
        XLowerWindow(dpy, state_->window);
    } else {
        XMapRaised(dpy, state_->window);
    }
    XEvent event;
    do {
        XWindowEvent(dpy, state_->window, StructureNotifyMask, &event);
        DeliverEvent(*state_, event);
    } while (event.type != MapNotify);
}

bool X11Window::grabInput() {
    Display* dpy = state_->dpy;
    // Another client (a menu, a drag) may hold the input for a moment: try for about a second.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int keyboard = XGrabKeyboard(dpy, state_->window, True, GrabModeAsync, GrabModeAsync, CurrentTime);
        const int pointer = XGrabPointer(dpy, state_->window, True, ButtonPressMask | PointerMotionMask, GrabModeAsync,
                                         GrabModeAsync, None, state_->blankCursor, CurrentTime);
        if (keyboard == GrabSuccess && pointer == GrabSuccess) return true;
        if (keyboard == GrabSuccess) XUngrabKeyboard(dpy, CurrentTime);
        if (pointer == GrabSuccess) XUngrabPointer(dpy, CurrentTime);
        usleep(50000);
    }
    return false;
}
