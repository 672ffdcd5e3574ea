/*
 * Reads the server's monitors from RandR's monitor list, which needs RandR 1.5 or later. When the
 * list is unavailable, empty or raised an X error, the default screen stands in as one primary
 * monitor. ReadMonitorList keeps each monitor's first output so that OutputRefreshRate can later
 * find that output's current mode and derive its refresh rate; ReadMonitors drops the outputs.
 * Both readings run under an X11ErrorTrap and give up their result when it caught an error.
 */
#include "platform/x11/x11_internal.h"

bool HasMonitorList(Display* dpy) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(dpy, &eventBase, &errorBase)) return false;
    if (!XRRQueryVersion(dpy, &major, &minor)) return false;
    // XRRGetMonitors came with 1.5: version 1.4 gives false, 2.0 gives true.
    return major > 1 || (major == 1 && minor >= 5);
}

std::vector<MonitorReading> ReadMonitorList(Display* dpy) {
    std::vector<MonitorReading> list;
    if (!ConnectionAlive(dpy)) return list;
    X11ErrorTrap trap(dpy);
    int count = 0;
    XRRMonitorInfo* monitors =
        HasMonitorList(dpy) ? XRRGetMonitors(dpy, DefaultRootWindow(dpy), True, &count) : nullptr;
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& info = monitors[i];
        MonitorReading reading;
        Monitor& monitor = reading.monitor;
        // The name atom: non-zero, and the same for as long as the monitor exists.
        monitor.number = static_cast<int32_t>(info.name);
        if (char* name = XGetAtomName(dpy, info.name)) {
            monitor.name = name;
            XFree(name);
        }
        monitor.frame = {static_cast<float>(info.x), static_cast<float>(info.y), static_cast<float>(info.width),
                         static_cast<float>(info.height)};
        monitor.primary = info.primary != 0;
        // Only the first output is kept; a monitor without one gets 0, which OutputRefreshRate
        // takes as None and answers 0.
        reading.output = info.noutput > 0 ? info.outputs[0] : 0;
        list.push_back(reading);
    }
    if (monitors) XRRFreeMonitors(monitors);
    // An X error anywhere discards the partial list, so the single-screen fallback replaces it.
    if (trap.failed()) list.clear();
    if (list.empty()) {
        // A server without monitors: its default screen is one monitor, numbered by its root window.
        const int screen = DefaultScreen(dpy);
        MonitorReading whole;
        whole.monitor.number = static_cast<int32_t>(RootWindow(dpy, screen));
        whole.monitor.name = "screen";
        whole.monitor.frame = {0, 0, static_cast<float>(DisplayWidth(dpy, screen)),
                               static_cast<float>(DisplayHeight(dpy, screen))};
        whole.monitor.primary = true;
        list.push_back(whole);
    }
    return list;
}

std::vector<Monitor> ReadMonitors(Display* dpy) {
    std::vector<Monitor> monitors;
    for (MonitorReading& reading : ReadMonitorList(dpy)) monitors.push_back(std::move(reading.monitor));
    return monitors;
}

double OutputRefreshRate(Display* dpy, RROutput output) {
    if (output == None || !ConnectionAlive(dpy)) return 0;
    X11ErrorTrap trap(dpy);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(dpy, DefaultRootWindow(dpy));
    if (!resources) return 0;
    double rate = 0;
    RRMode mode = None;
    if (XRROutputInfo* outputInfo = XRRGetOutputInfo(dpy, resources, output)) {
        if (outputInfo->crtc != None) {
            if (XRRCrtcInfo* crtcInfo = XRRGetCrtcInfo(dpy, resources, outputInfo->crtc)) {
                mode = crtcInfo->mode;
                XRRFreeCrtcInfo(crtcInfo);
            }
        }
        XRRFreeOutputInfo(outputInfo);
    }
    // When no active CRTC or mode was found, mode stays None and the rate stays 0.
    for (int i = 0; mode != None && i < resources->nmode; ++i) {
        const XRRModeInfo& info = resources->modes[i];
        if (info.id != mode) continue;
        double lines = info.vTotal;
        // Example: dotClock 148500000, hTotal 2200 and vTotal 1125 give 148500000 / (2200 × 1125)
        // = 60 Hz; a double-scanned mode doubles the lines and so halves the rate.
        if (info.modeFlags & RR_DoubleScan) lines *= 2;
        if (info.modeFlags & RR_Interlace) lines /= 2;
        if (info.dotClock != 0 && info.hTotal != 0 && lines != 0)
            rate = static_cast<double>(info.dotClock) / (info.hTotal * lines);
        break;
    }
    XRRFreeScreenResources(resources);
    // An error during any of the queries gives 0 rather than a rate read from partial data.
    return trap.failed() ? 0 : rate;
}
