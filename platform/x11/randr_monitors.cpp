#include "platform/x11/x11_internal.h"

bool HasMonitorList(Display* dpy) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(dpy, &eventBase, &errorBase)) return false;
    if (!XRRQueryVersion(dpy, &major, &minor)) return false;
    return major > 1 || (major == 1 && minor >= 5);
}

std::vector<Monitor> ReadMonitors(Display* dpy) {
    std::vector<Monitor> list;
    if (!ConnectionAlive(dpy)) return list;
    X11ErrorTrap trap(dpy);
    int count = 0;
    XRRMonitorInfo* monitors = HasMonitorList(dpy) ? XRRGetMonitors(dpy, DefaultRootWindow(dpy), True, &count) : nullptr;
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& info = monitors[i];
        Monitor monitor;
        // The name atom: non-zero, and the same for as long as the monitor exists.
        monitor.number = static_cast<int32_t>(info.name);
        if (char* name = XGetAtomName(dpy, info.name)) {
            monitor.name = name;
            XFree(name);
        }
        monitor.frame = {static_cast<float>(info.x), static_cast<float>(info.y), static_cast<float>(info.width),
                         static_cast<float>(info.height)};
        monitor.primary = info.primary != 0;
        list.push_back(monitor);
    }
    if (monitors) XRRFreeMonitors(monitors);
    if (trap.failed()) list.clear();
    if (list.empty()) {
        // A server without monitors: its default screen is one monitor, numbered by its root window.
        const int screen = DefaultScreen(dpy);
        Monitor whole;
        whole.number = static_cast<int32_t>(RootWindow(dpy, screen));
        whole.name = "screen";
        whole.frame = {0, 0, static_cast<float>(DisplayWidth(dpy, screen)), static_cast<float>(DisplayHeight(dpy, screen))};
        whole.primary = true;
        list.push_back(whole);
    }
    return list;
}
