// What the whole display says of whether anything can be seen: a compositing manager
// (then visibility events say nothing), and DPMS (monitors in standby, suspend or off).
#include <string>

#include "platform/x11/x11_internal.h"
// After Xlib: the DPMS header uses its types without including it.
#include <X11/extensions/dpms.h>

namespace {

bool MonitorsOff(Display* dpy) {
    int eventBase = 0, errorBase = 0;
    // A server without the extension (Xvfb) or without DPMS-capable monitors never turns them off.
    if (!DPMSQueryExtension(dpy, &eventBase, &errorBase) || !DPMSCapable(dpy)) return false;
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    if (!DPMSInfo(dpy, &level, &enabled)) return false;
    return enabled && level != DPMSModeOn;
}

}  // namespace

X11ScreenState ReadScreenState(Display* dpy) {
    X11ScreenState state;
    const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(dpy));
    state.compositing = XGetSelectionOwner(dpy, XInternAtom(dpy, selection.c_str(), False)) != None;
    state.monitorsOff = MonitorsOff(dpy);
    return state;
}
