// make_assets OUTDIR [--glyph-font PATH] [--text-font PATH] [--bold-font PATH]
//
// Draws the seven pictures of the resource archive and writes them into OUTDIR
// as 24-bit TGA files: glyphs.tga (slot 0), banner_small.tga (1),
// intro_upper.tga (2), intro_lower.tga (3), banner_wide_a.tga (4),
// banner_wide_b.tga (5) and clock_digits.tga (6). The overlay's pictures are
// drawn kPictureDetail times their size in the overlay's units, so that they
// stay sharp on a 4K screen. The same fonts give the same bytes on every run.
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/log.h"
#include "glyphs/font_face.h"
#include "glyphs/font_locator.h"
#include "glyphs/glyph_atlas.h"
#include "tools/overlay_pictures.h"
#include "tools/tga_writer.h"

#ifndef KORVEL3D_VERSION
// This default is used for the version line of intro_lower.tga when the build does not define the
// version.
#define KORVEL3D_VERSION "1.0"
#endif

namespace {

// Returns exit status 1 for failures during a run; bad arguments get 2 from Usage instead.
int Fail(const std::string& message) {
    LogLine(LogLevel::Error, message);
    return 1;
}

int Usage() {
    Log(LogLevel::Error, "usage: make_assets OUTDIR [--glyph-font PATH] [--text-font PATH] [--bold-font PATH]");
    return 2;
}

// Builds printable ASCII from 0x20 to 0x7E, plus the middle dot that WideBanner draws between the
// title and its words, so a text font is refused if it lacks that dot.
std::u32string Printable() {
    std::u32string s;
    for (char32_t c = 0x20; c < 0x7F; ++c) s.push_back(c);
    return s + U"\u00B7";
}

// A font given on the command line is taken as it is, or not at all.
std::string ChooseFont(const std::string& given, const FontRequest& request, std::string& error) {
    // With no path given, the font is located by its request. A given font that lacks a needed
    // glyph fails outright and never falls back to a located font.
    if (given.empty()) return LocateFont(request, error);
    std::string why;
    if (FontCovers(given, request.needed, why)) return given;
    error = "font for " + request.role + ": " + why;
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    SetLogProgramName("make_assets");
    std::string outDir, glyphPath, textPath, boldPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A flag takes the next argument as its value. The first argument not starting with '-'
        // becomes OUTDIR, and any further one is a usage error, so "make_assets out extra" returns
        // 2.
        std::string* option = arg == "--glyph-font"  ? &glyphPath
                              : arg == "--text-font" ? &textPath
                              : arg == "--bold-font" ? &boldPath
                                                     : nullptr;
        if (option) {
            // A flag given as the last argument has no value to take.
            if (i + 1 >= argc) return Usage();
            *option = argv[++i];
        } else if (outDir.empty() && !arg.empty() && arg[0] != '-') {
            outDir = arg;
        } else {
            return Usage();
        }
    }
    if (outDir.empty()) return Usage();

    // The glyph font has to cover every code point of the atlas, including the half-width
    // katakana.
    std::u32string codeGlyphs = AtlasGlyphs();
    std::string error;
    const FontRequest glyphRequest{"the code glyphs",
                                   {"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf",
                                    "/usr/share/fonts/opentype/vlgothic/VL-Gothic-Regular.ttf"},
                                   "VL Gothic",
                                   codeGlyphs};
    const FontRequest textRequest{
        "text", {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}, "DejaVu Sans", Printable()};
    const FontRequest boldRequest{
        "titles", {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}, "DejaVu Sans:bold", Printable()};
    // The three lookups share `error`, and each result is checked at once, so the message reported
    // is always the one from the lookup that failed.
    glyphPath = ChooseFont(glyphPath, glyphRequest, error);
    if (glyphPath.empty()) return Fail(error);
    textPath = ChooseFont(textPath, textRequest, error);
    if (textPath.empty()) return Fail(error);
    boldPath = ChooseFont(boldPath, boldRequest, error);
    if (boldPath.empty()) return Fail(error);

    FontFace glyphFont(glyphPath), textFont(textPath), boldFont(boldPath);
    for (const FontFace* f : {&glyphFont, &textFont, &boldFont})
        if (!f->ok()) return Fail(f->error());

    std::error_code ec;
    // create_directories also succeeds when the folder already exists; is_directory catches a path
    // that names an existing file.
    std::filesystem::create_directories(outDir, ec);
    if (ec || !std::filesystem::is_directory(outDir))
        return Fail("cannot make the output folder " + outDir +
                    (ec ? ": " + ec.message() : std::string(": not a folder")));

    // These 1 × 1 images are placeholders; DrawGlyphAtlas and ClockDigits assign the finished
    // pictures to them.
    Image atlas(1, 1);
    if (!DrawGlyphAtlas(glyphFont, atlas, error)) return Fail(error);
    Image clock(1, 1);
    if (!ClockDigits(glyphFont, kClockCell, clock, error)) return Fail(error);
    PictureFonts fonts{boldFont, textFont, glyphFont};
    const int d = kPictureDetail;
    // The entries' order follows the archive slot numbers 0 to 6. The images are copied into the
    // array.
    const struct {
        const char* name;
        Image image;
    } pictures[] = {
        {"glyphs.tga", atlas},
        {"banner_small.tga", SmallBanner(fonts, d)},
        {"intro_upper.tga", IntroUpper(fonts, d)},
        {"intro_lower.tga", IntroLower(fonts, Utf32(KORVEL3D_VERSION), d)},
        {"banner_wide_a.tga", WideBanner(fonts, U"falling code in three dimensions", d)},
        {"banner_wide_b.tga", WideBanner(fonts, U"a quiet rain of glyphs", d)},
        {"clock_digits.tga", clock},
    };
    // Writing stops at the first failure, and files already written stay in OUTDIR.
    for (const auto& p : pictures) {
        const std::string path = (std::filesystem::path(outDir) / p.name).string();
        if (!WriteTGA(path, p.image, error)) return Fail(error);
    }
    return 0;
}
