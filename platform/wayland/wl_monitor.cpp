// Outputs: wl_output for the mode, scale and name, xdg-output for where the
// output sits on the desktop in logical (desktop) pixels.
#include <algorithm>
#include <cmath>

#include "platform/wayland/wayland_internal.h"

namespace {

constexpr uint32_t kOutputVersion = 4;
constexpr uint32_t kXdgOutputVersion = 3;

WaylandOutput& Of(void* data) { return *static_cast<WaylandOutput*>(data); }

// Keeps the compositor-space position, and the transform that MonitorOf uses when there is no
// logical size.
void HandleGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
                    int32_t transform) {
    Of(data).x = x;
    Of(data).y = y;
    Of(data).transform = transform;
}

void HandleMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    // Modes that are not current are ignored, so the width and height are always those of the mode
    // in use.
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    Of(data).modeWidth = width;
    Of(data).modeHeight = height;
}

void HandleDone(void* data, wl_output*) {
    WaylandOutput& output = Of(data);
    // Until xdg-output has described it too, the output's place is unknown.
    if (!output.xdgOutput || output.hasLogical) output.done = true;
    if (!output.done) return;
    // Each completed description raises the monitor generation and brings the buffers of affected
    // surfaces up to date.
    ++output.connection->monitorChanges;
    OutputChanged(*output.connection, output);
}

// The scale is clamped to at least 1, so the divisions in MonitorOf never divide by zero.
void HandleScale(void* data, wl_output*, int32_t factor) { Of(data).scale = std::max(1, factor); }

void HandleName(void* data, wl_output*, const char* name) { Of(data).name = name; }

void HandleDescription(void*, wl_output*, const char*) {}

const wl_output_listener kOutputListener = {HandleGeometry, HandleMode, HandleDone,
                                            HandleScale,    HandleName, HandleDescription};

void HandleLogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
    Of(data).logicalX = x;
    Of(data).logicalY = y;
}

void HandleLogicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
    Of(data).logicalWidth = width;
    Of(data).logicalHeight = height;
    Of(data).hasLogical = true;
}

// Before version 3 xdg-output ends each description with its own "done"; since
// then wl_output's closes it.
void HandleXdgDone(void* data, zxdg_output_v1* xdgOutput) {
    // From version 3 on, the wl_output done closes the description, so this event is ignored.
    if (zxdg_output_v1_get_version(xdgOutput) >= 3) return;
    Of(data).done = true;
    ++Of(data).connection->monitorChanges;
    OutputChanged(*Of(data).connection, Of(data));
}

// The wl_output name is kept when it exists; the xdg name only fills in when that one is empty.
void HandleXdgName(void* data, zxdg_output_v1*, const char* name) {
    if (Of(data).name.empty()) Of(data).name = name;
}

void HandleXdgDescription(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener kXdgOutputListener = {HandleLogicalPosition, HandleLogicalSize, HandleXdgDone,
                                                    HandleXdgName, HandleXdgDescription};

}  // namespace

// The output lives behind a unique_ptr, so its address, given as listener data, stays fixed even
// as the vector grows.
void AddOutput(WaylandConnection& connection, uint32_t globalName, uint32_t version) {
    auto output = std::make_unique<WaylandOutput>();
    output->connection = &connection;
    output->globalName = globalName;
    output->output = static_cast<wl_output*>(
        wl_registry_bind(connection.registry, globalName, &wl_output_interface, std::min(version, kOutputVersion)));
    wl_output_add_listener(output->output, &kOutputListener, output.get());
    WatchLogicalGeometry(*output);
    connection.outputs.push_back(std::move(output));
}

void WatchLogicalGeometry(WaylandOutput& output) {
    WaylandConnection& connection = *output.connection;
    // Does nothing without an output manager, or when the output is already watched, so both
    // AddOutput and the manager's arrival can call it.
    if (!connection.outputManager || output.xdgOutput) return;
    output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(connection.outputManager, output.output);
    zxdg_output_v1_add_listener(output.xdgOutput, &kXdgOutputListener, &output);
}

void DestroyOutput(WaylandOutput& output) {
    // The xdg_output, made from this wl_output, is destroyed before it.
    if (output.xdgOutput) zxdg_output_v1_destroy(output.xdgOutput);
    output.xdgOutput = nullptr;
    ReleaseOrDestroy(output.output, WL_OUTPUT_RELEASE_SINCE_VERSION, wl_output_release, wl_output_destroy);
    output.output = nullptr;
}

Monitor MonitorOf(const WaylandOutput& output, bool primary) {
    Monitor monitor;
    monitor.number = static_cast<int32_t>(output.globalName);
    // For example, an output with registry name 42 and no name becomes "output-42".
    monitor.name = output.name.empty() ? "output-" + std::to_string(output.globalName) : output.name;
    monitor.primary = primary;
    monitor.scale = output.scale;
    if (output.hasLogical) {
        monitor.frame = {static_cast<float>(output.logicalX), static_cast<float>(output.logicalY),
                         static_cast<float>(output.logicalWidth), static_cast<float>(output.logicalHeight)};
    } else {
        // Without xdg-output: the mode, turned by the output's transform, in desktop pixels.
        const bool sideways = output.transform % 2 == 1;
        // Odd transforms are the 90 and 270 degree ones, flipped or not, so width and height swap.
        // For example, 3840 x 2160 at transform 1 and scale 2 gives 1080 x 1920, with integer
        // division.
        const int width = sideways ? output.modeHeight : output.modeWidth;
        const int height = sideways ? output.modeWidth : output.modeHeight;
        monitor.frame = {static_cast<float>(output.x), static_cast<float>(output.y),
                         static_cast<float>(width / output.scale), static_cast<float>(height / output.scale)};
    }
    return monitor;
}
