/*
 * GlyphFonts keeps FontFace objects in faces_, keyed by path, with a null entry for a path that
 * failed to open, so a path is opened at most once. The constructor turns the request into
 * primary_: a path directly, a name through FontFileNamed. When that fails it records problem_ and
 * uses the program's own font. FaceFor tries primary_, then every face already open, then asks
 * fontconfig for a scalable, non-colour font holding the character. Faces live as long as the
 * GlyphFonts, so the pointers it returns stay valid until then.
 */
#include "glyphs/glyph_fonts.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <vector>

#include "base/printable_text.h"
#include "glyphs/font_by_name.h"

namespace {

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The program's own glyph font where Debian puts it, else fontconfig's.
std::string OwnGlyphFont() {
    for (const char* path : {"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf",
                             "/usr/share/fonts/opentype/vlgothic/VL-Gothic-Regular.ttf"})
        if (IsRegularFile(path)) return path;
    // FontFileNamed returns empty when no installed font explains fontconfig's answer, and only
    // then is "monospace" tried.
    const std::string vl = FontFileNamed("VL Gothic");
    return vl.empty() ? FontFileNamed("monospace") : vl;
}

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// The string belongs to the pattern, so it is copied into a std::string before the pattern is
// freed.
std::string FileOf(FcPattern* font) {
    FcChar8* file = nullptr;
    return FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch && file ? reinterpret_cast<char*>(file)
                                                                                : std::string();
}

}  // namespace

GlyphFonts::GlyphFonts(const std::string& request) {
    if (!request.empty()) {
        // A request holding '/' is taken as a path and never looked up by name.
        const bool isPath = request.find('/') != std::string::npos;
        const std::string path = isPath ? request : FontFileNamed(request);
        if (isPath && !IsRegularFile(path))
            problem_ = "the font file '" + PrintableText(request) + "' is not there (or not a file)";
        else if (path.empty())
            problem_ = "no installed font is called '" + PrintableText(request) + "'";
        else if (!(primary_ = Open(path)))
            problem_ = "the font '" + PrintableText(request) + "' cannot be read";
    }
    // Also runs for an empty request, leaving problem_ empty. If this open fails too, primary_
    // stays null.
    if (!primary_) primary_ = Open(OwnGlyphFont());
}

GlyphFonts::~GlyphFonts() = default;

FontFace* GlyphFonts::Open(const std::string& path) {
    if (path.empty()) return nullptr;
    auto it = faces_.find(path);
    // A cached null returns null again without retrying the file.
    if (it != faces_.end()) return it->second.get();
    auto face = std::make_unique<FontFace>(path);
    FontFace* opened = face->ok() ? face.get() : nullptr;
    faces_.emplace(path, opened ? std::move(face) : nullptr);
    return opened;
}

FontFace* GlyphFonts::FaceFor(char32_t c) {
    // A face whose constructor failed is never kept, so each face here opened without error.
    if (primary_ && primary_->HasGlyph(c)) return primary_;
    // A fallback already open often has the next character of the same script too.
    for (auto& [path, face] : faces_)
        if (face && face->HasGlyph(c)) return face.get();
    FontFace* face = Open(Fallback(c));
    // Open("") is null when fontconfig found nothing. A face is returned only when FreeType also
    // finds the glyph in it.
    return face && face->HasGlyph(c) ? face : nullptr;
}

std::string GlyphFonts::Fallback(char32_t c) {
    if (!FcInit()) return "";
    Pattern pattern(FcPatternCreate());
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, c);
    FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted);
    FcCharSetDestroy(wanted);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // Configuration and default substitutions fill the pattern before sorting.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    // Without trimming, every font comes back, ordered by closeness. The loop keeps the first that
    // passes all three checks.
    FcFontSet* sorted = FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result);
    std::string path;
    for (int i = 0; sorted && i < sorted->nfont && path.empty(); ++i) {
        FcCharSet* has = nullptr;
        FcBool scalable = FcFalse;
        if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, c))
            continue;
        // A font without a scalable property is accepted; only one that says it is not scalable is
        // skipped.
        if (FcPatternGetBool(sorted->fonts[i], FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable) continue;
        // A colour font's glyphs are pictures, not the coverage a cell is drawn from.
        FcBool color = FcFalse;
        if (FcPatternGetBool(sorted->fonts[i], FC_COLOR, 0, &color) == FcResultMatch && color) continue;
        path = FileOf(sorted->fonts[i]);
    }
    if (sorted) FcFontSetDestroy(sorted);
    return path;
}
