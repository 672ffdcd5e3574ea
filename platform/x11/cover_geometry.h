#pragma once
// Whether other clients' windows cover one of ours, decided over plain records of the
// server's stacking: no Xlib type here, so tests decide it without a server.
// X11CoverWatch (x11_internal.h) reads the records from the server and applies the answer.
#include <cstddef>
#include <optional>
#include <vector>

// A rectangle of the root window, [x0, x1) by [y0, y1).
struct CoverBox {
    long x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// A child of the root window (a window manager's frame, or a window no manager frames) as
// far as covering goes. Its fields are read in this order and a reader may stop at the first
// that rules it out (CanCover false): what it leaves unread keeps its default.
struct StackedWindow {
    bool viewable = false;     // mapped, with every ancestor (IsViewable)
    bool drawable = false;     // InputOutput: an InputOnly window shows nothing
    bool translucent = false;  // 32 bits deep: under a compositing manager what is below may show
    bool ours = false;         // made by our connection, or framing a client that is
    bool hidden = false;       // its client's _NET_WM_STATE holds _NET_WM_STATE_HIDDEN (minimised)
    CoverBox box;              // its outer rectangle: border and frame extents included
};

// Whether the window hides what lies below it, by its flags (its box aside): viewable,
// InputOutput, opaque (or no compositing manager to blend it), not ours and not hidden.
bool CanCover(const StackedWindow& window, bool compositing);

// One of our windows and where its top-level window stands in the stack.
struct CoveredWindow {
    bool lost = false;  // destroyed: never covered
    bool root = false;  // the root window itself (XScreenSaver's -root): every child is above it
    // Its top-level window's index in the stack, bottom first; nothing when it was not found
    // there (or its position could not be read): never covered.
    std::optional<size_t> stacked;
    long x = 0, y = 0;  // its origin on the root window (ignored for the root)
    int width = 0, height = 0;
};

// The stack as the server has it: the root's children bottom to top, and the screen's size.
struct CoverScene {
    std::vector<StackedWindow> stack;
    long screenWidth = 0, screenHeight = 0;
    bool compositing = false;  // a compositing manager runs
};

// Whether the boxes together cover all of the area.
bool BoxesCover(const std::vector<CoverBox>& boxes, const CoverBox& area);
// For each of the windows, in order: whether the windows stacked above it, that can cover,
// together cover all of its part on the screen.
std::vector<bool> CoveredWindows(const CoverScene& scene, const std::vector<CoveredWindow>& windows);
// The lowest stack index any of the windows can be covered from: only the stack's windows
// from there up need reading. Nothing when none can be covered.
std::optional<size_t> LowestCoverIndex(const std::vector<CoveredWindow>& windows);
