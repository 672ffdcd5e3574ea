#pragma once
// The glyph atlas: 16 × 8 cells of white glyphs on black. The top row of the
// picture starts with the digits 0 to 9 and the clock separator in cell 10.
#include <string>

#include "tools/font_face.h"
#include "tools/image.h"

constexpr int kAtlasColumns = 16;
constexpr int kAtlasRows = 8;
constexpr int kAtlasCell = 32;       // pixels on a side
constexpr int kAtlasInkMargin = 3;   // pixels kept clear round a glyph's ink in its cell
constexpr int kAtlasGlowRadius = 2;  // the glow's blur, in pixels
constexpr int kAtlasBold = 40;       // emboldening, in 1/64 pixel

// The largest pixel size from `limit` down to just above `floor` at which the glyph's
// ink, emboldened by `bold`, fits a room × room square; 0 when none does.
int FittingSize(FontFace& font, char32_t c, int limit, int bold, int room, int floor);

// The one size the atlas draws its digits, letters and katakana at, so that they read
// as one script: the largest at which every one of them fits its cell.
int AtlasLetterSize(FontFace& font);

// The code points of the 128 cells, row by row from the top of the picture.
const std::u32string& AtlasGlyphs();

// Draws the atlas with `font`; false (reason in `error`) when a glyph fails.
bool DrawGlyphAtlas(FontFace& font, Image& out, std::string& error);
