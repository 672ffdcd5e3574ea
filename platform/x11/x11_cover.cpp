// Which of our windows other clients' windows cover, from the server's stacking order.
// Visibility events say this only without a compositing manager and only per window;
// the wallpaper on several monitors and every window under a compositing manager need
// the stacking itself.
#include <X11/Xlib-xcb.h>

#include <algorithm>

#include "platform/x11/x11_internal.h"

namespace {

constexpr long kRootEvents = SubstructureNotifyMask | PropertyChangeMask;
constexpr long kClientEvents = StructureNotifyMask | PropertyChangeMask;

// A rectangle of the root window, [x0, x1) by [y0, y1).
struct Box {
    long x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Whether the boxes together cover all of the area: every cell of the grid their edges
// cut the area into lies inside one of them.
bool Covers(const std::vector<Box>& boxes, const Box& area) {
    if (area.x1 <= area.x0 || area.y1 <= area.y0) return false;
    std::vector<long> xs{area.x0, area.x1}, ys{area.y0, area.y1};
    for (const Box& box : boxes) {
        for (long x : {box.x0, box.x1})
            if (x > area.x0 && x < area.x1) xs.push_back(x);
        for (long y : {box.y0, box.y1})
            if (y > area.y0 && y < area.y1) ys.push_back(y);
    }
    for (std::vector<long>* edges : {&xs, &ys}) {
        std::sort(edges->begin(), edges->end());
        edges->erase(std::unique(edges->begin(), edges->end()), edges->end());
    }
    for (size_t i = 0; i + 1 < xs.size(); ++i)
        for (size_t j = 0; j + 1 < ys.size(); ++j) {
            const long x = xs[i], y = ys[j];
            if (std::none_of(boxes.begin(), boxes.end(),
                             [x, y](const Box& b) { return x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1; }))
                return false;
        }
    return true;
}

// Whether this connection made the window: its id is in our range of resource ids.
bool MadeByUs(Display* dpy, Window window) {
    const xcb_setup_t* setup = xcb_get_setup(XGetXCBConnection(dpy));
    return (window & ~static_cast<Window>(setup->resource_id_mask)) == setup->resource_id_base;
}

// A 32-bit property as a list (windows, atoms, cardinals); empty where it is not set.
std::vector<unsigned long> ReadList(Display* dpy, Window window, Atom property, Atom type) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(dpy, window, property, 0, 4096, False, type, &actual, &format, &count, &after, &data) ==
            Success &&
        data) {
        if (format == 32) {
            const long* items = reinterpret_cast<const long*>(data);
            values.assign(items, items + count);
        }
        XFree(data);
    }
    return values;
}

std::vector<Window> Children(Display* dpy, Window window, Window* parent) {
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<Window> list;
    if (XQueryTree(dpy, window, &root, &up, &children, &count)) list.assign(children, children + count);
    if (children) XFree(children);
    if (parent) *parent = up;
    return list;
}

// The root's child that holds the window: the window manager's frame, or the window itself.
Window TopLevel(Display* dpy, Window root, Window window) {
    for (int depth = 0; depth < 16 && window; ++depth) {
        Window parent = 0;
        Children(dpy, window, &parent);
        if (parent == root || parent == 0) return window;
        window = parent;
    }
    return 0;
}

}  // namespace

X11CoverWatch::X11CoverWatch(Display* dpy)
    : dpy_(dpy),
      root_(DefaultRootWindow(dpy)),
      stacking_(XInternAtom(dpy, "_NET_CLIENT_LIST_STACKING", False)),
      active_(XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False)),
      wmState_(XInternAtom(dpy, "WM_STATE", False)),
      netWmState_(XInternAtom(dpy, "_NET_WM_STATE", False)),
      hidden_(XInternAtom(dpy, "_NET_WM_STATE_HIDDEN", False)),
      frameExtents_(XInternAtom(dpy, "_NET_FRAME_EXTENTS", False)) {}

void X11CoverWatch::note(const XEvent& event) {
    const Window window = event.xany.window;
    const bool root = window == root_;
    if (!root && followed_.find(window) == followed_.end()) return;
    switch (event.type) {
        case ConfigureNotify:
        case MapNotify:
        case UnmapNotify:
        case DestroyNotify:
        case ReparentNotify:
        case CirculateNotify: stale_ = true; break;
        case PropertyNotify: {
            const Atom atom = event.xproperty.atom;
            if (root ? atom == stacking_ || atom == active_
                     : atom == netWmState_ || atom == wmState_ || atom == frameExtents_)
                stale_ = true;
            break;
        }
        default: break;
    }
}

void X11CoverWatch::follow(Window client) {
    auto found = followed_.find(client);
    if (found != followed_.end()) {
        found->second = true;
        return;
    }
    if (MadeByUs(dpy_, client)) return;
    AddEventMask(dpy_, client, kClientEvents);
    followed_[client] = true;
}

void X11CoverWatch::update(const std::vector<std::shared_ptr<X11WindowState>>& windows, bool compositing) {
    if (!stale_ || windows.empty()) return;
    stale_ = false;
    // Windows vanish while they are read: their errors only leave them out.
    X11ErrorTrap trap(dpy_);
    if (!selected_) {
        AddEventMask(dpy_, root_, kRootEvents);
        selected_ = true;
    }
    for (auto& entry : followed_) entry.second = false;

    // Each top-level window stands for the client it frames (itself where no window manager
    // reparents, or for override-redirect windows, which no window manager lists).
    const std::vector<Window> children = Children(dpy_, root_, nullptr);
    std::map<Window, Window> clientOf;
    const std::vector<unsigned long> listed = ReadList(dpy_, root_, stacking_, XA_WINDOW);
    for (unsigned long client : listed) {
        follow(client);
        if (const Window top = TopLevel(dpy_, root_, client)) clientOf[top] = client;
    }
    if (listed.empty())
        for (Window child : children) follow(child);
    // What each top-level window covers, read when a window of ours lies below it.
    std::map<Window, std::optional<Box>> boxes;
    auto boxOf = [&](Window top) -> std::optional<Box> {
        auto known = boxes.find(top);
        if (known != boxes.end()) return known->second;
        std::optional<Box>& box = boxes[top];
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(dpy_, top, &attributes) || attributes.map_state != IsViewable ||
            attributes.c_class != InputOutput || (compositing && attributes.depth == 32))
            return box;
        const auto client = clientOf.find(top);
        const Window shown = client != clientOf.end() ? client->second : top;
        if (MadeByUs(dpy_, top) || MadeByUs(dpy_, shown)) return box;
        const std::vector<unsigned long> states = ReadList(dpy_, shown, netWmState_, XA_ATOM);
        if (std::find(states.begin(), states.end(), hidden_) != states.end()) return box;
        Box b{attributes.x, attributes.y, attributes.x + attributes.width + 2 * attributes.border_width,
              attributes.y + attributes.height + 2 * attributes.border_width};
        if (shown == top) {
            // Decorations a window manager draws without a frame window of its own.
            const std::vector<unsigned long> extents = ReadList(dpy_, top, frameExtents_, XA_CARDINAL);
            if (extents.size() == 4) {
                b.x0 -= static_cast<long>(extents[0]), b.x1 += static_cast<long>(extents[1]);
                b.y0 -= static_cast<long>(extents[2]), b.y1 += static_cast<long>(extents[3]);
            }
        }
        box = b;
        return box;
    };

    const long screenWidth = DisplayWidth(dpy_, DefaultScreen(dpy_));
    const long screenHeight = DisplayHeight(dpy_, DefaultScreen(dpy_));
    for (const std::shared_ptr<X11WindowState>& state : windows) {
        state->covered = false;
        if (state->lost) continue;
        // Only what is above our window's own top-level window covers it; all of the root's children are above the root.
        size_t above = 0;
        Box area{0, 0, screenWidth, screenHeight};
        if (state->window != root_) {
            const Window own = TopLevel(dpy_, root_, state->window);
            const auto at = std::find(children.begin(), children.end(), own);
            int x = 0, y = 0;
            Window child = 0;
            if (!own || at == children.end() || !XTranslateCoordinates(dpy_, state->window, root_, 0, 0, &x, &y, &child))
                continue;
            above = static_cast<size_t>(at - children.begin()) + 1;
            // The part of the window on the screen.
            area = {std::max<long>(x, 0), std::max<long>(y, 0), std::min<long>(x + state->width, screenWidth),
                    std::min<long>(y + state->height, screenHeight)};
        }
        std::vector<Box> over;
        for (size_t i = above; i < children.size(); ++i)
            if (const std::optional<Box> box = boxOf(children[i]))
                if (box->x0 < area.x1 && box->x1 > area.x0 && box->y0 < area.y1 && box->y1 > area.y0)
                    over.push_back(*box);
        state->covered = Covers(over, area);
    }
    // Windows no longer listed are forgotten (their events no longer matter).
    for (auto it = followed_.begin(); it != followed_.end();) it = it->second ? std::next(it) : followed_.erase(it);
}
