#pragma once
// A surface with no display: an EGL framebuffer of the given size. Headless
// rendering draws into it, and tests host views in it. Its monitor is a
// stand-in main monitor, so the main-display rule lets it animate.
// platform/egl/ uses Mesa's surfaceless EGL and the platform seam headers only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/egl/headless_gl_context.h"
#include "platform/gl_surface.h"

class OffscreenSurface : public GLSurface {
public:
    OffscreenSurface(int width, int height);
    // False when no headless GL context could be made; error() says why.
    bool valid() const { return valid_; }
    const std::string& error() const { return gl_.error(); }

    Rect contentBounds() const override;
    std::optional<Monitor> monitor() const override { return monitor_; }
    std::optional<Monitor> mainMonitor() const override { return mainMonitor_; }
    std::unique_ptr<GLContext> createContext(const PixelFormat& format) override;
    // Nobody drags an offscreen surface's edge.
    bool inLiveResize() const override { return false; }

    // A new framebuffer size (the drawn pixels are lost).
    bool resize(int width, int height);
    // Tests place the surface on another monitor, or none, to check the main-display rule.
    void setMonitor(std::optional<Monitor> monitor) { monitor_ = std::move(monitor); }
    void setMainMonitor(std::optional<Monitor> monitor) { mainMonitor_ = std::move(monitor); }

    // The last frame, RGBA, top row first.
    std::vector<uint8_t> pixels() const { return gl_.readPixels(); }
    // How many times a context of this surface showed its back buffer.
    int swapCount() const { return swaps_; }
    int swapInterval() const { return swapInterval_; }

    // What the surface's contexts do; one context per view, all on the one framebuffer.
    bool makeCurrent() { return gl_.makeCurrent(); }
    void swapped() { ++swaps_; }
    void setSwapInterval(int interval) { swapInterval_ = interval; }

private:
    HeadlessGLContext gl_;
    bool valid_ = false;
    std::optional<Monitor> monitor_;
    std::optional<Monitor> mainMonitor_;
    int swaps_ = 0;
    int swapInterval_ = 0;
};
