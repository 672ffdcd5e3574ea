/*
 * Writes a plain-text report to the given stream: the program's version, the session's environment
 * and data archive, the stored preferences, the headless EGL renderer and, when an X display can
 * be opened, the GLX path, the saver's visual and one capability block per display. Every section
 * is printed in turn by a helper; PrintWrapped, fed by Words or by prepared key=value words, wraps
 * the long lists under a fixed column. The display blocks come from the global gDisplayCaps table
 * that getCurrentCaps fills, matched by display id against the survey's own list to add each
 * display's renderers.
 */
#include "app/gl_info.h"

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/data_files.h"
#include "base/printable_text.h"
#include "caps/gl_caps.h"
#include "caps/gl_caps_rules.h"
#include "front/basic_opengl_view.h"
#include "front/preference_table.h"
#include "front/preferences.h"
#include "platform/display_survey.h"
#include "platform/egl/headless_gl_context.h"

namespace {

// Lines are wrapped so that continuation lines, counted at kIndent's width, stay within this many
// columns.
constexpr int kLineWidth = 78;
// Fifteen spaces, the width of labels such as "Glyphs:        ", so wrapped lines start under the
// first line's text.
constexpr const char* kIndent = "               ";

// Words after a label, wrapped at the line width under the label's column.
void PrintWrapped(FILE* out, const char* label, const std::vector<std::string>& words) {
    // Only the first printed line carries the label; every later one starts with kIndent.
    std::string line;
    bool first = true;
    auto flush = [&] {
        std::fprintf(out, "%s%s\n", first ? label : kIndent, line.c_str());
        first = false;
        line.clear();
    };
    for (const std::string& word : words) {
        // The width is counted with kIndent's length on every line, the first included: with 78
        // columns and 15 for the indent, 60 characters held plus a 3-character word make 15 + 60 +
        // 1 + 3 = 79, so the line is flushed first. A single word longer than the room still goes
        // on a line alone.
        if (!line.empty() && std::strlen(kIndent) + line.size() + 1 + word.size() > kLineWidth) flush();
        line += (line.empty() ? "" : " ") + word;
    }
    // With no words at all the label is still printed once, on a line of its own.
    if (!line.empty() || first) flush();
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    // Runs of spaces leave empty pieces, which the end > start test drops; after the last word end
    // equals the size, so start passes it and the loop ends.
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) words.push_back(text.substr(start, end - start));
    }
    return words;
}

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    // An empty value reads as not set, the same as an absent one.
    return value && *value ? std::string(name) + "=" + value : std::string(name) + " not set";
}

void PrintSession(FILE* out) {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    std::fprintf(out, "Session:     %s (%s, %s, %s)\n", type && *type ? type : "unknown",
                 Env("XDG_SESSION_TYPE").c_str(), Env("DISPLAY").c_str(), Env("WAYLAND_DISPLAY").c_str());
    // An empty path means the archive was not found.
    const std::string archive = DataFilePath(kResourceArchive);
    if (archive.empty())
        std::fprintf(out, "Data files:  %s not found\n", kResourceArchive);
    else
        std::fprintf(out, "Data files:  %s\n", archive.c_str());
}

std::string NumberText(double value) {
    char text[32];
    // %g drops trailing zeros: 0.5 prints as 0.5 and 1.0 as 1.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// KEY=VALUE for each stored key of the row; a colour is three.
std::vector<std::string> StoredWords(const PreferenceEntry& entry, bool mainMonitorOnly, const SETTINGS& settings) {
    const PreferenceValue value = ValueOf(entry, mainMonitorOnly, settings);
    const std::string key = entry.key();
    switch (entry.kind()) {
        case PreferenceKind::Flag: return {key + "=" + (std::get<bool>(value) ? "true" : "false")};
        case PreferenceKind::Whole: return {key + "=" + std::to_string(std::get<int32_t>(value))};
        // A colour's red, green and blue are paired with the row's keys by position.
        case PreferenceKind::Colour: {
            const colour4d& colour = std::get<colour4d>(value);
            const float components[] = {colour.r, colour.g, colour.b};
            std::vector<std::string> words;
            for (size_t i = 0; i < entry.keys.size(); ++i)
                words.push_back(std::string(entry.keys[i]) + "=" + NumberText(components[i]));
            return words;
        }
        // Text rows add no words to the stored list.
        case PreferenceKind::Text: return {};
    }
    return {};
}

// Characters, not bytes: the stored texts are UTF-8 by the time they are read.
size_t CharacterCount(const std::string& text) {
    size_t count = 0;
    // Counts every byte except UTF-8 continuation bytes (10xxxxxx): "é", bytes C3 A9, counts once,
    // since A9 & C0 is 0x80.
    for (unsigned char byte : text) count += (byte & 0xC0) != 0x80;
    return count;
}

// What falls, as configured: the texts themselves may be long or private, so only their lengths.
void PrintGlyphChoice(FILE* out, const SETTINGS& settings) {
    // Only the custom set's length is printed, never its characters; the font name goes through
    // PrintableText.
    std::string text = "the set " + settings.GLYPHSET;
    if (settings.GLYPHSET == kCustomGlyphSet)
        text += " (" + std::to_string(CharacterCount(settings.CUSTOMGLYPHS)) + " characters)";
    text += settings.GLYPHFONT.empty() ? ", the program's own fonts"
                                       : ", the font '" + PrintableText(settings.GLYPHFONT) + "'";
    text += settings.MESSAGE.empty()
                ? ", no message"
                : ", a message of " + std::to_string(CharacterCount(settings.MESSAGE)) + " characters";
    PrintWrapped(out, "Glyphs:        ", Words(text + "."));
    // What the glyph atlas really got at run time (the font found, characters it lacks) goes
    // here, under the configured choice.
}

// The stored values, read as the saver reads them. Only some modes run with them: the
// hack under XScreenSaver takes its dialog's options instead.
void PrintPreferences(FILE* out) {
    bool mainMonitorOnly = false;
    // Starts from a zeroed record, which ReadPreferences then fills together with mainMonitorOnly.
    SETTINGS settings{};
    ReadPreferences(mainMonitorOnly, settings);
    std::fprintf(out, "Preferences: %s\n", PreferenceStore::sharedStore(kPreferencesModule).path().c_str());
    PrintWrapped(out, kIndent,
                 Words("Stored, and so what --configure shows. The full-screen saver, --window, --background, "
                       "--render and -root --stored-settings (mate-screensaver's theme) run with them; "
                       "XScreenSaver's hack (-root) runs with its own dialog's settings instead."));
    std::vector<std::string> words;
    // The rows in PreferenceReadOrder, flattened into one list of words so that the whole set
    // wraps as a single block.
    for (const PreferenceEntry* entry : PreferenceReadOrder())
        for (std::string& word : StoredWords(*entry, mainMonitorOnly, settings)) words.push_back(std::move(word));
    PrintWrapped(out, kIndent, words);
    PrintGlyphChoice(out, settings);
}

void PrintGLXPath(FILE* out, DisplaySurvey& survey, const SurveyedDisplay& first) {
    const GLXPath glx = survey.glxPath();
    // A major version of 0 stands for no GLX on this server, and the rest of the section is
    // skipped.
    if (glx.major == 0) {
        std::fprintf(out, "GLX:         not offered by this X display\n");
        return;
    }
    bool direct = false;
    {
        // The probe lives only inside this block; direct rendering reads yes only when its context
        // became current and reports itself direct.
        SurveyProbe probe(survey, first);
        direct = probe.current() && probe.direct();
    }
    std::fprintf(out, "GLX:         version %d.%d, direct rendering %s\n", glx.major, glx.minor, direct ? "yes" : "no");
    std::fprintf(out, "  Client:    %s, GLX %s\n", glx.clientVendor.c_str(), glx.clientVersion.c_str());
    std::fprintf(out, "  Server:    %s, GLX %s\n", glx.serverVendor.c_str(), glx.serverVersion.c_str());
    // The same pixel format the saver's windows ask for, so the visual shown is the one they would
    // get.
    const PixelFormat format = BasicOpenGLView::basicPixelFormat();
    const SurveyedVisual visual = survey.visualFor(format);
    if (!visual.found) {
        std::fprintf(out, "Visual:      none with double buffering and a depth buffer: the saver cannot draw here\n");
        return;
    }
    std::fprintf(out,
                 "Visual:      0x%lx for the saver's windows: depth %d, %s, %d-bit depth buffer, %d bits per colour\n",
                 visual.id, visual.depth, visual.doubleBuffer ? "double-buffered" : "single-buffered", visual.depthBits,
                 visual.channelBits);
    if (!visual.shortfall.empty()) std::fprintf(out, "  Lacks:     %s\n", visual.shortfall.c_str() + 1);
}

// The headless path (`--render`): Mesa's surfaceless EGL.
void PrintHeadlessRenderer(FILE* out) {
    // A 1 x 1 context is enough to read the driver's strings; glGetString reads from the context
    // create just made.
    HeadlessGLContext gl;
    if (!gl.create(1, 1)) {
        std::fprintf(out, "Headless:    no EGL context: %s\n", gl.error().c_str());
        return;
    }
    std::fprintf(out, "Headless:    EGL, renderer %s, OpenGL %s\n",
                 reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                 reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    gl.destroy();
}

std::string Megabytes(int32_t megabytes) {
    // Zero or negative sizes print as unknown.
    return megabytes > 0 ? std::to_string(megabytes) + " MB" : std::string("unknown");
}

void PrintFlags(FILE* out, const GLCaps& caps) {
    int set = 0;
    // The flags are numbered from 1 through kNumGLExtensionFlags inclusive.
    for (int n = 1; n <= kNumGLExtensionFlags; ++n) set += GLCapsFlag(caps, n);
    std::fprintf(out, "  Extensions:  %d of %d flags set\n", set, kNumGLExtensionFlags);
    std::vector<std::string> names;
    for (int n = 1; n <= kNumGLExtensionFlags; ++n)
        if (GLCapsFlag(caps, n)) names.push_back(GLCapsFlagExtension(n));
    if (!names.empty()) PrintWrapped(out, kIndent, names);
}

void PrintRenderers(FILE* out, const std::vector<RendererDescription>& renderers) {
    for (size_t i = 0; i < renderers.size(); ++i) {
        const RendererDescription& renderer = renderers[i];
        // The first renderer carries the label, the same width as kIndent, so later renderers line
        // up under it.
        std::fprintf(out, "%s%s: %s, id 0x%08x, video memory %s\n", i == 0 ? "  Renderers:   " : kIndent,
                     renderer.name.empty() ? "(unnamed)" : renderer.name.c_str(),
                     renderer.accelerated ? "accelerated" : "software", static_cast<unsigned>(renderer.rendererID),
                     renderer.videoMemory >= 0 ? (std::to_string(renderer.videoMemory) + " MB").c_str() : "unknown");
    }
}

void PrintDisplay(FILE* out, const GLCaps& caps, const std::vector<RendererDescription>& renderers, uint32_t index,
                  uint32_t count) {
    // Displays are numbered from 1 for the reader.
    std::fprintf(out, "Display %u of %u (id 0x%x, OpenGL display mask 0x%x)\n", index + 1, count, caps.displayID,
                 caps.openGLDisplayMask);
    std::fprintf(out, "  Geometry:    %d x %d at (%d, %d)\n", caps.width, caps.height, caps.originX, caps.originY);
    // A rate of 0 is printed as not reported.
    if (caps.refreshRate > 0)
        std::fprintf(out, "  Mode:        %d bits per pixel, %d Hz\n", caps.bitsPerPixel, caps.refreshRate);
    else
        std::fprintf(out, "  Mode:        %d bits per pixel, refresh rate not reported\n", caps.bitsPerPixel);
    if (caps.dmDisplayID)
        std::fprintf(out, "  Device:      %u, output 0x%x\n", caps.device, caps.dmDisplayID);
    else
        std::fprintf(out, "  Device:      %u, no output\n", caps.device);
    if (caps.rendererID)
        std::fprintf(out, "  Accelerated: renderer 0x%08x, video memory %s, texture memory %s%s\n",
                     static_cast<unsigned>(caps.rendererID), Megabytes(caps.videoMemory).c_str(),
                     Megabytes(caps.textureMemory).c_str(), caps.fullScreen ? ", full screen" : "");
    else
        std::fprintf(out, "  Accelerated: no hardware-accelerated renderer\n");
    PrintRenderers(out, renderers);
    // Both strings empty means no context could be made on this display: the block ends early,
    // still followed by its blank line.
    if (!caps.rendererString[0] && !caps.versionString[0]) {
        std::fprintf(out, "  OpenGL:      no context could be made on this display\n\n");
        return;
    }
    std::fprintf(out, "  Renderer:    %s\n", caps.rendererString);
    std::fprintf(out, "  Vendor:      %s\n", caps.vendorString);
    // The version string is followed by the number it was parsed into, in hexadecimal.
    std::fprintf(out, "  Version:     %s (read as 0x%03x)\n", caps.versionString, caps.versionNumber);
    std::fprintf(out, "  Limits:      %d texture units; largest texture %d, 3-D %d, cube map %d, rectangle %d\n",
                 caps.maxTextureUnits, caps.maxTextureSize, caps.max3DTextureSize, caps.maxCubeMapTextureSize,
                 caps.maxRectangleTextureSize);
    PrintFlags(out, caps);
    std::fprintf(out, "\n");
}

void PrintDisplays(FILE* out, DisplaySurvey& survey) {
    // Fills the globals gDisplayCaps and gNumDisplays, which must be set before the test below.
    getCurrentCaps(survey);
    std::vector<SurveyedDisplay> displays;
    survey.listDisplays(&displays);
    // An empty caps table or an empty survey list each end the report with the same line.
    if (!gDisplayCaps || gNumDisplays == 0 || displays.empty()) {
        std::fprintf(out, "\nNo active displays found on X display %s.\n", survey.serverName().c_str());
        return;
    }
    // The GLX section probes the first surveyed display only.
    PrintGLXPath(out, survey, displays.front());
    std::fprintf(out, "\nOpenGL capabilities of %u display%s on X display %s\n\n", gNumDisplays,
                 gNumDisplays == 1 ? "" : "s", survey.serverName().c_str());
    for (uint32_t i = 0; i < gNumDisplays; ++i) {
        std::vector<RendererDescription> renderers;
        // The caps table and the survey list are separate lists joined by display id; a caps entry
        // with no matching surveyed display prints no renderer lines.
        for (const SurveyedDisplay& display : displays)
            if (display.id == gDisplayCaps[i].displayID) survey.listRenderers(display, &renderers);
        PrintDisplay(out, gDisplayCaps[i], renderers, i, gNumDisplays);
    }
}

}  // namespace

void PrintGLInfo(FILE* out) {
    std::fprintf(out, "Korvel 3D %s\n", KORVEL3D_VERSION);
    // The version, session and preference sections need no X display, so they come before the
    // survey.
    PrintSession(out);
    PrintPreferences(out);
    // The survey's own connection, for as long as the report takes.
    DisplaySurvey survey;
    const char* display = std::getenv("DISPLAY");
    // Without a connection the message tells an unset DISPLAY from one that cannot be opened.
    if (!survey.connected()) {
        if (display && *display)
            std::fprintf(out, "No active displays: the X display %s cannot be opened.\n", display);
        else
            std::fprintf(out, "No active displays: DISPLAY is not set, so there is no X display to survey.\n");
        // The headless renderer is still reported, since that path needs no X display.
        PrintHeadlessRenderer(out);
        return;
    }
    // Printed before the per-display blocks, so the report has the same order with or without X.
    PrintHeadlessRenderer(out);
    PrintDisplays(out, survey);
}
