#pragma once
// Where each character goes in an atlas of 16 columns. A line picks a glyph with two draws,
// a column (rand() % 16) and a row (rand() % randomRows), as it always has; so that every
// character of a set comes up equally often, the set fills those rows over and over (cell i
// holds character i % N), with as few rows as make 16 × rows a multiple of N. A message's
// characters that are not in the set get rows of their own below, which no draw reaches.
#include <cstdint>
#include <string>
#include <vector>

struct AtlasLayout {
    std::u32string cells;               // the character of each cell, row by row; 0 leaves a cell blank
    int randomRows = 0;                 // the rows lines draw from at random
    int rows = 0;                       // the picture's rows: a power of two, so any OpenGL can take it
    std::vector<int32_t> messageCells;  // the cell of each message character; a space's is blank
};

// `set` holds 1 to 1024 distinct characters; `message` may be empty.
AtlasLayout LayOutAtlas(const std::u32string& set, const std::u32string& message);
