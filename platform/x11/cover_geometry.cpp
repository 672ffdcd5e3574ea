/*
 * Decides, from plain records of the server's stacking, whether each of our windows is wholly
 * hidden by other clients' windows above it. CoveredWindows takes each window's first stack index
 * above it from FirstAbove and clips its rectangle to the screen. It then collects the boxes of
 * windows from that index up that pass CanCover and overlap the area, and asks BoxesCover whether
 * they fill it. LowestCoverIndex gives the smallest such index over all windows, so a reader of
 * the stack can skip everything below it.
 */
#include "platform/x11/cover_geometry.h"

#include <algorithm>

namespace {

// Boxes are half-open, so boxes that only share an edge do not overlap: a.x1 == b.x0 gives false.
bool Overlap(const CoverBox& a, const CoverBox& b) { return a.x0 < b.x1 && a.x1 > b.x0 && a.y0 < b.y1 && a.y1 > b.y0; }

// The first stack index above the window; nothing when it cannot be covered.
std::optional<size_t> FirstAbove(const CoveredWindow& window) {
    if (window.lost) return std::nullopt;
    // The root lies below every child, so the whole stack from index 0 may cover it.
    if (window.root) return 0;
    if (!window.stacked) return std::nullopt;
    return *window.stacked + 1;
}

}  // namespace

bool CanCover(const StackedWindow& window, bool compositing) {
    return window.viewable && window.drawable && !(compositing && window.translucent) && !window.ours && !window.hidden;
}

// Every cell of the grid the boxes' edges cut the area into lies inside one of them.
bool BoxesCover(const std::vector<CoverBox>& boxes, const CoverBox& area) {
    // An empty area counts as not covered, so a window clipped to nothing (wholly off the screen)
    // is never reported covered.
    if (area.x1 <= area.x0 || area.y1 <= area.y0) return false;
    // The area's own edges bound the grid; only box edges strictly inside the area add cut lines.
    std::vector<long> xs{area.x0, area.x1}, ys{area.y0, area.y1};
    for (const CoverBox& box : boxes) {
        for (long x : {box.x0, box.x1})
            if (x > area.x0 && x < area.x1) xs.push_back(x);
        for (long y : {box.y0, box.y1})
            if (y > area.y0 && y < area.y1) ys.push_back(y);
    }
    for (std::vector<long>* edges : {&xs, &ys}) {
        std::sort(edges->begin(), edges->end());
        edges->erase(std::unique(edges->begin(), edges->end()), edges->end());
    }
    // No cut line falls inside a cell, so a box holding a cell's lower corner holds the whole
    // cell. Example: area x [0,100), boxes x [0,60) and [50,100) at full height give xs
    // {0,50,60,100}; the corners 0, 50 and 60 each lie in a box, so the area is covered.
    for (size_t i = 0; i + 1 < xs.size(); ++i)
        for (size_t j = 0; j + 1 < ys.size(); ++j) {
            const long x = xs[i], y = ys[j];
            if (std::none_of(boxes.begin(), boxes.end(),
                             [x, y](const CoverBox& b) { return x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1; }))
                return false;
        }
    return true;
}

std::vector<bool> CoveredWindows(const CoverScene& scene, const std::vector<CoveredWindow>& windows) {
    std::vector<bool> covered;
    for (const CoveredWindow& window : windows) {
        const std::optional<size_t> above = FirstAbove(window);
        if (!above) {
            covered.push_back(false);
            continue;
        }
        // The part of the window on the screen; the root is the whole screen.
        CoverBox area{0, 0, scene.screenWidth, scene.screenHeight};
        // Example: a 1920-wide screen and a window at x -10, 800 wide clip to x [0,790).
        if (!window.root)
            area = {std::max<long>(window.x, 0), std::max<long>(window.y, 0),
                    std::min<long>(window.x + window.width, scene.screenWidth),
                    std::min<long>(window.y + window.height, scene.screenHeight)};
        std::vector<CoverBox> over;
        for (size_t i = *above; i < scene.stack.size(); ++i) {
            const StackedWindow& other = scene.stack[i];
            if (CanCover(other, scene.compositing) && Overlap(other.box, area)) over.push_back(other.box);
        }
        covered.push_back(BoxesCover(over, area));
    }
    return covered;
}

std::optional<size_t> LowestCoverIndex(const std::vector<CoveredWindow>& windows) {
    std::optional<size_t> lowest;
    for (const CoveredWindow& window : windows)
        if (const std::optional<size_t> above = FirstAbove(window))
            if (!lowest || *above < *lowest) lowest = above;
    return lowest;
}
