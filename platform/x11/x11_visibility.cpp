// Whether one of our windows can be seen, as its own events and the display tell it.
#include "platform/x11/x11_internal.h"

std::string PausedReason(const X11WindowState& state) {
    if (state.screen && state.screen->monitorsOff) return "monitors off (DPMS)";
    // A window manager unmaps the windows it iconifies: the more telling reason first.
    if (state.iconic) return "iconified";
    if (!state.mapped) return "not mapped";
    // Under a compositing manager every window is drawn off screen and counts as unobscured
    // whatever covers it; only the stacking tells there.
    if (state.covered || (state.obscured && !(state.screen && state.screen->compositing))) return "covered";
    return "";
}

bool ReadIconic(Display* dpy, Window window) {
    const Atom wmState = XInternAtom(dpy, "WM_STATE", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool iconic = false;
    X11ErrorTrap trap(dpy);
    if (XGetWindowProperty(dpy, window, wmState, 0, 2, False, wmState, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        iconic = format == 32 && count >= 1 && reinterpret_cast<const long*>(data)[0] == IconicState;
        XFree(data);
    }
    return iconic;
}

void AddEventMask(Display* dpy, Window window, long mask) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(dpy, window, &attributes)) mask |= attributes.your_event_mask;
    XSelectInput(dpy, window, mask);
}
