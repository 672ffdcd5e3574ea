#pragma once
// The overlay's pictures: light text on pure black, so that the brightness
// alpha mode makes the black transparent and the glow fade smoothly.
//
// Each is drawn `detail` times larger than the units the overlay shows it in
// (the sizes below are for detail 1): at kPictureDetail a 4K screen shows them
// at about their own resolution, and smaller screens take their mipmaps.
#include "glyphs/font_face.h"
#include "glyphs/image.h"

constexpr int kPictureDetail = 4;

struct PictureFonts {
    FontFace& bold;    // titles
    FontFace& text;    // lines of text
    FontFace& glyphs;  // the code glyphs, for decoration
};

Image SmallBanner(PictureFonts& fonts, int detail);                                // 256 × 32
Image WideBanner(PictureFonts& fonts, const std::u32string& line, int detail);     // 512 × 32
Image IntroUpper(PictureFonts& fonts, int detail);                                 // 512 × 128
Image IntroLower(PictureFonts& fonts, const std::u32string& version, int detail);  // 512 × 256

// The clock's eleven cells (the digits 0 to 9, then the separator) in one row, each a
// square of `cell` pixels, drawn as the glyph atlas draws the same glyphs in its 32-pixel
// cells, so the clock looks the same, only sharper. False (reason in `error`) when a
// glyph cannot be drawn.
constexpr int kClockCells = 11;
constexpr int kClockCell = 256;
bool ClockDigits(FontFace& glyphs, int cell, Image& out, std::string& error);
