#pragma once
// A glyph atlas drawn at run time, as the saver uploads it and the cache keeps it.
#include <cstdint>
#include <string>
#include <vector>

#include "glyphs/glyph_atlas.h"

struct AtlasPicture {
    int cell = 0;                       // pixels on a side of one cell
    int rows = 0;                       // rows of cells in the picture
    int randomRows = 0;                 // the rows lines draw from at random
    std::vector<int32_t> messageCells;  // the cell of each character of the message, in order
    std::vector<uint8_t> gray;          // width() × height() brightness, rows from the top
    std::vector<std::string> fonts;     // the font files drawn with, as FontFileStamp gives them

    int width() const { return kAtlasColumns * cell; }
    int height() const { return rows * cell; }
    bool empty() const { return gray.empty(); }
};

// A font file's path with its size and change time: when any of them moves, a cached atlas
// drawn with it is stale. Empty when the file cannot be read.
std::string FontFileStamp(const std::string& path);
