#pragma once
// Reading an X window's pixels back the way another client sees them.
#include <string>
#include <vector>

struct WindowColours {
    int code = 0;        // green glyph pixels: the code colour, shaded or blended
    int background = 0;  // black, the default background colour
    int total = 0;
};

// The pixels of a rectangle of the window (all of it when width is 0) as an XImage* the
// caller frees with XDestroyImage, or null while they cannot be read: a window found by
// its name may not be mapped yet, may be changing size or may be gone, and the X error
// that XGetImage would raise then (which ends the test by default) is swallowed.
void* ReadWindowImage(void* display, unsigned long window, int x = 0, int y = 0, unsigned width = 0,
                      unsigned height = 0);
// Whether a read-back pixel is the code colour: green, shaded or blended.
inline bool IsCodeColour(int r, int g, int b) { return g >= 60 && g > 2 * r && 2 * g > 3 * b; }

// Counts the window's pixels by kind; false when they cannot be read.
bool CountWindowColours(void* display, unsigned long window, WindowColours* colours);
// The first top-level window with this name (WM_NAME), or 0.
unsigned long FindWindowNamed(void* display, const std::string& name);
// Every top-level window with this name, in stacking order (bottom first).
std::vector<unsigned long> WindowsNamed(void* display, const std::string& name);
