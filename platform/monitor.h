#pragma once
// Monitors as every back end reports them, and the two rules the saver applies
// to them: which one is the main monitor, and which one holds a window.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/rect.h"

struct Monitor {
    int32_t number = 0;  // identifies the monitor within its back end; never 0 for a real one
    std::string name;    // as the display server names it ("HDMI-1", "HEADLESS-2")
    Rect frame;          // on the desktop, in pixels, origin top left
    bool primary = false;
    double scale = 1.0;  // buffer pixels per desktop pixel (Wayland output scale; 1 on X11)
};

// The primary monitor; when none is marked primary, the one at the origin (where a
// desktop starts), else the first listed. Nothing for an empty list.
std::optional<Monitor> MainMonitorOf(const std::vector<Monitor>& monitors);
// The monitor an area of the desktop overlaps most (ties: the first listed); nothing
// when it overlaps none.
std::optional<Monitor> MonitorHolding(const std::vector<Monitor>& monitors, const Rect& area);
