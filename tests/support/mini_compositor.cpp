/*
 * A small Wayland server for tests, running its event loop on its own thread over a Unix socket in
 * a temporary folder. It offers a compositor, an output with an xdg-output manager, a viewporter
 * and optionally a layer shell, and accepts most requests without acting on them. On a surface
 * commit it copies an attached shm buffer's pixels into a frame for the test, releases the buffer
 * at once, and queues the surface's frame callbacks. The loop answers those callbacks after each
 * dispatch unless the test holds them. The test thread reads and sets the mutex-guarded fields of
 * State while the loop runs.
 */
#include "tests/support/mini_compositor.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-server-core.h>
#include <wayland-server-protocol.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "tests/support/protocols/viewporter-server-protocol.h"
#include "tests/support/protocols/xdg-output-unstable-v1-server-protocol.h"
// The layer shell's generated C names an argument "namespace", a C++ keyword.
#define namespace layer_namespace
#include "tests/support/protocols/wlr-layer-shell-unstable-v1-server-protocol.h"
#undef namespace

namespace {

// The highest versions advertised; each bind is capped at them, whatever version the client asks
// for.
constexpr int kCompositorVersion = 4, kOutputVersion = 4, kOutputManagerVersion = 3, kLayerShellVersion = 4;

// One per wl_surface, created with new in CreateSurface and deleted in SurfaceGone. It is the
// wl_surface resource's user data.
struct Surface {
    MiniCompositor::State* state = nullptr;
    wl_resource* resource = nullptr;
    // The buffer attached since the last commit. pendingBufferGone clears it if the client
    // destroys that buffer before committing.
    wl_resource* pendingBuffer = nullptr;
    wl_listener pendingBufferGone{};
    std::vector<wl_resource*> requestedFrames;  // frame callbacks for the next commit
    // Set by GetLayerSurface and cleared by LayerSurfaceGone. With it set, the first commit sends
    // a configure.
    wl_resource* layerSurface = nullptr;
    bool configureSent = false;
};

// Callback time from a monotonic clock, cut to 32 bits as the protocol carries it, so it wraps.
uint32_t Milliseconds() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The destroy request shared by several interfaces. Destroying the resource runs its destroy hook,
// if it has one.
void DestroyResource(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }

}  // namespace

// Reached from every resource through its user data. It lives in MiniCompositor::state_ from start
// until stop.
struct MiniCompositor::State {
    MiniCompositor::Options options;
    wl_display* display = nullptr;
    std::vector<Surface*> surfaces;
    std::vector<wl_resource*> committedFrames;  // callbacks of committed frames, not yet answered

    mutable std::mutex mutex;  // guards what the test reads and sets below
    bool hold = false;
    int64_t commits = 0;
    bool hasFrame = false;
    MiniFrame frame;

    // Run from each callback's destroy hook, whoever destroys it, so that no list is left holding
    // a destroyed resource.
    void forgetCallback(wl_resource* callback) {
        committedFrames.erase(std::remove(committedFrames.begin(), committedFrames.end(), callback),
                              committedFrames.end());
        for (Surface* s : surfaces)
            s->requestedFrames.erase(std::remove(s->requestedFrames.begin(), s->requestedFrames.end(), callback),
                                     s->requestedFrames.end());
    }

    void answerFrames() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // While held, committed callbacks wait here. The lock covers only the read of hold.
            if (hold) return;
        }
        // The list is moved out first, because wl_resource_destroy below calls forgetCallback,
        // which erases from committedFrames. Iterating the moved-out copy stays valid, and clear()
        // gives the moved-from vector a known empty state.
        const std::vector<wl_resource*> due = std::move(committedFrames);
        committedFrames.clear();
        const uint32_t now = Milliseconds();
        for (wl_resource* callback : due) {
            // The server destroys a wl_callback itself once it has sent done.
            wl_callback_send_done(callback, now);
            wl_resource_destroy(callback);
        }
    }

    // Copies the shm buffer's pixels for the test and gives the buffer back at once.
    void take(wl_resource* buffer) {
        // A buffer that is not shm is neither copied nor counted in commits, but it is still
        // released.
        wl_shm_buffer* shm = wl_shm_buffer_get(buffer);
        if (shm) {
            const int width = wl_shm_buffer_get_width(shm), height = wl_shm_buffer_get_height(shm);
            const int stride = wl_shm_buffer_get_stride(shm);
            MiniFrame copy;
            copy.width = width;
            copy.height = height;
            // One element per pixel. Each row copies width * 4 bytes, so padding in the stride is
            // skipped: width 100 with stride 416 leaves out 16 bytes per row.
            copy.xrgb.resize(static_cast<size_t>(width) * height);
            // libwayland requires this begin/end pair around reads of a client's shm memory.
            wl_shm_buffer_begin_access(shm);
            const auto* bytes = static_cast<const uint8_t*>(wl_shm_buffer_get_data(shm));
            for (int y = 0; y < height; ++y)
                std::memcpy(&copy.xrgb[static_cast<size_t>(y) * width], bytes + static_cast<size_t>(y) * stride,
                            static_cast<size_t>(width) * 4);
            wl_shm_buffer_end_access(shm);
            // The lock is taken only to publish the finished copy, so the test never sees half a
            // frame.
            std::lock_guard<std::mutex> lock(mutex);
            frame = std::move(copy);
            hasFrame = true;
            ++commits;
        }
        // Releasing at once lets the client reuse the buffer right away.
        wl_buffer_send_release(buffer);
    }
};

namespace {

using State = MiniCompositor::State;

Surface& SurfaceOf(wl_resource* resource) { return *static_cast<Surface*>(wl_resource_get_user_data(resource)); }

void ForgetPendingBuffer(Surface& s) {
    if (!s.pendingBuffer) return;
    // Unlinks the destroy listener, so a later destroy of the buffer does not reach this Surface.
    wl_list_remove(&s.pendingBufferGone.link);
    s.pendingBuffer = nullptr;
}

void PendingBufferGone(wl_listener* listener, void*) {
    // Recovers the Surface from its embedded listener; the buffer is already being destroyed.
    Surface* s = wl_container_of(listener, s, pendingBufferGone);
    wl_list_remove(&s->pendingBufferGone.link);
    s->pendingBuffer = nullptr;
}

// A newer attach replaces the pending buffer, and a null buffer only clears it. The offset is
// ignored.
void Attach(wl_client*, wl_resource* resource, wl_resource* buffer, int32_t, int32_t) {
    Surface& s = SurfaceOf(resource);
    ForgetPendingBuffer(s);
    if (!buffer) return;
    s.pendingBuffer = buffer;
    s.pendingBufferGone.notify = PendingBufferGone;
    wl_resource_add_destroy_listener(buffer, &s.pendingBufferGone);
}

void CallbackGone(wl_resource* callback) {
    static_cast<State*>(wl_resource_get_user_data(callback))->forgetCallback(callback);
}

void Frame(wl_client* client, wl_resource* resource, uint32_t id) {
    Surface& s = SurfaceOf(resource);
    wl_resource* callback = wl_resource_create(client, &wl_callback_interface, 1, id);
    // The callback's user data is the State rather than the Surface, so CallbackGone still works
    // after its surface is gone.
    wl_resource_set_implementation(callback, nullptr, s.state, CallbackGone);
    s.requestedFrames.push_back(callback);
}

void Commit(wl_client*, wl_resource* resource) {
    Surface& s = SurfaceOf(resource);
    State& state = *s.state;
    // A layer surface's first commit asks for its size: the output's whole.
    if (s.layerSurface && !s.configureSent) {
        zwlr_layer_surface_v1_send_configure(s.layerSurface, wl_display_next_serial(state.display),
                                             static_cast<uint32_t>(state.options.width),
                                             static_cast<uint32_t>(state.options.height));
        s.configureSent = true;
    }
    // The listener is unlinked before the buffer is taken, since take releases the buffer to the
    // client.
    if (s.pendingBuffer) {
        wl_resource* buffer = s.pendingBuffer;
        ForgetPendingBuffer(s);
        state.take(buffer);
    }
    // Callbacks move to the committed list on every commit, with or without a buffer. They are
    // answered after the current dispatch.
    state.committedFrames.insert(state.committedFrames.end(), s.requestedFrames.begin(), s.requestedFrames.end());
    s.requestedFrames.clear();
}

// Damage, regions, transform and scale are accepted and ignored.
void DamageAny(wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {}
void SetRegion(wl_client*, wl_resource*, wl_resource*) {}
void SetInteger(wl_client*, wl_resource*, int32_t) {}

// The entries follow wl_surface's request order, up to damage_buffer. The last slot stays empty,
// since the compositor is bound at version 4 at most.
const struct wl_surface_interface kSurfaceImplementation = {
    DestroyResource, Attach,     DamageAny,  Frame,      SetRegion, SetRegion,
    Commit,          SetInteger, SetInteger, DamageAny,  nullptr};

void SurfaceGone(wl_resource* resource) {
    Surface* s = &SurfaceOf(resource);
    // The pending buffer's listener must be unlinked before the Surface holding it is deleted.
    ForgetPendingBuffer(*s);
    // Its callbacks not yet committed stay the client's objects, answered by no one.
    auto& list = s->state->surfaces;
    // Removed from surfaces before delete, so LayerSurfaceGone and forgetCallback do not visit
    // freed memory.
    list.erase(std::remove(list.begin(), list.end(), s), list.end());
    delete s;
}

// Region destroy, add and subtract; regions keep no state.
const struct wl_region_interface kRegionImplementation = {DestroyResource, DamageAny, DamageAny};

void CreateSurface(wl_client* client, wl_resource* compositor, uint32_t id) {
    auto* s = new Surface;
    s->state = static_cast<State*>(wl_resource_get_user_data(compositor));
    // A surface takes the version its compositor resource was bound at.
    s->resource = wl_resource_create(client, &wl_surface_interface, wl_resource_get_version(compositor), id);
    wl_resource_set_implementation(s->resource, &kSurfaceImplementation, s, SurfaceGone);
    s->state->surfaces.push_back(s);
}

void CreateRegion(wl_client* client, wl_resource* compositor, uint32_t id) {
    wl_resource* region = wl_resource_create(client, &wl_region_interface, 1, id);
    wl_resource_set_implementation(region, &kRegionImplementation, nullptr, nullptr);
    (void)compositor;
}

const struct wl_compositor_interface kCompositorImplementation = {CreateSurface, CreateRegion};

void BindCompositor(wl_client* client, void* data, uint32_t version, uint32_t id) {
    // Capped at 4, the same as kCompositorVersion.
    wl_resource* resource =
        wl_resource_create(client, &wl_compositor_interface, static_cast<int>(std::min<uint32_t>(version, 4)), id);
    wl_resource_set_implementation(resource, &kCompositorImplementation, data, nullptr);
}

const struct wl_output_interface kOutputImplementation = {DestroyResource};

// Describes the one output once, at bind time. It reports zero physical size, a current mode of
// the options' size at 60000 mHz, scale 1 and a name, and sends each of scale, name and done only
// if the bound version has it.
void BindOutput(wl_client* client, void* data, uint32_t version, uint32_t id) {
    const State& state = *static_cast<State*>(data);
    const int bound = static_cast<int>(std::min<uint32_t>(version, kOutputVersion));
    wl_resource* output = wl_resource_create(client, &wl_output_interface, bound, id);
    wl_resource_set_implementation(output, &kOutputImplementation, data, nullptr);
    wl_output_send_geometry(output, 0, 0, 0, 0, WL_OUTPUT_SUBPIXEL_UNKNOWN, "test", "mini",
                            WL_OUTPUT_TRANSFORM_NORMAL);
    wl_output_send_mode(output, WL_OUTPUT_MODE_CURRENT, state.options.width, state.options.height, 60000);
    if (bound >= WL_OUTPUT_SCALE_SINCE_VERSION) wl_output_send_scale(output, 1);
    if (bound >= WL_OUTPUT_NAME_SINCE_VERSION) wl_output_send_name(output, "MINI-1");
    if (bound >= WL_OUTPUT_DONE_SINCE_VERSION) wl_output_send_done(output);
}

const struct zxdg_output_v1_interface kXdgOutputImplementation = {DestroyResource};

// The logical position is 0, 0 and the logical size is the options' size; the name is sent only if
// the version has it.
void GetXdgOutput(wl_client* client, wl_resource* manager, uint32_t id, wl_resource* output) {
    const State& state = *static_cast<State*>(wl_resource_get_user_data(manager));
    const int version = wl_resource_get_version(manager);
    wl_resource* xdgOutput = wl_resource_create(client, &zxdg_output_v1_interface, version, id);
    wl_resource_set_implementation(xdgOutput, &kXdgOutputImplementation, nullptr, nullptr);
    zxdg_output_v1_send_logical_position(xdgOutput, 0, 0);
    zxdg_output_v1_send_logical_size(xdgOutput, state.options.width, state.options.height);
    if (version >= ZXDG_OUTPUT_V1_NAME_SINCE_VERSION) zxdg_output_v1_send_name(xdgOutput, "MINI-1");
    // From version 3 the output's own "done" closes the description.
    if (version >= 3 && wl_resource_get_version(output) >= WL_OUTPUT_DONE_SINCE_VERSION)
        wl_output_send_done(output);
    else
        zxdg_output_v1_send_done(xdgOutput);
}

const struct zxdg_output_manager_v1_interface kOutputManagerImplementation = {DestroyResource, GetXdgOutput};

void BindOutputManager(wl_client* client, void* data, uint32_t version, uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &zxdg_output_manager_v1_interface,
                                               static_cast<int>(std::min<uint32_t>(version, kOutputManagerVersion)), id);
    wl_resource_set_implementation(resource, &kOutputManagerImplementation, data, nullptr);
}

void SetViewportRectangle(wl_client*, wl_resource*, wl_fixed_t, wl_fixed_t, wl_fixed_t, wl_fixed_t) {}
void SetViewportSize(wl_client*, wl_resource*, int32_t, int32_t) {}

const struct wp_viewport_interface kViewportImplementation = {DestroyResource, SetViewportRectangle,
                                                              SetViewportSize};

// The viewport ignores the surface it is given, and its requests do nothing.
void GetViewport(wl_client* client, wl_resource*, uint32_t id, wl_resource*) {
    wl_resource* viewport = wl_resource_create(client, &wp_viewport_interface, 1, id);
    wl_resource_set_implementation(viewport, &kViewportImplementation, nullptr, nullptr);
}

const struct wp_viewporter_interface kViewporterImplementation = {DestroyResource, GetViewport};

void BindViewporter(wl_client* client, void* data, uint32_t, uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &wp_viewporter_interface, 1, id);
    wl_resource_set_implementation(resource, &kViewporterImplementation, data, nullptr);
}

void SetLayerSize(wl_client*, wl_resource*, uint32_t, uint32_t) {}
void SetLayerValue(wl_client*, wl_resource*, uint32_t) {}
void SetLayerZone(wl_client*, wl_resource*, int32_t) {}
void SetLayerMargin(wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {}
void GetLayerPopup(wl_client*, wl_resource*, wl_resource*) {}

// The entries follow zwlr_layer_surface_v1's request order. SetLayerValue stands for anchor,
// keyboard interactivity, ack_configure and layer alike.
const struct zwlr_layer_surface_v1_interface kLayerSurfaceImplementation = {
    SetLayerSize,  SetLayerValue, SetLayerZone,    SetLayerMargin, SetLayerValue,
    GetLayerPopup, SetLayerValue, DestroyResource, SetLayerValue};

void LayerSurfaceGone(wl_resource* resource) {
    // Its wl_surface may be gone already, and with it the Surface that named it.
    for (Surface* s : static_cast<State*>(wl_resource_get_user_data(resource))->surfaces)
        if (s->layerSurface == resource) s->layerSurface = nullptr;
}

// The output, layer and namespace arguments are ignored. Linking the Surface makes its first
// commit send a configure.
void GetLayerSurface(wl_client* client, wl_resource* shell, uint32_t id, wl_resource* surface, wl_resource*,
                     uint32_t, const char*) {
    const int version = wl_resource_get_version(shell);
    wl_resource* layerSurface = wl_resource_create(client, &zwlr_layer_surface_v1_interface, version, id);
    wl_resource_set_implementation(layerSurface, &kLayerSurfaceImplementation, wl_resource_get_user_data(shell),
                                   LayerSurfaceGone);
    SurfaceOf(surface).layerSurface = layerSurface;
}

const struct zwlr_layer_shell_v1_interface kLayerShellImplementation = {GetLayerSurface, DestroyResource};

void BindLayerShell(wl_client* client, void* data, uint32_t version, uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &zwlr_layer_shell_v1_interface,
                                               static_cast<int>(std::min<uint32_t>(version, kLayerShellVersion)), id);
    wl_resource_set_implementation(resource, &kLayerShellImplementation, data, nullptr);
}

}  // namespace

MiniCompositor::MiniCompositor() = default;

MiniCompositor::~MiniCompositor() { stop(); }

// A fresh State each start. The socket path must fit sun_path with its NUL.
bool MiniCompositor::start(const Options& options, std::string* error) {
    state_ = std::make_unique<State>();
    state_->options = options;
    state_->display = wl_display_create();
    wl_display* display = state_->display;
    // Our own socket in our own folder: the test's environment stays as it is.
    const std::string path = folder_ / socketName_;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof address.sun_path) {
        if (error) *error = "no socket for the test compositor at " + path;
        if (fd >= 0) close(fd);
        return false;
    }
    // Copies the NUL terminator as well.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // wl_display_add_socket_fd takes the listening fd into the display's event loop. On failure
    // state_ stays set, so stop() still destroys the display.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0 ||
        wl_display_add_socket_fd(display, fd) != 0) {
        if (error) *error = "the test compositor cannot listen on " + path + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    // Offers wl_shm to clients, and lets wl_shm_buffer_get recognise their buffers in take.
    wl_display_init_shm(display);
    wl_global_create(display, &wl_compositor_interface, kCompositorVersion, state_.get(), BindCompositor);
    wl_global_create(display, &wl_output_interface, kOutputVersion, state_.get(), BindOutput);
    wl_global_create(display, &zxdg_output_manager_v1_interface, kOutputManagerVersion, state_.get(),
                     BindOutputManager);
    wl_global_create(display, &wp_viewporter_interface, 1, state_.get(), BindViewporter);
    if (options.layerShell)
        wl_global_create(display, &zwlr_layer_shell_v1_interface, kLayerShellVersion, state_.get(), BindLayerShell);
    // The loop thread starts only after every global exists.
    thread_ = std::thread([this] { run(); });
    return true;
}

void MiniCompositor::run() {
    wl_event_loop* loop = wl_display_get_event_loop(state_->display);
    while (!stopping_) {
        // A short timeout: the test's hold and stop are read between dispatches.
        wl_event_loop_dispatch(loop, 5);
        // Callbacks committed during this dispatch are answered in the same pass, and the flush
        // sends the queued events.
        state_->answerFrames();
        wl_display_flush_clients(state_->display);
    }
}

// Joins the loop before destroying the display it uses. Destroying the clients runs the resources'
// destroy hooks, which delete each Surface, before State is freed.
void MiniCompositor::stop() {
    if (!state_) return;
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    wl_display_destroy_clients(state_->display);
    wl_display_destroy(state_->display);
    state_.reset();
}

std::vector<std::pair<std::string, std::string>> MiniCompositor::clientEnvironment() const {
    // Meant for ChildProcess::start. The value "-" removes WAYLAND_SOCKET, so the client connects
    // by the socket name in the folder.
    return {{"XDG_RUNTIME_DIR", folder_.path()}, {"WAYLAND_DISPLAY", socketName_}, {"WAYLAND_SOCKET", "-"}};
}

// Releasing the hold lets the loop's next pass answer every callback committed meanwhile.
void MiniCompositor::holdFrameCallbacks(bool hold) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->hold = hold;
}

// Counts only commits that carried an shm buffer.
int64_t MiniCompositor::bufferCommits() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->commits;
}

// Copies the frame under the lock. *frame is left untouched while no frame has arrived.
bool MiniCompositor::lastFrame(MiniFrame* frame) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->hasFrame) *frame = state_->frame;
    return state_->hasFrame;
}
