#include <string>

#include "platform/extension_token.h"
#include "platform/x11/x11_internal.h"

namespace {

template <typename Function>
Function Lookup(const char* name) {
    return reinterpret_cast<Function>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

}  // namespace

GLXDrawingContext::GLXDrawingContext(std::shared_ptr<X11WindowState> window, GLXContext context, bool accelerated)
    : window_(std::move(window)), context_(context), accelerated_(accelerated) {}

GLXDrawingContext::~GLXDrawingContext() {
    Display* dpy = window_->dpy;
    if (!ConnectionAlive(dpy)) return;
    if (glXGetCurrentContext() == context_) glXMakeCurrent(dpy, None, nullptr);
    glXDestroyContext(dpy, context_);
}

void GLXDrawingContext::setSwapInterval(int requested) {
    if (window_->lost || !ConnectionAlive(window_->dpy)) return;
    // A software renderer's swaps are left free (Mesa would otherwise wait for a retrace by default).
    const int interval = accelerated_ ? requested : 0;
    Display* dpy = window_->dpy;
    // Swap control is the client library's own: a server may not list it.
    const std::string extensions = std::string(glXQueryExtensionsString(dpy, window_->visual.screen)) + " " +
                                   glXGetClientString(dpy, GLX_EXTENSIONS);
    if (HasExtensionToken(extensions.c_str(), "GLX_EXT_swap_control")) {
        if (auto set = Lookup<PFNGLXSWAPINTERVALEXTPROC>("glXSwapIntervalEXT")) set(dpy, window_->window, interval);
    } else if (HasExtensionToken(extensions.c_str(), "GLX_MESA_swap_control")) {
        // The MESA form sets the interval of the current context's drawable.
        if (auto set = Lookup<PFNGLXSWAPINTERVALMESAPROC>("glXSwapIntervalMESA"))
            if (makeCurrent()) set(static_cast<unsigned>(interval));
    }
}

bool GLXDrawingContext::makeCurrent() {
    if (window_->lost || !ConnectionAlive(window_->dpy)) return false;
    // Each view makes its context current before it draws; skip the round trip when it already is.
    if (glXGetCurrentContext() == context_ && glXGetCurrentDrawable() == window_->window) return true;
    return glXMakeCurrent(window_->dpy, window_->window, context_);
}

void GLXDrawingContext::swapBuffers() {
    if (window_->lost || !ConnectionAlive(window_->dpy)) return;
    glXSwapBuffers(window_->dpy, window_->window);
}

bool HasGLX(Display* dpy) {
    int errorBase = 0, eventBase = 0;
    return dpy && ConnectionAlive(dpy) && glXQueryExtension(dpy, &errorBase, &eventBase);
}

RendererQueries QueryRendererFunctions(Display* dpy, int screen) {
    RendererQueries queries;
    if (!HasExtensionToken(glXQueryExtensionsString(dpy, screen), "GLX_MESA_query_renderer")) return queries;
    queries.integer = Lookup<PFNGLXQUERYRENDERERINTEGERMESAPROC>("glXQueryRendererIntegerMESA");
    queries.string = Lookup<PFNGLXQUERYRENDERERSTRINGMESAPROC>("glXQueryRendererStringMESA");
    return queries;
}
