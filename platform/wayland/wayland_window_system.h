#pragma once
// The Wayland back end of the window system, reached through OpenWindowSystem.
// This header carries no Wayland or EGL type: the rest of the program sees the
// back end only as a WindowSystem.
// Its files share platform/wayland/wayland_internal.h and use libwayland-client, EGL,
// xkbcommon and the platform seam headers; nothing of front/, app/ or another back end.
#include <memory>
#include <string>

#include "platform/window_system.h"

// Connects to the compositor named by WAYLAND_DISPLAY in XDG_RUNTIME_DIR (or
// the socket handed over in WAYLAND_SOCKET). Nothing, with *error naming what
// was tried, when no compositor answers or it lacks what every saver surface
// needs (wl_compositor, wl_shm); *reached then says whether one answered at all.
// What a single mode needs (xdg_wm_base, the layer shell) is asked when its
// window is made.
std::unique_ptr<WindowSystem> OpenWaylandWindowSystem(std::string* error, bool* reached = nullptr);
