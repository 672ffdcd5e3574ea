// A capability survey's connection and its look at the displays: the windows'
// own monitor list, with each monitor's depth and refresh rate added.
#include "platform/display_survey.h"

#include "platform/x11/x11_internal.h"

namespace {

// The bits each pixel takes in memory at the screen's depth (32 for depth 24); 0 when unknown.
int BitsPerPixelOfScreen(Display* dpy, int screen) {
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(dpy, &count);
    if (!formats) return 0;
    const int depth = DefaultDepth(dpy, screen);
    int bits = 0;
    for (int i = 0; i < count && bits == 0; ++i)
        if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
    XFree(formats);
    return bits;
}

}  // namespace

DisplaySurvey::Connection::~Connection() {
    if (!dpy) return;
    UnwatchConnection(dpy);
    XCloseDisplay(dpy);
}

DisplaySurvey::DisplaySurvey(const char* displayName) : connection_(std::make_unique<Connection>()) {
    connection_->dpy = XOpenDisplay(displayName && *displayName ? displayName : nullptr);
    // Errors outside the survey's own traps are logged, not fatal.
    if (connection_->dpy) WatchConnection(connection_->dpy);
}

DisplaySurvey::~DisplaySurvey() = default;

bool DisplaySurvey::connected() const { return connection_->dpy != nullptr; }

std::string DisplaySurvey::serverName() const { return connected() ? DisplayString(connection_->dpy) : ""; }

bool DisplaySurvey::listDisplays(std::vector<SurveyedDisplay>* displays) {
    displays->clear();
    Display* dpy = connection_->dpy;
    // Headless: no server, so no displays; that is not an error.
    if (!dpy) return true;
    if (!ConnectionAlive(dpy)) return false;
    const int bits = BitsPerPixelOfScreen(dpy, DefaultScreen(dpy));
    for (const MonitorReading& reading : ReadMonitorList(dpy)) {
        SurveyedDisplay display;
        display.id = static_cast<uint32_t>(reading.monitor.number);
        display.name = reading.monitor.name;
        display.primary = reading.monitor.primary;
        display.x = static_cast<int32_t>(reading.monitor.frame.x);
        display.y = static_cast<int32_t>(reading.monitor.frame.y);
        display.width = static_cast<int32_t>(reading.monitor.frame.width);
        display.height = static_cast<int32_t>(reading.monitor.frame.height);
        display.bitsPerPixel = bits;
        display.output = static_cast<uint32_t>(reading.output);
        display.refreshRate = OutputRefreshRate(dpy, reading.output);
        displays->push_back(display);
    }
    // The monitor list falls back to the whole screen, so an empty list means the connection broke.
    return !displays->empty();
}
