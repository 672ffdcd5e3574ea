#pragma once
// The Wayland back end's shared state, one file per concern around it:
// wl_init.cpp (connection, registry, the WindowSystem), wl_monitor.cpp
// (outputs), wl_window.cpp (surfaces and their roles), egl_context.cpp (EGL),
// wl_input.cpp (seat, keyboard, pointer). Only platform/wayland/ includes it.
//
// Everything hangs off one WaylandConnection, shared (std::shared_ptr) by the
// WindowSystem, its windows and their GL contexts, so that whichever goes last
// still has a live wl_display and EGLDisplay to release its objects on.
#include <EGL/egl.h>
#include <wayland-client.h>
#include <wayland-egl.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/wayland/protocols/fractional-scale-v1-client-protocol.h"
#include "platform/wayland/protocols/viewporter-client-protocol.h"
// The layer shell's generated C names an argument "namespace", a C++ keyword.
#define namespace layer_namespace
#include "platform/wayland/protocols/wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
#include "platform/wayland/protocols/xdg-output-unstable-v1-client-protocol.h"
#include "platform/wayland/protocols/xdg-shell-client-protocol.h"
#include "platform/window_system.h"

struct WaylandConnection;

// Lets go of a protocol object the compositor keeps state for: its `release` request
// where the bound version has one, else the plain destroy. Nothing for a null object.
template <typename Object>
void ReleaseOrDestroy(Object* object, uint32_t releaseSince, void (*release)(Object*), void (*destroy)(Object*)) {
    if (!object) return;
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(object)) >= releaseSince)
        release(object);
    else
        destroy(object);
}

// ---- outputs (wl_monitor.cpp) ----

// One wl_output and what the compositor said about it. Listed as a monitor once
// its first "done" has come.
struct WaylandOutput {
    WaylandConnection* connection = nullptr;
    uint32_t globalName = 0;  // the registry's name: unique, never 0, so it numbers the monitor
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    std::string name;      // wl_output v4 "name", else xdg-output's
    int32_t x = 0, y = 0;  // wl_output geometry: the position in the compositor's space
    int32_t transform = WL_OUTPUT_TRANSFORM_NORMAL;
    int32_t modeWidth = 0, modeHeight = 0;  // the current mode, in panel pixels
    int32_t scale = 1;
    bool hasLogical = false;  // xdg-output's logical position and size below
    int32_t logicalX = 0, logicalY = 0, logicalWidth = 0, logicalHeight = 0;
    bool done = false;
};

// Binds a wl_output global (and its xdg-output when the manager is bound).
void AddOutput(WaylandConnection& connection, uint32_t globalName, uint32_t version);
// Binds the xdg-output of an output bound before the manager was.
void WatchLogicalGeometry(WaylandOutput& output);
// Destroys an output's objects (the global went away, or the connection ends).
void DestroyOutput(WaylandOutput& output);
// The monitor an output is, in desktop pixels.
Monitor MonitorOf(const WaylandOutput& output, bool primary);

// ---- input (wl_input.cpp) ----

struct WaylandSeat {
    WaylandConnection* connection = nullptr;
    uint32_t globalName = 0;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_pointer* pointer = nullptr;
    xkb_context* xkb = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* keyState = nullptr;
    wl_surface* keyboardFocus = nullptr;
    wl_surface* pointerFocus = nullptr;
    int pointerX = 0, pointerY = 0;  // on pointerFocus, in surface coordinates
};

void AddSeat(WaylandConnection& connection, uint32_t globalName, uint32_t version);
void DestroySeat(WaylandSeat& seat);

// ---- surfaces (wl_window.cpp) ----

enum class WaylandRole { FullScreen, Window, Background };

// A window's Wayland and EGL objects and what the compositor told it. The
// window owns it; its GL contexts share it, and find it emptied (lost, no
// EGL surface) once the window is gone.
struct WaylandSurface {
    std::shared_ptr<WaylandConnection> connection;
    WaylandRole role = WaylandRole::Window;
    // The output a full-screen or background surface covers; null once it went away.
    WaylandOutput* target = nullptr;

    wl_surface* surface = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    zwlr_layer_surface_v1* layerSurface = nullptr;
    wp_viewport* viewport = nullptr;
    wp_fractional_scale_v1* fractionalScale = nullptr;

    wl_egl_window* eglWindow = nullptr;
    EGLSurface eglSurface = EGL_NO_SURFACE;
    EGLConfig eglConfig = nullptr;

    // Surface size in desktop pixels: the compositor's last configure, or our own choice.
    int width = 0, height = 0;
    int pendingWidth = 0, pendingHeight = 0;  // a toplevel configure not yet sealed by xdg_surface's
    int bufferScale = 1;                      // the integer scale, when no fractional one is given
    uint32_t scale120 = 0;                    // the fractional scale in 120ths; 0 when the compositor sends none
    int bufferWidth = 0, bufferHeight = 0;
    std::vector<WaylandOutput*> entered;  // the outputs the surface shows on

    // The compositor's frame callback for the last frame drawn; null once it came, or before
    // any frame. The next frame waits for it: sway sends none to a surface it does not show.
    wl_callback* frameCallback = nullptr;

    bool configured = false;
    bool lost = false;
    std::vector<InputEvent> events;
    std::function<void(int width, int height)> onResize;
};

// Hands an event to the surface's window (the seat and outputs use it).
void PostEvent(WaylandSurface& surface, const InputEvent& event);
// Asks for the frame callback of the frame about to be committed (by the swap).
void RequestFrameCallback(WaylandSurface& surface);
// The surface is gone for good: lost, with one Destroyed event.
void MarkLost(WaylandSurface& surface);
// The output left the compositor: surfaces on it are told, and forget it.
void ForgetOutput(WaylandConnection& connection, WaylandOutput& output);
// The output's description changed (its scale): surfaces on it redo their buffers.
void OutputChanged(WaylandConnection& connection, WaylandOutput& output);

// ---- EGL (egl_context.cpp) ----

// The connection's EGLDisplay, made and initialised on first use; EGL_NO_DISPLAY, with *error, when Mesa
// cannot drive this compositor.
EGLDisplay EglDisplayOf(WaylandConnection& connection, std::string* error);
void TerminateEgl(WaylandConnection& connection);
// The config a context for the format draws with; false, with *error, when the display has none.
bool ChooseEglConfig(EGLDisplay display, const PixelFormat& format, EGLConfig* config, std::string* error);
// Releases the surface's EGL surface (before its wl_egl_window and wl_surface go).
void DestroyEglSurface(WaylandSurface& surface);
std::unique_ptr<GLContext> CreateEglContext(const std::shared_ptr<WaylandSurface>& surface, const PixelFormat& format);

// ---- connection (wl_init.cpp) ----

struct WaylandConnection {
    ~WaylandConnection();

    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    xdg_wm_base* wmBase = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    zxdg_output_manager_v1* outputManager = nullptr;
    wp_viewporter* viewporter = nullptr;
    wp_fractional_scale_manager_v1* fractionalScaleManager = nullptr;
    bool hasShm = false;

    std::vector<std::unique_ptr<WaylandOutput>> outputs;  // in the order the compositor announced them
    std::vector<std::unique_ptr<WaylandSeat>> seats;
    std::vector<WaylandSurface*> surfaces;  // every live window's, for input and output changes

    EGLDisplay egl = EGL_NO_DISPLAY;
    bool eglFailed = false;
    std::string eglError;
    bool broken = false;  // the connection failed; every surface has been told
    std::string compositorName;   // for messages: the socket connected to ("wayland-1")
    uint64_t monitorChanges = 0;  // outputs described anew, added or removed
    bool seatRemoved = false;     // a seat the compositor had went away

    WaylandSurface* surfaceOf(wl_surface* surface) const;
    WaylandOutput* outputOf(wl_output* output) const;
    WaylandOutput* outputNumbered(int32_t number) const;
    // The outputs that are monitors (announced completely), in order.
    std::vector<Monitor> monitors() const;
};

// Waits up to the seconds for the compositor to send something and reads it
// into the queue (not dispatched). True when something is queued.
bool WaitForWayland(WaylandConnection& connection, double seconds);
// Dispatches whatever is queued or readable now; on a broken connection, every surface is lost.
void DispatchWayland(WaylandConnection& connection);
// Dispatches until done() or the seconds ran out; false on time out or a broken connection.
bool DispatchUntil(WaylandConnection& connection, const std::function<bool()>& done, double seconds);

// The surfaces made by createFullScreen / createWindow / createBackground.
std::unique_ptr<SaverWindow> CreateWaylandWindow(const std::shared_ptr<WaylandConnection>& connection, WaylandRole role,
                                                 WaylandOutput* target, int width, int height, std::string* error);
