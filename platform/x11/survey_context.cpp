// The survey's probe: a short-lived GLX context on one display, and the
// caller's context (GLX or EGL) made current again afterwards.
#include "platform/display_survey.h"

#include <EGL/egl.h>

#include "platform/x11/x11_internal.h"

// The thread's current context, whichever interface made it current.
struct SurveyProbe::Saved {
    Display* glxDisplay = nullptr;
    GLXContext glxContext = nullptr;
    GLXDrawable glxDraw = 0, glxRead = 0;
    EGLDisplay eglDisplay = EGL_NO_DISPLAY;
    EGLContext eglContext = EGL_NO_CONTEXT;
    EGLSurface eglDraw = EGL_NO_SURFACE, eglRead = EGL_NO_SURFACE;

    Saved() {
        if ((glxContext = glXGetCurrentContext())) {
            glxDisplay = glXGetCurrentDisplay();
            glxDraw = glXGetCurrentDrawable();
            glxRead = glXGetCurrentReadDrawable();
        }
        if ((eglContext = eglGetCurrentContext()) != EGL_NO_CONTEXT) {
            eglDisplay = eglGetCurrentDisplay();
            eglDraw = eglGetCurrentSurface(EGL_DRAW);
            eglRead = eglGetCurrentSurface(EGL_READ);
        }
    }

    void restore() const {
        // Let go of whatever the probe left current, through the interface that made it so.
        if (glXGetCurrentContext() && glXGetCurrentContext() != glxContext)
            glXMakeContextCurrent(glXGetCurrentDisplay(), None, None, nullptr);
        if (eglGetCurrentContext() != EGL_NO_CONTEXT && eglGetCurrentContext() != eglContext)
            eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (glxContext && glXGetCurrentContext() != glxContext)
            glXMakeContextCurrent(glxDisplay, glxDraw, glxRead, glxContext);
        if (eglContext != EGL_NO_CONTEXT && eglGetCurrentContext() != eglContext)
            eglMakeCurrent(eglDisplay, eglDraw, eglRead, eglContext);
    }
};

SurveyProbe::SurveyProbe(DisplaySurvey& survey, const SurveyedDisplay& /*display*/)
    : saved_(std::make_unique<Saved>()), connection_(survey.connection()) {
    Display* dpy = connection_->dpy;
    if (!HasGLX(dpy)) return;

    // Every listed display lies on the default screen (the monitor list is that screen's).
    const int want[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, None};
    int count = 0;
    GLXFBConfig* formats = glXChooseFBConfig(dpy, DefaultScreen(dpy), want, &count);
    if (!formats) return;
    if (count <= 0) {
        XFree(formats);
        return;
    }
    X11ErrorTrap trap(dpy);
    GLXContext context = glXCreateNewContext(dpy, formats[0], GLX_RGBA_TYPE, nullptr, True);
    const int size[] = {GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None};
    const GLXPbuffer drawable = context ? glXCreatePbuffer(dpy, formats[0], size) : 0;
    XFree(formats);
    context_ = context;
    drawable_ = drawable;
    if (trap.failed() || !context_ || !drawable_) return;

    // A thread cannot hold a GLX and an EGL context at once.
    if (eglGetCurrentContext() != EGL_NO_CONTEXT)
        eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    X11ErrorTrap makeTrap(dpy);
    const bool made = glXMakeContextCurrent(dpy, drawable_, drawable_, context);
    current_ = made && !makeTrap.failed();
    direct_ = current_ && glXIsDirect(dpy, context);
}

SurveyProbe::~SurveyProbe() {
    Display* dpy = connection_->dpy;
    if (dpy && ConnectionAlive(dpy)) {
        X11ErrorTrap trap(dpy);
        if (context_ && glXGetCurrentContext() == context_) glXMakeContextCurrent(dpy, None, None, nullptr);
        if (context_) glXDestroyContext(dpy, static_cast<GLXContext>(context_));
        if (drawable_) glXDestroyPbuffer(dpy, drawable_);
    }
    // The probe goes first, then the caller's context is current again.
    saved_->restore();
}
