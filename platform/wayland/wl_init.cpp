// The connection to the compositor: its globals, waiting and dispatching, and
// the WindowSystem the hosts see.
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/wayland/wayland_internal.h"
#include "platform/wayland/wayland_window_system.h"

namespace {

// The versions written against; a compositor offering less gets what it offers.
constexpr uint32_t kCompositorVersion = 4;
constexpr uint32_t kWmBaseVersion = 2;
constexpr uint32_t kLayerShellVersion = 4;
constexpr uint32_t kOutputManagerVersion = 3;

// Binds a global at the lower of the version the compositor offers and the version this code
// handles. For example, if wl_compositor is offered at 6 it is bound at 4, and if it is offered at
// 3 it is bound at 3.
template <typename T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered, uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

// Answers each ping with the same serial as soon as it is dispatched, so the compositor keeps
// seeing this client as responsive while it waits or draws.
void HandlePing(void*, xdg_wm_base* wmBase, uint32_t serial) { xdg_wm_base_pong(wmBase, serial); }

const xdg_wm_base_listener kWmBaseListener = {HandlePing};

// Runs once for each global, first during the opening round trip and again whenever the compositor
// announces a new one. Globals are matched by interface name, and any interface not listed here is
// ignored.
void HandleGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto& c = *static_cast<WaylandConnection*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        c.compositor = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, kCompositorVersion);
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        c.wmBase = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, kWmBaseVersion);
        xdg_wm_base_add_listener(c.wmBase, &kWmBaseListener, &c);
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
        c.layerShell =
            Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, kLayerShellVersion);
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        c.outputManager = Bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version,
                                                       kOutputManagerVersion);
        // The output manager can be announced after some outputs are already bound. Those outputs
        // get their xdg_output now, and outputs that already have one are skipped.
        for (auto& output : c.outputs) WatchLogicalGeometry(*output);
    } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0) {
        c.viewporter = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
    } else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0) {
        c.fractionalScaleManager =
            Bind<wp_fractional_scale_manager_v1>(registry, name, &wp_fractional_scale_manager_v1_interface, version, 1);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        AddOutput(c, name, version);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0) {
        AddSeat(c, name, version);
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        // Mesa binds its own: software EGL presents through shared-memory buffers.
        c.hasShm = true;
    }
}

// Looks up the vanished global among the outputs and then among the seats. The removal of any
// other global is ignored.
void HandleGlobalRemove(void* data, wl_registry*, uint32_t name) {
    auto& c = *static_cast<WaylandConnection*>(data);
    for (auto it = c.outputs.begin(); it != c.outputs.end(); ++it) {
        if ((*it)->globalName != name) continue;
        // The order matters: surfaces first drop their pointers to the output, then its proxies
        // are released, and only then is the object freed. Erasing first would leave surfaces
        // pointing at freed memory.
        ForgetOutput(c, **it);
        DestroyOutput(**it);
        c.outputs.erase(it);
        ++c.monitorChanges;
        // Returns right after the erase, because the loop's iterator is no longer valid.
        return;
    }
    for (auto it = c.seats.begin(); it != c.seats.end(); ++it) {
        if ((*it)->globalName != name) continue;
        DestroySeat(**it);
        c.seats.erase(it);
        // This lets inputProblem say the seat was taken away, rather than that none was ever
        // offered.
        c.seatRemoved = true;
        return;
    }
}

const wl_registry_listener kRegistryListener = {HandleGlobal, HandleGlobalRemove};

// The compositor's socket as libwayland finds it, to name the compositor in messages.
std::string CompositorName() {
    // As in libwayland, a handed-over socket wins over WAYLAND_DISPLAY, and an unset or empty
    // WAYLAND_DISPLAY means wayland-0. For example, WAYLAND_DISPLAY=wayland-1 gives "wayland-1".
    if (const char* socket = std::getenv("WAYLAND_SOCKET")) return std::string("on WAYLAND_SOCKET ") + socket;
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return display && *display ? display : "wayland-0";
}

// Where libwayland looks for the compositor, for messages.
std::string SocketDescription() {
    // Names the variables together with their values, so an error shows where the connection was
    // sought.
    if (const char* socket = std::getenv("WAYLAND_SOCKET")) return std::string("WAYLAND_SOCKET=") + socket;
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string where = std::string("WAYLAND_DISPLAY=") + (display ? display : "(unset, so wayland-0)");
    where += std::string(", XDG_RUNTIME_DIR=") + (runtime ? runtime : "(unset)");
    return where;
}

// Only the first call has any effect. It marks every open surface lost, which queues a Destroyed
// event for each one, and it walks a copy of the list.
void NoteBroken(WaylandConnection& c) {
    if (c.broken) return;
    c.broken = true;
    for (WaylandSurface* surface : std::vector<WaylandSurface*>(c.surfaces)) MarkLost(*surface);
}

// Holds the connection through a shared pointer. Each window made here also keeps it, so the
// connection lives until the last of them is gone.
class WaylandWindowSystem : public WindowSystem {
public:
    explicit WaylandWindowSystem(std::shared_ptr<WaylandConnection> connection) : connection_(std::move(connection)) {}

    const char* name() const override { return "Wayland"; }

    std::vector<Monitor> monitors() override {
        // Dispatches first so that outputs the compositor has just added, changed or removed show
        // up in the list.
        DispatchWayland(*connection_);
        return connection_->monitors();
    }

    std::unique_ptr<SaverWindow> createFullScreen(const Monitor& monitor, const PixelFormat& format,
                                                  std::string* error) override {
        // The checks run in this order, so the error names the first thing missing: the shell,
        // then the output, then an EGL config.
        if (!hasShell("the full-screen saver", error)) return nullptr;
        WaylandOutput* output = outputFor(monitor, error);
        if (!output || !canDraw(format, error)) return nullptr;
        // The size is 0 x 0 because a full-screen window takes the size of its output.
        return CreateWaylandWindow(connection_, WaylandRole::FullScreen, output, 0, 0, error);
    }

    std::unique_ptr<SaverWindow> createWindow(int width, int height, const PixelFormat& format,
                                              std::string* error) override {
        if (!hasShell("--window", error) || !canDraw(format, error)) return nullptr;
        return CreateWaylandWindow(connection_, WaylandRole::Window, nullptr, width, height, error);
    }

    std::unique_ptr<SaverWindow> createBackground(const Monitor& monitor, const PixelFormat& format,
                                                  std::string* error) override {
        // The background needs only the layer shell, not xdg_wm_base.
        if (!connection_->layerShell) {
            if (error)
                *error =
                    "the compositor offers no layer shell (zwlr_layer_shell_v1), which --background needs; "
                    "run korvel3d without --background for the full-screen saver";
            return nullptr;
        }
        WaylandOutput* output = outputFor(monitor, error);
        if (!output || !canDraw(format, error)) return nullptr;
        return CreateWaylandWindow(connection_, WaylandRole::Background, output, 0, 0, error);
    }

    // The generation rises each time an output finishes a description and each time one is
    // removed. A caller compares it with the last value it saw to learn whether to ask for the
    // monitors again.
    uint64_t monitorGeneration() override { return connection_->monitorChanges; }

    std::string connectionLoss() const override {
        return connection_->broken ? "lost the connection to the Wayland compositor " + connection_->compositorName
                                   : "";
    }

    std::string inputProblem() const override {
        // An empty string means at least one seat exists.
        if (!connection_->seats.empty()) return "";
        const std::string compositor = "the Wayland compositor " + connection_->compositorName;
        if (connection_->seatRemoved)
            return compositor + " took its seat away: no key or pointer can end the full-screen saver";
        return compositor +
               " offers no seat (no keyboard or pointer), so nothing could end the full-screen saver; "
               "--background and --window need none";
    }

    void waitForEvents(double seconds) override { WaitForWayland(*connection_, seconds); }
    void dispatchEvents() override { DispatchWayland(*connection_); }

private:
    // Toplevels need xdg_wm_base; a nested compositor made for lockers offers only the layer shell.
    bool hasShell(const char* mode, std::string* error) const {
        if (connection_->wmBase) return true;
        if (error)
            *error = "the Wayland compositor " + connection_->compositorName +
                     " offers no xdg_wm_base, which " + mode + " needs; --background needs only the layer shell";
        return false;
    }

    WaylandOutput* outputFor(const Monitor& monitor, std::string* error) {
        // Dispatches first so that an output removal already sent by the compositor is seen,
        // rather than handing out a freed output.
        DispatchWayland(*connection_);
        WaylandOutput* output = connection_->outputNumbered(monitor.number);
        if (!output && error) *error = "the Wayland output " + monitor.name + " is gone";
        return output;
    }

    // A window that EGL cannot draw into is no window: say why before making it.
    bool canDraw(const PixelFormat& format, std::string* error) {
        // Only tests that EGL has a config for the format; the chosen config is discarded here.
        const EGLDisplay display = EglDisplayOf(*connection_, error);
        EGLConfig config = nullptr;
        return display != EGL_NO_DISPLAY && ChooseEglConfig(display, format, &config, error);
    }

    std::shared_ptr<WaylandConnection> connection_;
};

}  // namespace

WaylandConnection::~WaylandConnection() {
    // EGL goes first, then the per-object proxies, then the registry and finally the display. The
    // flush sends the destroy requests before the socket closes.
    TerminateEgl(*this);
    for (auto& seat : seats) DestroySeat(*seat);
    for (auto& output : outputs) DestroyOutput(*output);
    if (fractionalScaleManager) wp_fractional_scale_manager_v1_destroy(fractionalScaleManager);
    if (viewporter) wp_viewporter_destroy(viewporter);
    if (outputManager) zxdg_output_manager_v1_destroy(outputManager);
    if (layerShell) {
        // The layer shell's destroy request exists only from the version named by this constant.
        // Below that, only the local proxy is freed.
        if (zwlr_layer_shell_v1_get_version(layerShell) >= ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION)
            zwlr_layer_shell_v1_destroy(layerShell);
        else
            wl_proxy_destroy(reinterpret_cast<wl_proxy*>(layerShell));
    }
    if (wmBase) xdg_wm_base_destroy(wmBase);
    if (compositor) wl_compositor_destroy(compositor);
    if (registry) wl_registry_destroy(registry);
    if (display) {
        wl_display_flush(display);
        wl_display_disconnect(display);
    }
}

WaylandSurface* WaylandConnection::surfaceOf(wl_surface* surface) const {
    // Returns null for a null surface and for any surface that is not one of this connection's
    // windows, so input aimed elsewhere is dropped.
    if (!surface) return nullptr;
    for (WaylandSurface* s : surfaces)
        if (s->surface == surface) return s;
    return nullptr;
}

WaylandOutput* WaylandConnection::outputOf(wl_output* output) const {
    for (const auto& o : outputs)
        if (o->output == output) return o.get();
    return nullptr;
}

WaylandOutput* WaylandConnection::outputNumbered(int32_t number) const {
    for (const auto& o : outputs)
        if (o->done && static_cast<int32_t>(o->globalName) == number) return o.get();
    return nullptr;
}

std::vector<Monitor> WaylandConnection::monitors() const {
    // Wayland names no primary output: the first one announced stands for it.
    std::vector<Monitor> list;
    // Outputs that are not yet done are skipped, so primary goes to the first complete one. For
    // example, with A not yet done and B and C done, B is primary.
    for (const auto& output : outputs)
        if (output->done) list.push_back(MonitorOf(*output, list.empty()));
    return list;
}

bool WaitForWayland(WaylandConnection& c, double seconds) {
    // Once the connection is broken it is never read again; false is returned at once.
    if (c.broken) return false;
    wl_display* display = c.display;
    // Events already queued need no wait.
    if (wl_display_prepare_read(display) != 0) return true;
    // Requests must reach the compositor before we sleep on its answer; while
    // its socket is full, we wait for room as well as for events.
    const int ms = seconds <= 0 ? 0 : static_cast<int>(std::min(std::ceil(seconds * 1000.0), 2147483647.0));
    using Clock = std::chrono::steady_clock;
    // ms is the wait rounded up and capped to int. For example, 0.0004 s becomes 1 ms, and 0 or a
    // negative value becomes 0, which only polls.
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    pollfd fd = {wl_display_get_fd(display), POLLIN, 0};
    int ready = 0;
    for (;;) {
        // The flush fails with EAGAIN while the socket is full. POLLOUT is then added so that poll
        // also wakes when there is room to send more.
        const bool unsent = wl_display_flush(display) < 0 && errno == EAGAIN;
        fd.events = static_cast<short>(POLLIN | (unsent ? POLLOUT : 0));
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        ready = poll(&fd, 1, static_cast<int>(std::max<long long>(0, left.count())));
        // Keeps looping only while the wakeup was just room to send, time is left, and poll
        // succeeded. Input, an error or a hangup ends the loop, and so do a timeout and a failed
        // poll (including EINTR).
        if (ready <= 0 || (fd.revents & ~POLLOUT) || left.count() <= 0) break;
    }
    if (ready > 0 && (fd.revents & (POLLIN | POLLERR | POLLHUP))) {
        // After a hangup or error the read fails and the connection is marked broken. True means
        // events were read over a working connection.
        if (wl_display_read_events(display) != 0) NoteBroken(c);
        return !c.broken;
    }
    // A successful prepare_read must be ended by either a read or a cancel. This is the cancel,
    // for a timeout or a failed poll.
    wl_display_cancel_read(display);
    return false;
}

void DispatchWayland(WaylandConnection& c) {
    if (c.broken) return;
    // A zero wait reads whatever has already arrived without blocking, or does nothing when events
    // are already queued.
    WaitForWayland(c, 0);
    // A negative dispatch result or a protocol error on the display both mean the connection is
    // gone. The flush then sends requests made by handlers, such as pongs.
    if (wl_display_dispatch_pending(c.display) < 0 || wl_display_get_error(c.display) != 0) NoteBroken(c);
    wl_display_flush(c.display);
}

// Dispatches until done holds, the connection breaks or the time runs out. It returns true only
// when done holds on an unbroken connection. For example, with 5 s and a configure after 1 s, it
// returns true after about 1 s.
bool DispatchUntil(WaylandConnection& c, const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    DispatchWayland(c);
    while (!done() && !c.broken) {
        const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        WaitForWayland(c, left);
        DispatchWayland(c);
    }
    return done() && !c.broken;
}

std::unique_ptr<WindowSystem> OpenWaylandWindowSystem(std::string* error, bool* reached) {
    auto connection = std::make_shared<WaylandConnection>();
    connection->display = wl_display_connect(nullptr);
    // Only reaching a compositor counts here; missing globals still set reached to true.
    if (reached) *reached = connection->display != nullptr;
    if (!connection->display) {
        // errno is the one left by wl_display_connect.
        if (error) *error = "no Wayland compositor answers (" + SocketDescription() + "): " + std::strerror(errno);
        return nullptr;
    }
    connection->compositorName = CompositorName();
    connection->registry = wl_display_get_registry(connection->display);
    // The listener gets a raw pointer, which stays valid because the shared object is later owned
    // by the window system and its windows.
    wl_registry_add_listener(connection->registry, &kRegistryListener, connection.get());
    // The first round trip lists the globals; the second brings each output's
    // description and the seats' capabilities.
    if (wl_display_roundtrip(connection->display) < 0 || wl_display_roundtrip(connection->display) < 0) {
        if (error) *error = "the Wayland compositor (" + SocketDescription() + ") closed the connection";
        return nullptr;
    }
    std::string missing;
    // Only wl_compositor and wl_shm are required at this point; each mode checks its shell when
    // its window is made.
    if (!connection->compositor) missing += " wl_compositor";
    if (!connection->hasShm) missing += " wl_shm";
    if (!missing.empty()) {
        if (error) *error = "the Wayland compositor (" + SocketDescription() + ") lacks" + missing;
        return nullptr;
    }
    return std::make_unique<WaylandWindowSystem>(std::move(connection));
}
