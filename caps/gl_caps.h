#pragma once
// The display capability table: one record per active display with its place
// on the desktop, its mode, the first accelerated renderer that can drive it,
// the OpenGL strings, texture limits and extension flags of a context made on
// it. Kept current by getCurrentCaps through a survey of the display server;
// rebuilt only when the displays have changed.
// caps/ may use OpenGL and the survey's seam, platform/display_survey.h; never a back end.
#include <cstdint>

#include "caps/gl_extension_list.h"
#include "platform/display_survey.h"

struct GLCaps {
    uint32_t displayID;
    uint32_t dmDisplayID;  // the display's output; 0 when it has none
    uint32_t device;       // the display's screen device: its place in the list, from 1
    uint32_t openGLDisplayMask;
    int32_t width;
    int32_t height;
    int32_t originX;
    int32_t originY;
    int16_t bitsPerPixel;
    int16_t refreshRate;    // Hz, rounded; 0 when the mode has none
    int32_t videoMemory;    // megabytes, first accelerated renderer; 0 when none or unknown
    int32_t textureMemory;  // megabytes the renderer holds textures in (its video memory); 0 likewise
    int32_t rendererID;
    char rendererString[256];
    char vendorString[256];
    char versionString[256];
    bool fullScreen;  // no X renderer reports a full-screen-only mode
    int32_t maxTextureUnits;
    int32_t maxTextureSize;
    int32_t max3DTextureSize;
    int32_t maxCubeMapTextureSize;
    int32_t maxRectangleTextureSize;  // 0 unless hasEXT_texture_rectangle
    uint16_t versionNumber;           // "1.4.2" is 0x142
#define KORVEL_GL_FLAG_FIELD(name, alternative, version) bool has##name;
    KORVEL_GL_EXTENSION_FLAGS(KORVEL_GL_FLAG_FIELD)
#undef KORVEL_GL_FLAG_FIELD
};

// The table: one record per display, owned here; null until the first survey
// and after a detected change.
extern GLCaps* gDisplayCaps;
extern uint32_t gNumDisplays;

// Brings gDisplayCaps and gNumDisplays up to date, surveying again only when
// HaveOpenGLCapsChanged says the table is out of date.
void getCurrentCaps(DisplaySurvey& survey);
// True when the table no longer describes the active displays. Creates no context.
bool HaveOpenGLCapsChanged(DisplaySurvey& survey, const GLCaps* table, uint32_t count);
// With maxDisplays 0, counts the active displays (at most 32) into *numDisplays;
// otherwise fills up to maxDisplays records of table. Returns 0, or 1 when the
// server cannot be asked.
int CheckOpenGLCaps(DisplaySurvey& survey, uint32_t maxDisplays, GLCaps* table, uint32_t* numDisplays);

// Fills the strings, version number, limits and flags of caps from the current
// OpenGL context (the survey's temporary one).
void ReadCurrentContextCaps(GLCaps* caps);
// The four texture limits, and the rectangle limit only when caps already has
// the rectangle flag (0 otherwise), from the current context.
void ReadGLLimits(GLCaps* caps);
