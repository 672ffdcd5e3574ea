// The desktop's scale on X11: GTK's GDK_SCALE (whole device pixels per unit), else the
// font resolution the desktop set in the X resource database (Xft.dpi) against the
// usual 96 dots per inch.
#include <X11/Xresource.h>

#include <cstdlib>
#include <string>

#include "platform/x11/x11_internal.h"

namespace {

// A positive number spelled out in full, or 0.
double PositiveNumber(const char* text) {
    if (!text || !*text) return 0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    return end && *end == '\0' && value > 0 && value < 1e4 ? value : 0;
}

double ResourceDpi(Display* dpy) {
    const char* resources = XResourceManagerString(dpy);
    if (!resources) return 0;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (!database) return 0;
    char* type = nullptr;
    XrmValue value{};
    double dpi = 0;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
        dpi = PositiveNumber(std::string(value.addr, value.size ? value.size - 1 : 0).c_str());
    XrmDestroyDatabase(database);
    return dpi;
}

}  // namespace

double DesktopScale(Display* dpy) {
    const double gdkScale = PositiveNumber(std::getenv("GDK_SCALE"));
    const double dpiScale = ResourceDpi(dpy) / 96.0;
    const double scale = gdkScale >= 1 ? static_cast<int>(gdkScale) : 1.0;
    return dpiScale > scale ? dpiScale : scale;
}
