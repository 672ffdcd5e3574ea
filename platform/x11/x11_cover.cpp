// Which of our windows other clients' windows cover, from the server's stacking order.
// Visibility events say this only without a compositing manager and only per window;
// the wallpaper on several monitors and every window under a compositing manager need
// the stacking itself. This file reads the stacking into cover_geometry.h's records,
// which decide.
#include <X11/Xlib-xcb.h>

#include <algorithm>

#include "platform/x11/cover_geometry.h"
#include "platform/x11/x11_internal.h"

namespace {

constexpr long kRootEvents = SubstructureNotifyMask | PropertyChangeMask;
constexpr long kClientEvents = StructureNotifyMask | PropertyChangeMask;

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
    // Where our windows stand, then the stack from the lowest of them up: the windows
    // below every one of ours are not read.
    std::vector<CoveredWindow> ours;
    for (const std::shared_ptr<X11WindowState>& state : windows) ours.push_back(place(*state, children));
    CoverScene scene;
    scene.screenWidth = DisplayWidth(dpy_, DefaultScreen(dpy_));
    scene.screenHeight = DisplayHeight(dpy_, DefaultScreen(dpy_));
    scene.compositing = compositing;
    scene.stack.resize(children.size());
    if (const std::optional<size_t> lowest = LowestCoverIndex(ours))
        for (size_t i = *lowest; i < children.size(); ++i) {
            const auto client = clientOf.find(children[i]);
            scene.stack[i] =
                readStacked(children[i], client != clientOf.end() ? client->second : children[i], compositing);
        }
    const std::vector<bool> covered = CoveredWindows(scene, ours);
    for (size_t i = 0; i < windows.size(); ++i) windows[i]->covered = covered[i];
    // Windows no longer listed are forgotten (their events no longer matter).
    for (auto it = followed_.begin(); it != followed_.end();) it = it->second ? std::next(it) : followed_.erase(it);
}

CoveredWindow X11CoverWatch::place(const X11WindowState& state, const std::vector<Window>& children) const {
    CoveredWindow placed;
    placed.lost = state.lost;
    placed.root = state.window == root_;
    if (placed.lost || placed.root) return placed;
    const Window own = TopLevel(dpy_, root_, state.window);
    const auto at = std::find(children.begin(), children.end(), own);
    int x = 0, y = 0;
    Window child = 0;
    if (!own || at == children.end() || !XTranslateCoordinates(dpy_, state.window, root_, 0, 0, &x, &y, &child))
        return placed;
    placed.stacked = static_cast<size_t>(at - children.begin());
    placed.x = x, placed.y = y;
    placed.width = state.width, placed.height = state.height;
    return placed;
}

StackedWindow X11CoverWatch::readStacked(Window top, Window shown, bool compositing) const {
    // Read in the record's order, and no further than it can matter: each read is a round trip.
    StackedWindow stacked;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(dpy_, top, &attributes)) return stacked;
    stacked.viewable = attributes.map_state == IsViewable;
    stacked.drawable = attributes.c_class == InputOutput;
    stacked.translucent = attributes.depth == 32;
    if (!CanCover(stacked, compositing)) return stacked;
    stacked.ours = MadeByUs(dpy_, top) || MadeByUs(dpy_, shown);
    if (stacked.ours) return stacked;
    const std::vector<unsigned long> states = ReadList(dpy_, shown, netWmState_, XA_ATOM);
    stacked.hidden = std::find(states.begin(), states.end(), hidden_) != states.end();
    if (stacked.hidden) return stacked;
    CoverBox& b = stacked.box;
    b = {attributes.x, attributes.y, attributes.x + attributes.width + 2 * attributes.border_width,
         attributes.y + attributes.height + 2 * attributes.border_width};
    if (shown == top) {
        // Decorations a window manager draws without a frame window of its own.
        const std::vector<unsigned long> extents = ReadList(dpy_, top, frameExtents_, XA_CARDINAL);
        if (extents.size() == 4) {
            b.x0 -= static_cast<long>(extents[0]), b.x1 += static_cast<long>(extents[1]);
            b.y0 -= static_cast<long>(extents[2]), b.y1 += static_cast<long>(extents[3]);
        }
    }
    return stacked;
}
