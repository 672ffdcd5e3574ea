#pragma once
// The fonts an atlas draws with: the one the user names (a font's name or a font file),
// else the program's own glyph font, and for every character that font lacks the font
// fontconfig falls back to. Faces open once and stay open while the atlas is drawn.
#include <map>
#include <memory>
#include <string>

#include "glyphs/font_face.h"

class GlyphFonts {
public:
    // `request`: a font's name as FontFileNamed takes it ("Sans", "DejaVu Sans Bold"), a path
    // to a font file, or empty for the program's own. What cannot be found leaves `problem` saying so, and the own font
    // is used.
    explicit GlyphFonts(const std::string& request);
    ~GlyphFonts();
    GlyphFonts(const GlyphFonts&) = delete;
    GlyphFonts& operator=(const GlyphFonts&) = delete;

    // The face to draw `c` with: the chosen font when it has it, else fontconfig's fallback;
    // null when no installed font has it.
    FontFace* FaceFor(char32_t c);
    // The chosen font's face; null when not even the program's own font could be opened.
    FontFace* primary() { return primary_; }
    // Why the requested font is not the one used; empty when it is.
    const std::string& problem() const { return problem_; }

private:
    FontFace* Open(const std::string& path);
    std::string Fallback(char32_t c);

    std::map<std::string, std::unique_ptr<FontFace>> faces_;  // by path
    FontFace* primary_ = nullptr;
    std::string problem_;
};
