// The X11 back end's events: what the server says of a window, as the window's
// state and the host's input events.
#include "platform/x11/x11_internal.h"

namespace {

// Returns the keysym's name (for example "Escape"), or an empty string when the key has no keysym
// or the keysym has no name; the looked-up text is not used.
std::string KeyName(XKeyEvent key) {
    KeySym symbol = NoSymbol;
    char text[8];
    XLookupString(&key, text, sizeof text, &symbol, nullptr);
    const char* name = symbol != NoSymbol ? XKeysymToString(symbol) : nullptr;
    return name ? name : "";
}

Atom DeleteWindowAtom(Display* dpy) { return XInternAtom(dpy, "WM_DELETE_WINDOW", False); }

}  // namespace

// Updates the window's state from one server event and queues input for the host in state.events;
// only a size change calls the resized callback.
void DeliverEvent(X11WindowState& state, const XEvent& event) {
    switch (event.type) {
        case ConfigureNotify:
            // The root's events tell of its children too (the stacking is followed there).
            if (event.xconfigure.window != state.window) break;
            // A move without a size change leaves the size alone and does not call resized.
            if (event.xconfigure.width != state.width || event.xconfigure.height != state.height) {
                state.width = event.xconfigure.width;
                state.height = event.xconfigure.height;
                if (state.resized) state.resized(state.width, state.height);
            }
            break;
        case DestroyNotify:
            if (event.xdestroywindow.window == state.window) {
                state.lost = true;
                state.events.push_back({InputEvent::Kind::Destroyed, "", 0, 0});
            }
            break;
        case MapNotify:
            if (event.xmap.window == state.window) state.mapped = true;
            break;
        case UnmapNotify:
            if (event.xunmap.window == state.window) state.mapped = false;
            break;
        // Only a fully obscured window counts as obscured; partly obscured counts as visible.
        case VisibilityNotify: state.obscured = event.xvisibility.state == VisibilityFullyObscured; break;
        case PropertyNotify:
            // WM_STATE changes when the window is iconified or restored, so iconic is read again.
            if (event.xproperty.atom == XInternAtom(state.dpy, "WM_STATE", False))
                state.iconic = ReadIconic(state.dpy, state.window);
            break;
        case KeyPress: state.events.push_back({InputEvent::Kind::Key, KeyName(event.xkey), 0, 0}); break;
        case ButtonPress:
            // Root coordinates, so positions compare across our windows.
            state.events.push_back({InputEvent::Kind::Button, "", event.xbutton.x_root, event.xbutton.y_root});
            break;
        case MotionNotify:
            state.events.push_back({InputEvent::Kind::Motion, "", event.xmotion.x_root, event.xmotion.y_root});
            break;
        case ClientMessage:
            // A close request is a client message whose first word is WM_DELETE_WINDOW; any other
            // client message is dropped.
            if (static_cast<Atom>(event.xclient.data.l[0]) == DeleteWindowAtom(state.dpy))
                state.events.push_back({InputEvent::Kind::Close, "", 0, 0});
            break;
        default: break;
    }
}
