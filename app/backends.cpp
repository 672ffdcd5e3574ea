/*
 * Opens a window system, trying Wayland first when asked for by name or when WAYLAND_DISPLAY is
 * set, and X11 otherwise. A Wayland failure ends the call when Wayland was named or its compositor
 * was reached; otherwise X11 is tried. When nothing opens, *error (if given) gets one message
 * naming what failed and the headless --render route.
 */
#include "app/backends.h"

#include <cstdlib>
#include <utility>

#include "base/log.h"
#include "platform/x11/x11_window_system.h"
#ifdef KORVEL_WITH_WAYLAND
#include "platform/wayland/wayland_window_system.h"
#endif

namespace {

// True only when the variable exists and is non-empty, so WAYLAND_DISPLAY="" counts as unset.
bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Logs the chosen back end's name at debug level and hands ownership straight back.
std::unique_ptr<WindowSystem> Chosen(std::unique_ptr<WindowSystem> system) {
    Log(LogLevel::Debug, "drawing through the %s back end", system->name());
    return system;
}

}  // namespace

std::unique_ptr<WindowSystem> OpenWindowSystem(Backend backend, std::string* error) {
    std::string waylandError, x11Error;
    const bool wantsWayland = backend == Backend::Wayland || (backend == Backend::Automatic && Set("WAYLAND_DISPLAY"));
#ifdef KORVEL_WITH_WAYLAND
    if (wantsWayland) {
        // Tells a compositor that answered but failed apart from one that could not be reached.
        bool reached = false;
        if (auto system = OpenWaylandWindowSystem(&waylandError, &reached)) return Chosen(std::move(system));
        // A compositor that answers but cannot serve is the session's own: an X window (XWayland's)
        // would be drawn behind it, unseen, or behind the locker that started us.
        if (backend == Backend::Wayland || reached) {
            if (error) *error = waylandError;
            return nullptr;
        }
    }
#else
    if (wantsWayland)
        Log(LogLevel::Warning, "this build has no Wayland back end; drawing through X11 (XWayland) instead");
#endif
    if (auto system = OpenX11WindowSystem(nullptr, &x11Error)) {
        // waylandError is filled only when Wayland was tried, so plain X11 sessions log no
        // warning.
        if (!waylandError.empty()) Log(LogLevel::Warning, "%s; drawing through X11 instead", waylandError.c_str());
        return Chosen(std::move(system));
    }
    // Without an error pointer, the caller gets only nullptr.
    if (!error) return nullptr;
    if (backend == Backend::X11) {
        *error = x11Error + " (set DISPLAY, or draw without one: --render DIR --frames N)";
    } else if (!waylandError.empty()) {
        *error = "neither a Wayland compositor nor an X server can be reached: " + waylandError + "; " + x11Error +
                 " (or draw without one: --render DIR --frames N)";
    } else {
        *error = Set("DISPLAY")
                     ? "no display server can be reached: " + x11Error + ", and WAYLAND_DISPLAY is not set"
                     : std::string("no display server can be reached: DISPLAY and WAYLAND_DISPLAY are not set");
        *error += " (or draw without a display: --render DIR --frames N)";
    }
    return nullptr;
}
