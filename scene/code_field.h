#pragma once
// The code field: every falling line, the camera that looks at them, and the
// parameters the lines share. Three-dimensional mode puts the lines in a box
// 50 units wide and deep; flat mode lays them on a grid of columns at z = 0.
#include <cstdint>
#include <vector>

#include "geometry/colour4d.h"
#include "scene/settings.h"
#include "resources/texture.h"
#include "scene/camera.h"
#include "scene/code_line.h"
#include "scene/glyph_ink.h"

class KORVELCODE {
public:
    KORVELCODE();
    ~KORVELCODE();
    KORVELCODE(const KORVELCODE&) = delete;
    KORVELCODE& operator=(const KORVELCODE&) = delete;

    // Copies the settings, creates the lines and places them at height 25.
    void Setup(const SETTINGS* settings);
    void Cleanup();
    // One frame: projection (flat mode), frustum, move, sort, one batch of quads.
    void Draw();
    void Move();
    void Sort();

    bool IS2D;
    int32_t GLYPHSIZE;
    int32_t TOT_NUM_LINES;
    bool FORWARDMOTION;
    bool SIDEWAYSMOTION;
    int32_t FALLSPEED;
    int32_t FORWARDSPEED;
    colour4d Col1;
    colour4d Col2;
    colour4d BGCol;
    bool SHADED2D;
    bool RANDFORWARDSPEED;
    float LIVELINES;
    float VIEWWIDTH;
    float VIEWHEIGHT;
    bool SHOWCLOCK;
    bool CLOCK12HR;
    uint32_t CLOCKSIZE;
    bool BANNERS;
    ONELINE* LINES;
    float SIDESPEED;
    float SIDETARGET;
    float SIDETIMER;
    float FWDSPEED;
    float FWDTIMER;
    double FRAMETIME;
    ONECAMERA CAMERA;
    Texture FONT;
    uint32_t GLYPHTEX;
    float CELLW;
    float CELLH;
    // The atlas's rows of 16 cells, and the rows a new glyph is drawn from (rand() % 16 for
    // the column, rand() % GLYPHROWS for the row); the archive's atlas has 8 of each.
    static constexpr int32_t DESIGNROWS = 8;
    int32_t ATLASROWS = DESIGNROWS;
    int32_t GLYPHROWS = DESIGNROWS;
    // The atlas cell (row × 16 + column) of each character of the message a line spells
    // one time in SPELLONEIN; none, and no draw for it, without a message.
    std::vector<int32_t> MESSAGECELLS;
    static constexpr int SPELLONEIN = 50;

    // The inked box of every glyph of GLYPHTEX, measured when it is first drawn.
    GlyphInk INK;

    // Not part of the effect: glyph quads sent by the last Draw, whether cells faded
    // to alpha 0 are left out (no pixel changes) and whether quads are cut to their
    // glyph's ink (a few pixels move by the filter's rounding, one level at most).
    // For the benchmarks.
    uint32_t quadsSent = 0;
    bool skipFadedCells = true;
    bool trimToInk = true;
};

// qsort comparison: the larger DEPTH sorts first, so far lines are drawn first.
int compare_depth(const void* a, const void* b);
