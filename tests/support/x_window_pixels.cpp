/*
 * Reads X windows back as another client would. ReadWindowImage fetches a window's pixels with X
 * errors silenced, and CountWindowColours sorts each pixel as background, code colour or neither.
 * WindowsNamed lists top-level windows whose title matches, and FindWindowNamed keeps only the
 * first.
 */
#include "tests/support/x_window_pixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

void* ReadWindowImage(void* display, unsigned long window, int x, int y, unsigned width, unsigned height) {
    Display* dpy = static_cast<Display*>(display);
    // Errors are swallowed until the XSync below has collected every reply, and the previous
    // handler is restored after it.
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XWindowAttributes attributes{};
    XImage* image = nullptr;
    // Only a viewable window is read; a width of 0 takes the window's own size, e.g. 800x600 for a
    // window of that size.
    if (XGetWindowAttributes(dpy, window, &attributes) && attributes.map_state == IsViewable) {
        if (width == 0) width = attributes.width, height = attributes.height;
        image = XGetImage(dpy, window, x, y, width, height, AllPlanes, ZPixmap);
    }
    XSync(dpy, False);
    XSetErrorHandler(previous);
    return image;
}

bool CountWindowColours(void* display, unsigned long window, WindowColours* colours) {
    XImage* image = static_cast<XImage*>(ReadWindowImage(display, window));
    if (!image) return false;
    *colours = {};
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // The masks take 8-bit channels at bits 16, 8 and 0; a pixel below 16 in all three
            // counts as black.
            const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
            ++colours->total;
            if (r < 16 && g < 16 && b < 16)
                ++colours->background;
            else if (IsCodeColour(r, g, b))
                ++colours->code;
        }
    XDestroyImage(image);
    return true;
}

std::vector<unsigned long> WindowsNamed(void* display, const std::string& name) {
    Display* dpy = static_cast<Display*>(display);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<unsigned long> found;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count)) return found;
    // A window may go between the listing and the question: no name, not the end of the test.
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    for (unsigned i = 0; i < count; ++i) {
        char* title = nullptr;
        if (XFetchName(dpy, children[i], &title) && title) {
            // A window whose name cannot be fetched, including one destroyed since XQueryTree, is
            // skipped.
            if (name == title) found.push_back(children[i]);
            XFree(title);
        }
    }
    XSync(dpy, False);
    XSetErrorHandler(previous);
    if (children) XFree(children);
    return found;
}

unsigned long FindWindowNamed(void* display, const std::string& name) {
    const std::vector<unsigned long> windows = WindowsNamed(display, name);
    return windows.empty() ? 0 : windows.front();
}
