#pragma once
// The glyph atlas: 16 columns of cells of white glyphs on black, each glyph centred in its
// cell with a glow round it. The design's atlas is 16 × 8 cells of 32 pixels; the top row
// starts with the digits 0 to 9 and the clock separator in cell 10. Other sets and larger
// cells are drawn the same way at run time.
#include <string>
#include <vector>

#include "glyphs/font_face.h"
#include "glyphs/image.h"

constexpr int kAtlasColumns = 16;
constexpr int kAtlasRows = 8;   // the design's atlas
constexpr int kAtlasCell = 32;  // pixels on a side in the design's atlas

// What a cell keeps round its glyph, in pixels, for a cell of a given side: a 32-pixel cell
// keeps a margin of 3, a glow of radius 2 and strokes thickened by 40/64 pixel, and a larger
// cell the same in proportion, so a glyph looks the same at any cell size.
struct AtlasStyle {
    int cell = kAtlasCell;
    int inkMargin = 3;   // pixels kept clear round a glyph's ink in its cell
    int glowRadius = 2;  // the glow's blur, in pixels
    int bold = 40;       // emboldening, in 1/64 pixel
};
AtlasStyle StyleForCell(int cell);

// The largest pixel size from `limit` down to just above `floor` at which the glyph's
// ink, emboldened by `bold`, fits a room × room square; 0 when none does.
int FittingSize(FontFace& font, char32_t c, int limit, int bold, int room, int floor);

// The one size the design's atlas draws its digits, letters and katakana at, so that they
// read as one script: the largest at which every one of them fits its cell.
int AtlasLetterSize(FontFace& font, const AtlasStyle& style = AtlasStyle());

// The code points of the design's 128 cells, row by row from the top of the picture.
const std::u32string& AtlasGlyphs();

// One cell to draw: a character and the face that has it; a cell without a face stays black.
struct AtlasCell {
    char32_t character = 0;
    FontFace* font = nullptr;
};

// Draws `cells` row by row into a picture of kAtlasColumns × rows cells of style.cell
// pixels. Glyphs are drawn at `letterSize`, or smaller where one would not fit its cell;
// false (reason in `error`) when a glyph fails.
bool DrawAtlasCells(const std::vector<AtlasCell>& cells, int rows, int letterSize, const AtlasStyle& style, Image& out,
                    std::string& error);

// Draws the design's atlas with `font` at the style's cell size; false (reason in `error`)
// when a glyph fails.
bool DrawGlyphAtlas(FontFace& font, Image& out, std::string& error, const AtlasStyle& style = AtlasStyle());
