#pragma once
// The X11 back end (Xlib, GLX, RandR): its one public entry. Includes no X header.
// Its files share platform/x11/x11_internal.h and may use the platform seam headers;
// nothing of front/, app/ or another back end.
#include <memory>
#include <string>

#include "platform/window_system.h"

// Connects to the named X display ("" or nullptr: $DISPLAY). Nothing, with *error, when it cannot.
std::unique_ptr<WindowSystem> OpenX11WindowSystem(const char* displayName, std::string* error);
