#pragma once
// Where a view draws: a window of a display server or an offscreen framebuffer,
// and the OpenGL contexts that draw into it. Every back end implements these.
#include <memory>
#include <optional>

#include "platform/monitor.h"
#include "platform/pixel_format.h"
#include "platform/rect.h"

class GLContext {
public:
    virtual ~GLContext() = default;
    // 1: swaps wait for the display's retrace where the driver allows (software
    // renderers are left free; the host paces them).
    virtual void setSwapInterval(int interval) = 0;
    // False once the surface is gone: the view then stops drawing.
    virtual bool makeCurrent() = 0;
    // Shows the back buffer.
    virtual void swapBuffers() = 0;
};

class GLSurface {
public:
    virtual ~GLSurface() = default;
    // The drawable area, origin (0, 0), in buffer pixels.
    virtual Rect contentBounds() const = 0;
    // The monitor that holds the surface; nothing when it is on none.
    virtual std::optional<Monitor> monitor() const = 0;
    // The main monitor of the surface's display; nothing when it has none.
    virtual std::optional<Monitor> mainMonitor() const = 0;
    // A context that draws into this surface; nullptr when none can be made for the format.
    virtual std::unique_ptr<GLContext> createContext(const PixelFormat& format) = 0;
    // True while the user drags the surface's size.
    virtual bool inLiveResize() const { return false; }
};
