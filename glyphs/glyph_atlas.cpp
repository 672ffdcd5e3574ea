#include "glyphs/glyph_atlas.h"

#include <algorithm>
#include <cstdio>

namespace {

// Ink stays inside the cell less the margin, and the glow fades out before the cell's
// outer ring, so linear filtering never mixes in a neighbour. Strokes are thickened a
// little so they survive being drawn at half size.

std::u32string BuildGlyphs() {
    std::u32string g = U"0123456789:=+*<>";                      // top row: digits, separator, operators
    for (char32_t c = 0xFF66; c <= 0xFF9D; ++c) g.push_back(c);  // half-width katakana
    g += U"|\"#$%&?!";
    g += U"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    g += U"\uFF62\uFF63()[]";  // corner brackets, brackets
    g += U"{}/^~;@012345678";
    return g;
}

// n × cell ÷ 32, rounded to the nearest whole number.
int Scaled(int n, int cell) { return (n * cell + kAtlasCell / 2) / kAtlasCell; }

}  // namespace

AtlasStyle StyleForCell(int cell) {
    AtlasStyle style;
    style.cell = cell;
    style.inkMargin = Scaled(3, cell);
    style.glowRadius = Scaled(2, cell);
    style.bold = Scaled(40, cell);
    return style;
}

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

int AtlasLetterSize(FontFace& font, const AtlasStyle& style) {
    const int room = style.cell - 2 * style.inkMargin;
    int base = 2 * style.cell;
    for (char32_t c : AtlasGlyphs()) {
        const bool letter = (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= 0xFF66 && c <= 0xFF9D);
        if (letter) base = std::min(base, FittingSize(font, c, base, style.bold, room, 6 * style.cell / kAtlasCell));
    }
    return base;
}

bool DrawAtlasCells(const std::vector<AtlasCell>& cells, int rows, int letterSize, const AtlasStyle& style, Image& out,
                    std::string& error) {
    if (cells.size() > static_cast<size_t>(kAtlasColumns) * rows) {
        error = std::to_string(cells.size()) + " glyphs do not fit " + std::to_string(rows) + " rows";
        return false;
    }
    const int room = style.cell - 2 * style.inkMargin;
    const int floor = 6 * style.cell / kAtlasCell;
    out = Image(kAtlasColumns * style.cell, rows * style.cell);
    GlyphBitmap g;
    for (size_t i = 0; i < cells.size(); ++i) {
        FontFace* font = cells[i].font;
        if (!font) continue;
        const char32_t c = cells[i].character;
        // Taller symbols (bars, brackets) shrink below the letters' size on their own to fit.
        const int size = FittingSize(*font, c, letterSize, style.bold, room, floor);
        if (size == 0 || !font->SetPixelSize(size) || !font->Render(c, style.bold, g)) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "cannot render U+%04X", static_cast<unsigned>(c));
            error = font->path() + ": " + buf;
            return false;
        }
        // The clock overlaps its neighbours: the ink is centred, not the advance box.
        const Coverage cell = CentredInCell(g.coverage, style.cell);
        const int cx = static_cast<int>(i % kAtlasColumns) * style.cell;
        const int cy = static_cast<int>(i / kAtlasColumns) * style.cell;
        AddCoverage(out, Blur(cell, style.glowRadius), RGB{255, 255, 255}, cx, cy, 100);
        AddCoverage(out, cell, RGB{255, 255, 255}, cx, cy);
    }
    return true;
}

bool DrawGlyphAtlas(FontFace& font, Image& out, std::string& error, const AtlasStyle& style) {
    const std::u32string& glyphs = AtlasGlyphs();
    if (glyphs.size() != static_cast<size_t>(kAtlasColumns * kAtlasRows)) {
        error = "glyph table holds " + std::to_string(glyphs.size()) + " glyphs, not 128";
        return false;
    }
    std::vector<AtlasCell> cells;
    for (char32_t c : glyphs) cells.push_back({c, &font});
    return DrawAtlasCells(cells, kAtlasRows, AtlasLetterSize(font, style), style, out, error);
}
