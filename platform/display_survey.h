#pragma once
// What the capability survey asks of the display server: its active displays
// (each RandR monitor is one display with an identifier, desktop bounds and a
// current mode), one screen device per display, the renderers that can drive
// a display, and a short-lived context on one display. Implemented by the X11
// back end; without an X display there are no displays, and nothing fails.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

using DisplayID = uint32_t;

// A display's rectangle on the desktop, in pixels.
struct DisplayBounds {
    double x = 0, y = 0, width = 0, height = 0;
};

// The current mode as named numbers: "BitsPerPixel" and "RefreshRate" (Hz).
// A key the mode cannot give (a mode without a refresh rate) is absent.
using DisplayMode = std::map<std::string, double>;

// Connects the services to the named X display (nullptr: $DISPLAY), closing
// any earlier connection. False when the display cannot be opened.
bool OpenDisplayServices(const char* displayName = nullptr);
// Closes the connection. Call it before the X server goes away: a dead server
// under an open connection ends the process.
void CloseDisplayServices();

// Lists up to max active displays in the server's order (the primary first)
// and stores how many were listed. Each call takes a fresh look at the server;
// the queries below answer from that look. Connects to $DISPLAY on first use.
// Returns 0, or non-zero when the server cannot be asked.
int GetActiveDisplayList(uint32_t max, DisplayID* list, uint32_t* count);
// One bit per listed display, in list order; 0 for a display not listed.
uint32_t DisplayIDToOpenGLDisplayMask(DisplayID display);
// The display's bounds; all 0 for a display not listed.
DisplayBounds GetDisplayBounds(DisplayID display);
// The display's current mode, owned by the services and valid until the next
// GetActiveDisplayList; nullptr for a display not listed.
const DisplayMode* GetDisplayCurrentMode(DisplayID display);

// The screen-device list of older display interfaces, derived from the active
// displays of the last GetActiveDisplayList: one device per display, with the
// same rectangle, in the same order. Handles are small numbers, 0 for none.

using DeviceHandle = uint32_t;

// Device attributes that TestDeviceAttribute answers.
enum GraphicsDeviceAttribute { screenDevice = 13, screenActive = 15 };

// A device's rectangle in 16-bit desktop coordinates.
struct DeviceRect {
    int16_t top = 0, left = 0, bottom = 0, right = 0;
};

DeviceHandle GetDeviceList();
DeviceHandle GetNextDevice(DeviceHandle device);
bool TestDeviceAttribute(DeviceHandle device, int attribute);
DeviceRect GetDeviceRect(DeviceHandle device);
// The device's display-manager id (its RandR output) in *id. Returns 0, or
// non-zero when the device has no output to name it by.
int GetDisplayIDByDevice(DeviceHandle device, uint32_t* id);

// The OpenGL renderers that can drive a display, with what the X server's GLX
// says of each (GLX_MESA_query_renderer); 0 where it says nothing.

struct RendererDescription {
    bool accelerated = false;
    int32_t rendererID = 0;     // PCI vendor id in the high 16 bits, device id in the low 16
    bool fullScreen = false;    // no X renderer reports a full-screen-only mode
    int32_t videoMemory = 0;    // megabytes
    int32_t textureMemory = 0;  // megabytes; not reported on X
};

// The renderers for the display that a mask names, in index order.
// False when there is no such display or its screen offers no GLX.
bool QueryRendererInfo(uint32_t displayMask, std::vector<RendererDescription>* renderers);

// Context switching for the capability survey: remember the calling thread's
// current OpenGL context, draw on a short-lived context of one display, and
// make the remembered one current again.

// The thread's current context when constructed, whichever interface (GLX or
// EGL) made it current; restore() makes exactly that current again, or leaves
// none current when there was none. The destructor restores too.
class SavedGLContext {
public:
    SavedGLContext();
    ~SavedGLContext();
    SavedGLContext(const SavedGLContext&) = delete;
    SavedGLContext& operator=(const SavedGLContext&) = delete;
    void restore();

private:
    // GLX
    void* glxDisplay_ = nullptr;
    void* glxContext_ = nullptr;
    unsigned long glxDraw_ = 0;
    unsigned long glxRead_ = 0;
    // EGL
    void* eglDisplay_ = nullptr;
    void* eglContext_ = nullptr;
    void* eglDraw_ = nullptr;
    void* eglRead_ = nullptr;
    bool restored_ = false;
};

// A temporary GLX context on the display that a mask names, with a 1 x 1
// off-screen drawable. It is destroyed, and released first if current, when
// the object goes.
class DisplayGLContext {
public:
    DisplayGLContext() = default;
    ~DisplayGLContext();
    DisplayGLContext(const DisplayGLContext&) = delete;
    DisplayGLContext& operator=(const DisplayGLContext&) = delete;

    // Chooses a pixel format on the mask's display and creates the context from
    // it. False when no format or no context results.
    bool create(uint32_t displayMask);
    // Makes the context current, first releasing whatever EGL context is
    // current (a thread cannot hold GLX and EGL contexts at once).
    bool makeCurrent();

private:
    void destroy();

    void* context_ = nullptr;   // GLXContext
    unsigned long drawable_ = 0;  // GLXPbuffer
};
