#pragma once
// What each texture slot holds. The texture set loads the archive's lump N into slot N, so
// this order is the archive's: its build rule (tools/CMakeLists.txt) reads the picture named
// after each slot below and packs them in this order.
#include <cstdint>

enum TextureSlot : int32_t {
    kGlyphAtlasSlot,   // glyphs.tga
    kSmallBannerSlot,  // banner_small.tga
    kIntroUpperSlot,   // intro_upper.tga
    kIntroLowerSlot,   // intro_lower.tga
    kWideBannerASlot,  // banner_wide_a.tga
    kWideBannerBSlot,  // banner_wide_b.tga
    kClockDigitsSlot,  // clock_digits.tga
    kTextureSlotCount
};
