#include "tools/glyph_atlas.h"

#include <algorithm>
#include <cstdio>

namespace {

// Ink stays inside the cell less this margin, and the glow (two pixels at
// most) fades out before the cell's outer ring, so linear filtering never mixes in a neighbour.
// Strokes are thickened a little so they survive being drawn at half size.

std::u32string BuildGlyphs() {
    std::u32string g = U"0123456789:=+*<>";                      // top row: digits, separator, operators
    for (char32_t c = 0xFF66; c <= 0xFF9D; ++c) g.push_back(c);  // half-width katakana
    g += U"|\"#$%&?!";
    g += U"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    g += U"\uFF62\uFF63()[]";  // corner brackets, brackets
    g += U"{}/^~;@012345678";
    return g;
}

}  // namespace

const std::u32string& AtlasGlyphs() {
    static const std::u32string glyphs = BuildGlyphs();
    return glyphs;
}

int FittingSize(FontFace& font, char32_t c, int limit, int bold, int room, int floor) {
    GlyphBitmap g;
    for (int size = limit; size > floor; --size)
        if (font.SetPixelSize(size) && font.Render(c, bold, g) && g.coverage.width <= room && g.coverage.height <= room)
            return size;
    return 0;
}

int AtlasLetterSize(FontFace& font) {
    const int room = kAtlasCell - 2 * kAtlasInkMargin;
    int base = 2 * kAtlasCell;
    for (char32_t c : AtlasGlyphs()) {
        const bool letter = (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= 0xFF66 && c <= 0xFF9D);
        if (letter) base = std::min(base, FittingSize(font, c, base, kAtlasBold, room, 6));
    }
    return base;
}

bool DrawGlyphAtlas(FontFace& font, Image& out, std::string& error) {
    const std::u32string& glyphs = AtlasGlyphs();
    if (glyphs.size() != static_cast<size_t>(kAtlasColumns * kAtlasRows)) {
        error = "glyph table holds " + std::to_string(glyphs.size()) + " glyphs, not 128";
        return false;
    }
    const int room = kAtlasCell - 2 * kAtlasInkMargin;
    // Taller symbols (bars, brackets) shrink below the letters' size on their own to fit.
    const int base = AtlasLetterSize(font);
    out = Image(kAtlasColumns * kAtlasCell, kAtlasRows * kAtlasCell);
    GlyphBitmap g;
    for (int i = 0; i < kAtlasColumns * kAtlasRows; ++i) {
        const int size = FittingSize(font, glyphs[i], base, kAtlasBold, room, 6);
        if (size == 0 || !font.SetPixelSize(size) || !font.Render(glyphs[i], kAtlasBold, g)) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "cannot render U+%04X", static_cast<unsigned>(glyphs[i]));
            error = font.path() + ": " + buf;
            return false;
        }
        // The clock overlaps its neighbours: the ink is centred, not the advance box.
        const Coverage cell = CentredInCell(g.coverage, kAtlasCell);
        const int cx = (i % kAtlasColumns) * kAtlasCell;
        const int cy = (i / kAtlasColumns) * kAtlasCell;
        AddCoverage(out, Blur(cell, kAtlasGlowRadius), RGB{255, 255, 255}, cx, cy, 100);
        AddCoverage(out, cell, RGB{255, 255, 255}, cx, cy);
    }
    return true;
}
