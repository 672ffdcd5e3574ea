// The renderers a display's screen offers, and the GLX path and visual that a
// problem report quotes.
#include "platform/display_survey.h"

#include <climits>

#include "platform/x11/x11_internal.h"

namespace {

int32_t Clamped(unsigned value) { return value > INT_MAX ? INT_MAX : static_cast<int32_t>(value); }

std::string Text(const char* text) { return text ? text : ""; }

}  // namespace

bool DisplaySurvey::listRenderers(const SurveyedDisplay& /*display*/, std::vector<RendererDescription>* renderers) {
    renderers->clear();
    Display* dpy = connection_->dpy;
    if (!HasGLX(dpy)) return false;
    // Every monitor of the list lies on the default screen; its renderers drive them all.
    const int screen = DefaultScreen(dpy);
    const RendererQueries queries = QueryRendererFunctions(dpy, screen);
    const auto queryInteger = queries.integer;
    const auto queryString = queries.string;
    if (!queryInteger) {
        // GLX draws on this screen but says nothing of its renderer.
        renderers->push_back(RendererDescription{});
        return true;
    }
    // Renderers are numbered from 0; the first index the server does not know ends the list.
    for (int index = 0; index < 16; ++index) {
        unsigned vendor = 0, device = 0, accelerated = 0, memory = 0;
        if (!queryInteger(dpy, screen, index, GLX_RENDERER_VENDOR_ID_MESA, &vendor)) break;
        RendererDescription renderer;
        queryInteger(dpy, screen, index, GLX_RENDERER_DEVICE_ID_MESA, &device);
        queryInteger(dpy, screen, index, GLX_RENDERER_ACCELERATED_MESA, &accelerated);
        if (queryInteger(dpy, screen, index, GLX_RENDERER_VIDEO_MEMORY_MESA, &memory))
            renderer.videoMemory = Clamped(memory);
        renderer.accelerated = accelerated != 0;
        renderer.rendererID = static_cast<int32_t>(((vendor & 0xFFFFu) << 16) | (device & 0xFFFFu));
        if (queryString) renderer.name = Text(queryString(dpy, screen, index, GLX_RENDERER_DEVICE_ID_MESA));
        renderers->push_back(renderer);
    }
    return true;
}

GLXPath DisplaySurvey::glxPath() {
    GLXPath path;
    Display* dpy = connection_->dpy;
    if (!HasGLX(dpy) || !glXQueryVersion(dpy, &path.major, &path.minor)) return path;
    const int screen = DefaultScreen(dpy);
    path.clientVendor = Text(glXGetClientString(dpy, GLX_VENDOR));
    path.clientVersion = Text(glXGetClientString(dpy, GLX_VERSION));
    path.serverVendor = Text(glXQueryServerString(dpy, screen, GLX_VENDOR));
    path.serverVersion = Text(glXQueryServerString(dpy, screen, GLX_VERSION));
    return path;
}

SurveyedVisual DisplaySurvey::visualFor(const PixelFormat& format) {
    SurveyedVisual found;
    Display* dpy = connection_->dpy;
    if (!HasGLX(dpy)) return found;
    // The windows' own choice, so the report names the visual they would get.
    XVisualInfo* visual = ChooseVisual(dpy, DefaultScreen(dpy), format);
    if (!visual) return found;
    found.found = true;
    found.id = visual->visualid;
    found.depth = visual->depth;
    found.doubleBuffer = VisualConfig(dpy, visual, GLX_DOUBLEBUFFER) != 0;
    found.depthBits = VisualConfig(dpy, visual, GLX_DEPTH_SIZE);
    found.channelBits = VisualConfig(dpy, visual, GLX_RED_SIZE);
    found.shortfall = VisualShortfall(dpy, visual, format);
    XFree(visual);
    return found;
}
