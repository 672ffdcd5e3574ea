/*
 * Gives headless rendering a GLSurface backed by one HeadlessGLContext framebuffer. Each context
 * handed out is an OffscreenContext that forwards makeCurrent and the swap interval to the surface
 * and counts swaps there, so all views share one framebuffer. The surface reports a primary
 * monitor numbered 1, named "offscreen", as both its own monitor and the main monitor, framed at
 * the buffer's initial size.
 */
#include "platform/egl/offscreen_surface.h"

#include <GL/gl.h>

namespace {

class OffscreenContext : public GLContext {
public:
    explicit OffscreenContext(OffscreenSurface& surface) : surface_(surface) {}
    void setSwapInterval(int interval) override { surface_.setSwapInterval(interval); }
    bool makeCurrent() override { return surface_.makeCurrent(); }
    void swapBuffers() override {
        // No screen to swap to: the frame is complete once GL has finished it.
        glFinish();
        // A swap is a glFinish followed by counting it in swapCount().
        surface_.swapped();
    }

private:
    OffscreenSurface& surface_;
};

// The one monitor of a headless run.
Monitor StandIn() {
    Monitor monitor;
    monitor.number = 1;
    monitor.name = "offscreen";
    monitor.primary = true;
    return monitor;
}

}  // namespace

OffscreenSurface::OffscreenSurface(int width, int height) : monitor_(StandIn()), mainMonitor_(StandIn()) {
    valid_ = gl_.create(width, height);
    // Both monitors get the size asked for, even when context creation failed.
    monitor_->frame = mainMonitor_->frame = {0, 0, static_cast<float>(width), static_cast<float>(height)};
}

Rect OffscreenSurface::contentBounds() const {
    return {0, 0, static_cast<float>(gl_.width()), static_cast<float>(gl_.height())};
}

std::unique_ptr<GLContext> OffscreenSurface::createContext(const PixelFormat&) {
    // When the headless context could not be made, no context is handed out.
    if (!valid_) return nullptr;
    return std::make_unique<OffscreenContext>(*this);
}

bool OffscreenSurface::resize(int width, int height) { return valid_ && gl_.resize(width, height); }
