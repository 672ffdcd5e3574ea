/*
 * Opens the X11 window system on the default display for any Backend value. On failure it appends
 * to X11's own error a hint to set DISPLAY or render headless.
 */
#include "platform/backends.h"

#include <cstdlib>

#include "platform/x11/x11_window_system.h"

std::unique_ptr<WindowSystem> OpenWindowSystem(Backend backend, std::string* error) {
    std::string x11Error;
    std::unique_ptr<WindowSystem> system = OpenX11WindowSystem(nullptr, &x11Error);
    if (!system && error) {
        *error = x11Error + " (set DISPLAY, or draw without one: --render DIR --frames N)";
    }
    (void)backend;
    return system;
}
