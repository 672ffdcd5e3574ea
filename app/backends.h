#pragma once
// Choosing and connecting a display-server back end: the one place that knows
// every back end (each behind its own folder's public header).
#include <memory>
#include <string>

#include "platform/window_system.h"

enum class Backend { Automatic, X11, Wayland };

// Connects to the display server: Backend::Automatic takes Wayland when
// WAYLAND_DISPLAY is set and a compositor answers, else X11 ($DISPLAY). A
// compositor that answers but lacks what every surface needs is an error, not
// a reason to draw on X; one that cannot be reached falls back, saying so.
// Nothing, with *error saying what was tried, when none can be reached.
std::unique_ptr<WindowSystem> OpenWindowSystem(Backend backend, std::string* error);
