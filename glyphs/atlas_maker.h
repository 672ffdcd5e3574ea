#pragma once
// The glyph atlas a choice of set, characters, font and message needs, drawn at the cell
// size the screen needs, or read from the cache when it was drawn before. Every problem with
// the choice (a font that is not there, characters no font has or that cannot stand alone)
// is said once in one line, and what can be drawn is.
#include <string>

#include "glyphs/atlas_picture.h"

struct GlyphRequest {
    std::string set = "design";  // a built-in set's name or "custom"
    std::string customGlyphs;    // the characters of "custom", UTF-8
    std::string font;            // a fontconfig family or a font file; empty: the program's own
    std::string message;         // spelled now and then by a line; empty: none
    int cell = kAtlasCell;       // pixels on a side of a cell
    int maxSide = 16384;         // the largest texture side the OpenGL context takes

    bool operator==(const GlyphRequest& other) const;
    bool operator!=(const GlyphRequest& other) const { return !(*this == other); }
};

// The cell a view of this size needs for sharp glyphs: 32 below 1440 lines (the view's
// height, or its width × 9/16 when wider than 16:9), the archive's own; above that 16 pixels
// per 432 lines begun (64 at 1440, 80 at 2160), at most 128. That is more texels a line than
// 32-pixel cells give at 1080, since flat columns and near glyphs are drawn larger than a cell.
int GlyphCellFor(int width, int height);

// The atlas for the request, from `cacheFolder` when it is there and sound, else drawn (and
// kept there). Empty when the resource archive's own atlas is the one to draw: the design's
// set in the program's own font without a message in 32-pixel cells, or a choice of which
// nothing at all could be drawn.
AtlasPicture MakeGlyphAtlas(const GlyphRequest& request, const std::string& cacheFolder);
