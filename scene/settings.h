#pragma once
// Every option the user can change, except the view's own main-display flag.
#include <cstdint>
#include <string>

#include "geometry/colour4d.h"

struct SETTINGS {
    uint32_t MODE = 0;      // 0 three-dimensional, 1 flat, 2 or more: chosen at random at each set-up
    int32_t GLYPHSIZE = 0;  // half a glyph's edge, in hundredths of a world unit
    int32_t TOT_NUM_LINES = 0;
    bool FORWARDMOTION = false;
    bool SIDEWAYSMOTION = false;
    int32_t FALLSPEED = 0;
    int32_t FORWARDSPEED = 0;
    colour4d Col1;  // the glyphs of a line
    colour4d Col2;  // the leading glyph and the clock
    colour4d BGCol;
    bool SHADED2D = false;
    bool RANDFORWARDSPEED = false;
    bool SHOWCLOCK = false;
    bool CLOCK12HR = false;
    uint32_t CLOCKSIZE = 0;
    bool CAMROTATION = false;
    bool BANNERS = true;        // the intro and the sliding banners over the field
    int32_t FRAMEDELAY = 0;     // the least microseconds between frames on a display; 0: the display's rate
    int32_t BATTERYMAXFPS = 0;  // the frame-rate cap on battery or in a power-saving profile; 0: none
    // What falls: a glyph-set name ("design", "katakana", "latin", "digits", "binary",
    // "hexadecimal", "dna", "custom"), the characters of "custom" (UTF-8), a fontconfig family
    // or font file ("" the build's own fonts), and the text a line now and then spells ("" none).
    std::string GLYPHSET = "design";
    std::string CUSTOMGLYPHS;
    std::string GLYPHFONT;
    std::string MESSAGE;
};
