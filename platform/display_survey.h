#pragma once
// What the capability survey asks of the display server: the displays (the same
// monitor list the windows use, numbered the same way) with their bounds, depth,
// refresh rate and output; the OpenGL renderers that can drive them; the GLX path
// and the visual the saver's windows would use; and a short-lived probe context
// on one display. A survey holds its own connection for as long as it lives, so
// it runs only where it is read (`korvel3d --gl-info`). Implemented by the X11
// back end; without an X display a survey lists nothing, and nothing fails.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/pixel_format.h"

struct SurveyedDisplay {
    uint32_t id = 0;  // the monitor's number, as the windows and the main-display rule number it
    std::string name;
    bool primary = false;
    int32_t x = 0, y = 0, width = 0, height = 0;  // on the desktop, in pixels
    int bitsPerPixel = 0;                         // in memory (32 at depth 24); 0 when the server does not say
    double refreshRate = 0;                       // Hz, from the timings of the mode driving it; 0 when it has none
    uint32_t output = 0;                          // its first output; 0 when it has none
};

// One OpenGL renderer that can drive a display, as GLX_MESA_query_renderer describes it.
struct RendererDescription {
    bool accelerated = false;
    int32_t rendererID = 0;    // PCI vendor id in the high 16 bits, device id in the low 16
    int32_t videoMemory = -1;  // megabytes (a software renderer gives system memory); -1 unknown
    std::string name;          // the renderer's device string ("llvmpipe (LLVM 15.0.6, 256 bits)")
};

// How OpenGL reaches the display server, for a problem report.
struct GLXPath {
    int major = 0, minor = 0;  // the GLX version both ends agree on; 0 when there is no GLX
    std::string clientVendor, clientVersion, serverVendor, serverVersion;
};

// The visual a saver window would get for a pixel format.
struct SurveyedVisual {
    bool found = false;
    unsigned long id = 0;
    int depth = 0;  // bits
    bool doubleBuffer = false;
    int depthBits = 0;
    int channelBits = 0;    // red (green and blue alike on any X visual the saver takes)
    std::string shortfall;  // what it lacks of the format, "" when nothing
};

class DisplaySurvey {
public:
    // Connects to the named X display (nullptr: $DISPLAY). Without one the
    // survey is empty: connected() is false and every list is empty.
    explicit DisplaySurvey(const char* displayName = nullptr);
    ~DisplaySurvey();
    DisplaySurvey(const DisplaySurvey&) = delete;
    DisplaySurvey& operator=(const DisplaySurvey&) = delete;

    bool connected() const;
    // The server's name for the connection (":0"), "" when not connected.
    std::string serverName() const;

    // A fresh look at the displays in the server's order (the primary first).
    // False, with an empty list, when the server refuses the question; an empty
    // list and true when there is no server.
    bool listDisplays(std::vector<SurveyedDisplay>* displays);
    // The renderers that can drive the display, in the server's order; false when
    // its screen offers no GLX. One description with nothing known when GLX draws
    // there but does not describe its renderers.
    bool listRenderers(const SurveyedDisplay& display, std::vector<RendererDescription>* renderers);

    GLXPath glxPath();
    SurveyedVisual visualFor(const PixelFormat& format);

    struct Connection;  // the back end's
    Connection* connection() { return connection_.get(); }

private:
    std::unique_ptr<Connection> connection_;
};

// A temporary OpenGL context with a 1 x 1 off-screen drawable on a display,
// current while the probe lives. The calling thread's context before (GLX or EGL,
// or none) is current again when the probe goes.
class SurveyProbe {
public:
    SurveyProbe(DisplaySurvey& survey, const SurveyedDisplay& display);
    ~SurveyProbe();
    SurveyProbe(const SurveyProbe&) = delete;
    SurveyProbe& operator=(const SurveyProbe&) = delete;

    // True when the context was made and is current.
    bool current() const { return current_; }
    // Whether the context renders directly (not through the server).
    bool direct() const { return direct_; }

private:
    struct Saved;  // the caller's context
    std::unique_ptr<Saved> saved_;
    DisplaySurvey::Connection* connection_ = nullptr;
    void* context_ = nullptr;     // GLXContext
    unsigned long drawable_ = 0;  // GLXPbuffer
    bool current_ = false;
    bool direct_ = false;
};
