/*
 * Builds the per-display capability table from a DisplaySurvey and keeps it current.
 * getCurrentCaps asks HaveOpenGLCapsChanged whether the stored table still matches the listed
 * displays and their first accelerated renderers. Only when it does not, or when there is no
 * table, does it call CheckOpenGLCaps twice: first to count the displays, then to fill a new
 * table. Filling takes each display's mode from the survey, and takes the OpenGL strings, flags
 * and limits through a SurveyProbe context made current on that display.
 */
#include "caps/gl_caps.h"

#include <GL/gl.h>

#include <new>
#include <vector>

#include "caps/gl_caps_rules.h"

#ifndef GL_MAX_RECTANGLE_TEXTURE_SIZE_EXT
#define GL_MAX_RECTANGLE_TEXTURE_SIZE_EXT 0x84F8
#endif

// Allocated with new[] by getCurrentCaps and deleted there when a change is detected.
GLCaps* gDisplayCaps = nullptr;
uint32_t gNumDisplays = 0;

namespace {

// Keeps every index below 32, so the mask 1u << i fits in 32 bits.
constexpr uint32_t kMaxListedDisplays = 32;

int32_t GLInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

const char* GLText(GLenum name) { return reinterpret_cast<const char*>(glGetString(name)); }

// The first accelerated renderer of a display; false when there is none or no information.
bool FirstAcceleratedRenderer(DisplaySurvey& survey, const SurveyedDisplay& display, RendererDescription* found) {
    std::vector<RendererDescription> renderers;
    // A failed renderer listing counts as no accelerated renderer.
    if (!survey.listRenderers(display, &renderers)) return false;
    for (const RendererDescription& renderer : renderers) {
        if (renderer.accelerated) {
            *found = renderer;
            return true;
        }
    }
    return false;
}

// Megabytes as the record keeps them: 0 where the renderer does not say.
int32_t KnownMegabytes(int32_t megabytes) { return megabytes > 0 ? megabytes : 0; }

bool SameDisplay(const SurveyedDisplay& display, uint32_t mask, const GLCaps& caps) {
    // The rate is compared after the same rounding the record stored, so 59.94 Hz matches a stored
    // 60.
    return display.id == caps.displayID && mask == caps.openGLDisplayMask && display.width == caps.width &&
           display.height == caps.height && display.x == caps.originX && display.y == caps.originY &&
           display.bitsPerPixel == caps.bitsPerPixel && RoundedRefreshRate(display.refreshRate) == caps.refreshRate;
}

}  // namespace

void ReadCurrentContextCaps(GLCaps* caps) {
    CopyGLString(caps->rendererString, GLText(GL_RENDERER));
    CopyGLString(caps->vendorString, GLText(GL_VENDOR));
    CopyGLString(caps->versionString, GLText(GL_VERSION));
    // Set before the flags, since some flags are granted by version alone.
    caps->versionNumber = GLVersionNumber(caps->versionString);
    SetGLExtensionFlags(caps, GLText(GL_EXTENSIONS));
    // Last, because the rectangle limit is read only when the flag set just above is on.
    ReadGLLimits(caps);
}

void ReadGLLimits(GLCaps* caps) {
    caps->maxTextureUnits = GLInteger(GL_MAX_TEXTURE_UNITS);
    caps->maxTextureSize = GLInteger(GL_MAX_TEXTURE_SIZE);
    caps->max3DTextureSize = GLInteger(GL_MAX_3D_TEXTURE_SIZE);
    caps->maxCubeMapTextureSize = GLInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    caps->maxRectangleTextureSize = caps->hasEXT_texture_rectangle ? GLInteger(GL_MAX_RECTANGLE_TEXTURE_SIZE_EXT) : 0;
}

void getCurrentCaps(DisplaySurvey& survey) {
    if (gDisplayCaps && HaveOpenGLCapsChanged(survey, gDisplayCaps, gNumDisplays)) {
        delete[] gDisplayCaps;
        gDisplayCaps = nullptr;
    }
    if (gDisplayCaps) return;
    // The first call only counts; the second fills up to that many records and may lower the
    // count.
    CheckOpenGLCaps(survey, 0, nullptr, &gNumDisplays);
    gDisplayCaps = new (std::nothrow) GLCaps[gNumDisplays]();
    if (!gDisplayCaps) gNumDisplays = 0;
    CheckOpenGLCaps(survey, gNumDisplays, gDisplayCaps, &gNumDisplays);
}

int CheckOpenGLCaps(DisplaySurvey& survey, uint32_t maxDisplays, GLCaps* table, uint32_t* numDisplays) {
    std::vector<SurveyedDisplay> displays;
    *numDisplays = 0;
    // When the displays cannot be listed, returns 1 with *numDisplays already 0.
    if (!survey.listDisplays(&displays)) return 1;
    if (displays.size() > kMaxListedDisplays) displays.resize(kMaxListedDisplays);
    if (maxDisplays == 0) {
        *numDisplays = static_cast<uint32_t>(displays.size());
        return 0;
    }
    if (!table) return 0;
    if (displays.size() > maxDisplays) displays.resize(maxDisplays);
    const uint32_t count = static_cast<uint32_t>(displays.size());
    *numDisplays = count;

    for (uint32_t i = 0; i < count; ++i) {
        const SurveyedDisplay& display = displays[i];
        GLCaps& caps = table[i];
        // Zeroed first, so the renderer fields stay 0 when no accelerated renderer is found.
        caps = GLCaps{};
        caps.displayID = display.id;
        // Display i gets bit i: displays 0, 1 and 2 get masks 1, 2 and 4.
        caps.openGLDisplayMask = 1u << i;
        caps.width = display.width;
        caps.height = display.height;
        caps.originX = display.x;
        caps.originY = display.y;
        caps.bitsPerPixel = static_cast<int16_t>(display.bitsPerPixel);
        caps.refreshRate = RoundedRefreshRate(display.refreshRate);
        // Each display is one screen device, numbered in list order.
        caps.device = i + 1;
        caps.dmDisplayID = display.output;

        RendererDescription renderer;
        if (FirstAcceleratedRenderer(survey, display, &renderer)) {
            caps.rendererID = renderer.rendererID;
            caps.videoMemory = KnownMegabytes(renderer.videoMemory);
            // X renderers keep textures in their video memory and give no separate figure.
            caps.textureMemory = caps.videoMemory;
        }
        SurveyProbe probe(survey, display);
        // When the probe's context is not current, the strings, flags and limits stay zero.
        if (probe.current()) ReadCurrentContextCaps(&caps);
        // The probe goes here, and the caller's context is current again.
    }
    return 0;
}

bool HaveOpenGLCapsChanged(DisplaySurvey& survey, const GLCaps* table, uint32_t count) {
    if (!table) return true;
    std::vector<SurveyedDisplay> displays;
    if (!survey.listDisplays(&displays)) return true;
    if (displays.size() > kMaxListedDisplays) displays.resize(kMaxListedDisplays);
    // Both lists are cut at the same 32 entries, so a different count means displays were added or
    // removed.
    if (displays.size() != count) return true;
    for (uint32_t i = 0; i < count; ++i) {
        const GLCaps& caps = table[i];
        if (!SameDisplay(displays[i], 1u << i, caps)) return true;
        RendererDescription renderer;
        // Renderer fields are compared only when an accelerated renderer is found now, with its
        // memory passed through the same negative-to-0 rule used when filling.
        if (FirstAcceleratedRenderer(survey, displays[i], &renderer) &&
            (renderer.rendererID != caps.rendererID || KnownMegabytes(renderer.videoMemory) != caps.videoMemory))
            return true;
    }
    return false;
}
