// OpenGL on Wayland through EGL: one EGLDisplay per connection, an EGL window
// surface per saver window, desktop OpenGL with the compatibility profile (the
// saver draws with the fixed-function pipeline).
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <vector>

#include "platform/wayland/wayland_internal.h"

namespace {

std::string EglFailure(const char* what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
    return std::string(what) + " (EGL error " + code + ")";
}

// 32-bit colour is 8 bits for each of red, green and blue (the rest is padding or alpha).
EGLint Attribute(EGLDisplay display, EGLConfig config, EGLint attribute) {
    EGLint value = 0;
    eglGetConfigAttrib(display, config, attribute, &value);
    return value;
}

bool Meets(EGLDisplay display, EGLConfig config, const PixelFormat& format) {
    const int channel = ChannelBits(format.colorSize);
    return Attribute(display, config, EGL_RED_SIZE) >= channel &&
           Attribute(display, config, EGL_GREEN_SIZE) >= channel &&
           Attribute(display, config, EGL_BLUE_SIZE) >= channel &&
           Attribute(display, config, EGL_DEPTH_SIZE) >= format.depthSize;
}

// Swaps never wait, whatever interval is asked for. With an interval of 1,
// Mesa's swap waits for the compositor's frame callback, and a compositor
// sends none to a hidden surface (sway: a background under a full-screen
// window, a disabled output): the host would hang in the swap and miss the
// input that ends it. Instead each swap asks for the frame callback itself and
// the window reports itself paused until it comes (pausedReason), so the host
// skips it and sleeps while every window waits.
class WaylandEglContext : public GLContext {
public:
    WaylandEglContext(std::shared_ptr<WaylandSurface> surface, EGLContext context)
        : surface_(std::move(surface)), display_(surface_->connection->egl), context_(context) {
        setSwapInterval(0);
    }

    ~WaylandEglContext() override {
        if (eglGetCurrentContext() == context_)
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
    }

    WaylandEglContext(const WaylandEglContext&) = delete;
    WaylandEglContext& operator=(const WaylandEglContext&) = delete;

    void setSwapInterval(int) override {
        if (makeCurrent()) eglSwapInterval(display_, 0);
    }

    bool makeCurrent() override {
        const WaylandSurface& s = *surface_;
        if (s.lost || s.eglSurface == EGL_NO_SURFACE) return false;
        if (eglGetCurrentContext() == context_ && eglGetCurrentSurface(EGL_DRAW) == s.eglSurface) return true;
        eglBindAPI(EGL_OPENGL_API);
        return eglMakeCurrent(display_, s.eglSurface, s.eglSurface, context_) == EGL_TRUE;
    }

    void swapBuffers() override {
        if (!makeCurrent()) return;
        // Asked before the swap so that the swap's commit carries it.
        RequestFrameCallback(*surface_);
        eglSwapBuffers(display_, surface_->eglSurface);
    }

private:
    std::shared_ptr<WaylandSurface> surface_;
    EGLDisplay display_;
    EGLContext context_;
};

}  // namespace

EGLDisplay EglDisplayOf(WaylandConnection& c, std::string* error) {
    if (c.egl == EGL_NO_DISPLAY && !c.eglFailed) {
        const EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, c.display, nullptr);
        EGLint major = 0, minor = 0;
        if (display == EGL_NO_DISPLAY)
            c.eglError = EglFailure("EGL has no display for this Wayland compositor");
        else if (!eglInitialize(display, &major, &minor))
            c.eglError = EglFailure("EGL on Wayland could not be initialised");
        else if (!eglBindAPI(EGL_OPENGL_API))
            c.eglError = EglFailure("EGL on Wayland offers no desktop OpenGL");
        else
            c.egl = display;
        c.eglFailed = c.egl == EGL_NO_DISPLAY;
    }
    if (c.egl == EGL_NO_DISPLAY && error) *error = c.eglError;
    return c.egl;
}

void TerminateEgl(WaylandConnection& c) {
    if (c.egl == EGL_NO_DISPLAY) return;
    if (eglGetCurrentDisplay() == c.egl) eglMakeCurrent(c.egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglTerminate(c.egl);
    c.egl = EGL_NO_DISPLAY;
}

bool ChooseEglConfig(EGLDisplay display, const PixelFormat& format, EGLConfig* config, std::string* error) {
    const int channel = ChannelBits(format.colorSize);
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                 EGL_RED_SIZE,     channel,        EGL_GREEN_SIZE,      channel,
                                 EGL_BLUE_SIZE,    channel,        EGL_DEPTH_SIZE,      format.depthSize,
                                 EGL_NONE};
    EGLint count = 0;
    std::vector<EGLConfig> configs;
    if (eglChooseConfig(display, attributes, nullptr, 0, &count) && count > 0) {
        configs.resize(static_cast<size_t>(count));
        eglChooseConfig(display, attributes, configs.data(), count, &count);
        configs.resize(static_cast<size_t>(count));
    }
    if (configs.empty()) {
        if (error)
            *error = "EGL on Wayland offers no OpenGL window config with " + std::to_string(format.colorSize) +
                     "-bit colour and a depth buffer of " + std::to_string(format.depthSize) + " bits";
        return false;
    }
    // An alpha channel would have the compositor blend the saver with what lies
    // below it; take an opaque config where there is one.
    *config = configs.front();
    for (EGLConfig candidate : configs) {
        if (Attribute(display, candidate, EGL_ALPHA_SIZE) == 0) {
            *config = candidate;
            break;
        }
    }
    return true;
}

void DestroyEglSurface(WaylandSurface& s) {
    if (s.eglSurface == EGL_NO_SURFACE) return;
    const EGLDisplay display = s.connection->egl;
    if (eglGetCurrentSurface(EGL_DRAW) == s.eglSurface)
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(display, s.eglSurface);
    s.eglSurface = EGL_NO_SURFACE;
}

std::unique_ptr<GLContext> CreateEglContext(const std::shared_ptr<WaylandSurface>& surface, const PixelFormat& format) {
    WaylandSurface& s = *surface;
    if (s.lost || !s.eglWindow) return nullptr;
    const EGLDisplay display = EglDisplayOf(*s.connection, nullptr);
    if (display == EGL_NO_DISPLAY) return nullptr;
    // The window's EGL surface is made with the first context's config; later
    // contexts draw into the same surface, so they must fit it.
    EGLConfig config = s.eglConfig;
    if (s.eglSurface == EGL_NO_SURFACE) {
        if (!ChooseEglConfig(display, format, &config, nullptr)) return nullptr;
        s.eglSurface = eglCreatePlatformWindowSurface(display, config, s.eglWindow, nullptr);
        if (s.eglSurface == EGL_NO_SURFACE) return nullptr;
        s.eglConfig = config;
    } else if (!Meets(display, config, format)) {
        return nullptr;
    }
    eglBindAPI(EGL_OPENGL_API);
    const EGLint compatibility[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                    EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, compatibility);
    if (context == EGL_NO_CONTEXT) context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) return nullptr;
    return std::make_unique<WaylandEglContext>(surface, context);
}
