/*
 * Chooses the main monitor (flagged primary, else at the origin, else the first) and the monitor
 * sharing most area with a rectangle.
 */
#include "platform/monitor.h"

#include <algorithm>

namespace {

// Shared area, zero when merely touching; (0,0,10,10) and (5,5,10,10) give 25.
float Overlap(const Rect& a, const Rect& b) {
    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0.0f;
}

}  // namespace

std::optional<Monitor> MainMonitorOf(const std::vector<Monitor>& monitors) {
    if (monitors.empty()) return std::nullopt;
    for (const Monitor& monitor : monitors)
        if (monitor.primary) return monitor;
    for (const Monitor& monitor : monitors)
        if (monitor.frame.x == 0 && monitor.frame.y == 0) return monitor;
    return monitors.front();
}

std::optional<Monitor> MonitorHolding(const std::vector<Monitor>& monitors, const Rect& area) {
    std::optional<Monitor> best;
    float bestOverlap = 0;
    for (const Monitor& monitor : monitors) {
        const float overlap = Overlap(area, monitor.frame);
        // Strict comparison keeps the earlier monitor on ties; with no overlap the result stays
        // empty.
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = monitor;
        }
    }
    return best;
}
