// Saver windows as Wayland surfaces: a full-screen xdg_toplevel on one output,
// an ordinary xdg_toplevel, or a layer-shell surface on the background layer.
// Buffers follow the output's scale so the saver draws in panel pixels.
#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/wayland/wayland_internal.h"

namespace {

// Time the compositor gets to answer a new surface's first commit.
constexpr double kConfigureTimeout = 5.0;

WaylandSurface& Of(void* data) { return *static_cast<WaylandSurface*>(data); }

// The integer scale to draw at: the largest of the outputs the surface shows on,
// or, before it shows anywhere, that of the output it was made for.
int IntegerScale(const WaylandSurface& s) {
    int scale = 0;
    for (const WaylandOutput* output : s.entered) scale = std::max(scale, static_cast<int>(output->scale));
    if (scale == 0 && s.target) scale = s.target->scale;
    return std::max(1, scale);
}

// Sets the buffer's size from the surface size and scale, and tells the EGL
// window and the window's owner when it changed. The new scale and size reach
// the compositor together, in the commit of the next swap.
void UpdateBuffer(WaylandSurface& s) {
    if (!s.surface || s.width <= 0 || s.height <= 0) return;
    int width, height;
    if (s.scale120 > 0 && s.viewport) {
        width = static_cast<int>(std::lround(s.width * s.scale120 / 120.0));
        height = static_cast<int>(std::lround(s.height * s.scale120 / 120.0));
        wp_viewport_set_destination(s.viewport, s.width, s.height);
        // The viewport sizes the surface now; an integer scale set before would only constrain the buffer.
        if (s.bufferScale != 1) wl_surface_set_buffer_scale(s.surface, 1);
        s.bufferScale = 1;
    } else {
        s.bufferScale = IntegerScale(s);
        width = s.width * s.bufferScale;
        height = s.height * s.bufferScale;
        if (wl_surface_get_version(s.surface) >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION)
            wl_surface_set_buffer_scale(s.surface, s.bufferScale);
    }
    if (width == s.bufferWidth && height == s.bufferHeight) return;
    s.bufferWidth = std::max(1, width);
    s.bufferHeight = std::max(1, height);
    if (s.eglWindow) {
        wl_egl_window_resize(s.eglWindow, s.bufferWidth, s.bufferHeight, 0, 0);
        if (s.onResize) s.onResize(s.bufferWidth, s.bufferHeight);
    }
}

void HandleEnter(void* data, wl_surface*, wl_output* output) {
    WaylandSurface& s = Of(data);
    WaylandOutput* entered = s.connection->outputOf(output);
    if (!entered || std::find(s.entered.begin(), s.entered.end(), entered) != s.entered.end()) return;
    s.entered.push_back(entered);
    UpdateBuffer(s);
}

void HandleLeave(void* data, wl_surface*, wl_output* output) {
    WaylandSurface& s = Of(data);
    WaylandOutput* left = s.connection->outputOf(output);
    s.entered.erase(std::remove(s.entered.begin(), s.entered.end(), left), s.entered.end());
    UpdateBuffer(s);
}

const wl_surface_listener kSurfaceListener = {HandleEnter, HandleLeave};

void HandlePreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale) {
    WaylandSurface& s = Of(data);
    s.scale120 = scale;
    UpdateBuffer(s);
}

const wp_fractional_scale_v1_listener kFractionalScaleListener = {HandlePreferredScale};

void HandleXdgSurfaceConfigure(void* data, xdg_surface* xdgSurface, uint32_t serial) {
    WaylandSurface& s = Of(data);
    xdg_surface_ack_configure(xdgSurface, serial);
    // 0 leaves the size to us: keep the one we chose.
    if (s.pendingWidth > 0 && s.pendingHeight > 0) {
        s.width = s.pendingWidth;
        s.height = s.pendingHeight;
    }
    s.configured = true;
    UpdateBuffer(s);
}

const xdg_surface_listener kXdgSurfaceListener = {HandleXdgSurfaceConfigure};

void HandleToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
    Of(data).pendingWidth = width;
    Of(data).pendingHeight = height;
}

void HandleToplevelClose(void* data, xdg_toplevel*) {
    InputEvent event;
    event.kind = InputEvent::Kind::Close;
    PostEvent(Of(data), event);
}

void HandleToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void HandleToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}

const xdg_toplevel_listener kToplevelListener = {HandleToplevelConfigure, HandleToplevelClose, HandleToplevelBounds,
                                                 HandleToplevelCapabilities};

void HandleLayerConfigure(void* data, zwlr_layer_surface_v1* layerSurface, uint32_t serial, uint32_t width,
                          uint32_t height) {
    WaylandSurface& s = Of(data);
    zwlr_layer_surface_v1_ack_configure(layerSurface, serial);
    if (width > 0 && height > 0) {
        s.width = static_cast<int>(width);
        s.height = static_cast<int>(height);
    }
    s.configured = true;
    UpdateBuffer(s);
}

void HandleLayerClosed(void* data, zwlr_layer_surface_v1*) { MarkLost(Of(data)); }

const zwlr_layer_surface_v1_listener kLayerSurfaceListener = {HandleLayerConfigure, HandleLayerClosed};

void HandleFrameDone(void* data, wl_callback* callback, uint32_t) {
    WaylandSurface& s = Of(data);
    wl_callback_destroy(callback);
    if (s.frameCallback == callback) s.frameCallback = nullptr;
}

const wl_callback_listener kFrameListener = {HandleFrameDone};

// A region over any surface size.
wl_region* WholeRegion(wl_compositor* compositor) {
    wl_region* region = wl_compositor_create_region(compositor);
    wl_region_add(region, 0, 0, INT32_MAX, INT32_MAX);
    return region;
}

void GiveRole(WaylandSurface& s, int width, int height) {
    WaylandConnection& c = *s.connection;
    if (s.role == WaylandRole::Background) {
        s.layerSurface = zwlr_layer_shell_v1_get_layer_surface(c.layerShell, s.surface, s.target->output,
                                                               ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND, "korvel3d");
        zwlr_layer_surface_v1_add_listener(s.layerSurface, &kLayerSurfaceListener, &s);
        zwlr_layer_surface_v1_set_anchor(s.layerSurface,
                                         ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                             ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        zwlr_layer_surface_v1_set_size(s.layerSurface, 0, 0);
        // -1: cover the whole output, panels' reserved edges included.
        zwlr_layer_surface_v1_set_exclusive_zone(s.layerSurface, -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(s.layerSurface,
                                                         ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
        // A wallpaper takes no input: an empty input region lets clicks reach the desktop.
        wl_region* none = wl_compositor_create_region(c.compositor);
        wl_surface_set_input_region(s.surface, none);
        wl_region_destroy(none);
        const Monitor monitor = MonitorOf(*s.target, false);
        s.width = static_cast<int>(monitor.frame.width);
        s.height = static_cast<int>(monitor.frame.height);
        return;
    }
    s.xdgSurface = xdg_wm_base_get_xdg_surface(c.wmBase, s.surface);
    xdg_surface_add_listener(s.xdgSurface, &kXdgSurfaceListener, &s);
    s.toplevel = xdg_surface_get_toplevel(s.xdgSurface);
    xdg_toplevel_add_listener(s.toplevel, &kToplevelListener, &s);
    xdg_toplevel_set_title(s.toplevel, "Korvel 3D");
    xdg_toplevel_set_app_id(s.toplevel, "korvel3d");
    if (s.role == WaylandRole::FullScreen) {
        xdg_toplevel_set_fullscreen(s.toplevel, s.target->output);
        // Until the compositor says otherwise (it may answer 0 x 0 before the window is
        // mapped), the window is the size of its output.
        const Monitor monitor = MonitorOf(*s.target, false);
        s.width = static_cast<int>(monitor.frame.width);
        s.height = static_cast<int>(monitor.frame.height);
    } else {
        s.width = std::max(1, width);
        s.height = std::max(1, height);
    }
}

void DestroyRole(WaylandSurface& s) {
    if (s.frameCallback) wl_callback_destroy(s.frameCallback);
    s.frameCallback = nullptr;
    if (s.layerSurface) zwlr_layer_surface_v1_destroy(s.layerSurface);
    if (s.toplevel) xdg_toplevel_destroy(s.toplevel);
    if (s.xdgSurface) xdg_surface_destroy(s.xdgSurface);
    if (s.fractionalScale) wp_fractional_scale_v1_destroy(s.fractionalScale);
    if (s.viewport) wp_viewport_destroy(s.viewport);
    if (s.surface) wl_surface_destroy(s.surface);
    s.layerSurface = nullptr;
    s.toplevel = nullptr;
    s.xdgSurface = nullptr;
    s.fractionalScale = nullptr;
    s.viewport = nullptr;
    s.surface = nullptr;
}

class WaylandWindow : public SaverWindow {
public:
    explicit WaylandWindow(std::shared_ptr<WaylandSurface> state) : state_(std::move(state)) {
        state_->onResize = [this](int width, int height) { resized(width, height); };
    }

    ~WaylandWindow() override {
        WaylandSurface& s = *state_;
        WaylandConnection& c = *s.connection;
        c.surfaces.erase(std::remove(c.surfaces.begin(), c.surfaces.end(), &s), c.surfaces.end());
        for (auto& seat : c.seats) {
            if (seat->keyboardFocus == s.surface) seat->keyboardFocus = nullptr;
            if (seat->pointerFocus == s.surface) seat->pointerFocus = nullptr;
        }
        DestroyEglSurface(s);
        if (s.eglWindow) wl_egl_window_destroy(s.eglWindow);
        s.eglWindow = nullptr;
        DestroyRole(s);
        s.onResize = nullptr;
        s.lost = true;
        if (!c.broken) wl_display_flush(c.display);
    }

    WaylandWindow(const WaylandWindow&) = delete;
    WaylandWindow& operator=(const WaylandWindow&) = delete;

    // A Wayland surface is on screen once a buffer is committed to it, which
    // the first swap does; here the configure that allows it has come and the
    // compositor has every request so far.
    void show() override {
        DispatchUntil(
            *state_->connection, [this] { return state_->configured || state_->lost; }, kConfigureTimeout);
        if (!state_->connection->broken) wl_display_roundtrip(state_->connection->display);
        DispatchWayland(*state_->connection);
    }

    std::vector<InputEvent> takeEvents() override {
        std::vector<InputEvent> events;
        events.swap(state_->events);
        return events;
    }

    bool lost() const override { return state_->lost; }
    std::string pausedReason() const override {
        return state_->frameCallback && !state_->lost ? "waiting for the compositor" : "";
    }
    // Wayland has no grab: the compositor gives a full-screen surface the focus. Without a
    // seat there is no input to give.
    bool grabInput() override { return !state_->connection->seats.empty(); }

    Rect contentBounds() const override {
        return {0.0f, 0.0f, static_cast<float>(state_->bufferWidth), static_cast<float>(state_->bufferHeight)};
    }

    std::optional<Monitor> monitor() const override {
        const WaylandOutput* output = state_->target;
        if (!output && !state_->entered.empty()) output = state_->entered.front();
        if (!output) return std::nullopt;
        for (const Monitor& monitor : state_->connection->monitors())
            if (monitor.number == static_cast<int32_t>(output->globalName)) return monitor;
        return std::nullopt;
    }

    std::optional<Monitor> mainMonitor() const override { return MainMonitorOf(state_->connection->monitors()); }

    std::unique_ptr<GLContext> createContext(const PixelFormat& format) override {
        return CreateEglContext(state_, format);
    }

private:
    std::shared_ptr<WaylandSurface> state_;
};

}  // namespace

void PostEvent(WaylandSurface& surface, const InputEvent& event) {
    if (!surface.lost) surface.events.push_back(event);
}

void RequestFrameCallback(WaylandSurface& surface) {
    if (!surface.surface || surface.frameCallback) return;
    surface.frameCallback = wl_surface_frame(surface.surface);
    wl_callback_add_listener(surface.frameCallback, &kFrameListener, &surface);
}

void MarkLost(WaylandSurface& surface) {
    if (surface.lost) return;
    InputEvent event;
    event.kind = InputEvent::Kind::Destroyed;
    surface.events.push_back(event);
    surface.lost = true;
}

void ForgetOutput(WaylandConnection& connection, WaylandOutput& output) {
    for (WaylandSurface* s : connection.surfaces) {
        s->entered.erase(std::remove(s->entered.begin(), s->entered.end(), &output), s->entered.end());
        if (s->target != &output) continue;
        s->target = nullptr;
        // A saver made for this output has nothing left to cover.
        if (s->role != WaylandRole::Window) MarkLost(*s);
    }
}

void OutputChanged(WaylandConnection& connection, WaylandOutput& output) {
    for (WaylandSurface* s : connection.surfaces)
        if (s->target == &output || std::find(s->entered.begin(), s->entered.end(), &output) != s->entered.end())
            UpdateBuffer(*s);
}

std::unique_ptr<SaverWindow> CreateWaylandWindow(const std::shared_ptr<WaylandConnection>& connection, WaylandRole role,
                                                 WaylandOutput* target, int width, int height, std::string* error) {
    WaylandConnection& c = *connection;
    if (c.broken) {
        if (error) *error = "the connection to the Wayland compositor is broken";
        return nullptr;
    }
    auto state = std::make_shared<WaylandSurface>();
    WaylandSurface& s = *state;
    s.connection = connection;
    s.role = role;
    s.target = target;
    s.surface = wl_compositor_create_surface(c.compositor);
    wl_surface_add_listener(s.surface, &kSurfaceListener, &s);
    if (c.fractionalScaleManager && c.viewporter) {
        s.viewport = wp_viewporter_get_viewport(c.viewporter, s.surface);
        s.fractionalScale = wp_fractional_scale_manager_v1_get_fractional_scale(c.fractionalScaleManager, s.surface);
        wp_fractional_scale_v1_add_listener(s.fractionalScale, &kFractionalScaleListener, &s);
    }
    GiveRole(s, width, height);
    // The saver draws every pixel and chooses a buffer without alpha: nothing below needs drawing.
    wl_region* opaque = WholeRegion(c.compositor);
    wl_surface_set_opaque_region(s.surface, opaque);
    wl_region_destroy(opaque);
    c.surfaces.push_back(&s);
    auto window = std::make_unique<WaylandWindow>(state);
    wl_surface_commit(s.surface);
    if (!DispatchUntil(
            c, [&s] { return s.configured || s.lost; }, kConfigureTimeout) ||
        s.lost) {
        if (error)
            *error = c.broken ? "the Wayland compositor closed the connection while making the window"
                              : "the Wayland compositor did not configure the new window";
        return nullptr;
    }
    UpdateBuffer(s);
    s.eglWindow = wl_egl_window_create(s.surface, s.bufferWidth, s.bufferHeight);
    if (!s.eglWindow) {
        if (error) *error = "wl_egl_window_create failed";
        return nullptr;
    }
    return window;
}
