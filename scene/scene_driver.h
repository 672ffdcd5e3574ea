#pragma once
// The scene driver: owns the code field and the texture slots, takes the time
// of every frame and draws every frame.
// scene/ (the effect) may use resources/, geometry/ and diag/, and OpenGL; nothing of
// front/, app/ or platform/ back ends.
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/vector3d.h"
#include "resources/texture.h"
#include "scene/code_field.h"

class PictureLoader;

class SSMAIN {
public:
    static constexpr int EMPTYSLOTS = 6;

    // The starting values; viewWidth is the view's width in whole pixels.
    explicit SSMAIN(int32_t viewWidth);
    ~SSMAIN();
    SSMAIN(const SSMAIN&) = delete;
    SSMAIN& operator=(const SSMAIN&) = delete;

    void Setup(bool preview, int32_t width, int32_t height);
    void Cleanup();
    void SetSize(int32_t width, int32_t height);
    void Update(double seconds);
    void Draw();

    // The overlay: banners, clock and intro (drawn outside the preview only).
    void DoOverlay();
    // The banners' pixels per unit: their sizes, margins and BANNERPOS are in pixels
    // of a 1024 x 768 view.
    float BannerScale() const;
    void DoIntro();

    // Cleanup and destruction of the code field; CODE is none afterwards.
    void DiscardCode();

    // The eight atlas cells of a time: hh, separator (10), mm, separator, ss.
    static void ClockCells(int hour, int minute, int second, bool twelveHour, int cells[8]);

    // The textures from the resource archive at path, into the slots: the glyph atlas
    // (slot 0) now, the overlay's pictures later, decoded on a thread from the second
    // frame on (outside the preview, which shows none of them), each by the time a frame
    // first shows it. False when the archive or its atlas could not be read.
    bool LoadTextures(const char* path);
    // Whether some slot still waits for its picture.
    bool PicturesWaiting() const;

    // A glyph atlas of the view's own in place of slot 0's for the code field: `gray` is
    // 16 columns × rows square cells of brightness, rows from the top; lines draw from its
    // first randomRows rows at random and spell a message with messageCells. Filtered as
    // the archive's atlas. Needs a current OpenGL context; ShareGlyphAtlas hands it on.
    void UseOwnGlyphAtlas(const uint8_t* gray, int32_t cell, int32_t rows, int32_t randomRows,
                          std::vector<int32_t> messageCells);
    // Back to slot 0's atlas.
    void DropOwnGlyphAtlas();
    bool HasOwnGlyphAtlas() const { return OWNGLYPHS.glName != 0; }

    double TOTALTIME;
    double FRAMETIME;
    int32_t WIDTH;
    int32_t HEIGHT;
    bool PREVIEW;
    float BANNERTIMER;
    bool BANNERSHOWN;
    bool BANNERATTOP;
    point2d BANNERPOS;  // in the banners' units (BannerScale)
    uint32_t BANNERSLOT;
    bool INTRODONE;
    float INTROSLIDEB;
    float INTROFADEA;
    float INTROFADEB;
    int32_t NUMTEXTURES;
    Texture* TEXTURES;  // an array from new[]; delete[] walks its own length
    // The overlay's pictures drawn only where they have ink (off: whole, to compare against).
    bool cutPicturesToInk = true;
    KORVELCODE* CODE;
    // The view's own glyph atlas (none: glName 0), its rows, the rows drawn at random, and
    // the cells of the message a line spells now and then.
    Texture OWNGLYPHS;
    int32_t OWNGLYPHROWS = 0;
    int32_t OWNRANDOMROWS = 0;
    std::vector<int32_t> OWNMESSAGECELLS;

private:
    void ReleaseTextures();
    // The slot's texture name. For a draw that shows it, its picture is uploaded first
    // if it was still on its way; one that cannot show it (no opacity, out of view)
    // takes the name as it is, 0 while the picture is on its way. Such draws stay:
    // leaving them out moves the rounding of a few of the field's pixels.
    uint32_t SlotTexture(uint32_t slot, bool shown = true);

    std::unique_ptr<PictureLoader> laterPictures_;
    int64_t framesDrawn_ = 0;
};

// The driver's textures from the resource archive at path (SSMAIN::LoadTextures), and
// the glyph atlas (slot 0) handed to the code field, as every set-up of the saver does.
bool LoadDriverTextures(SSMAIN* driver, const char* path);
// Hands the code field the glyph atlas: the view's own when it has one, else slot 0's (none
// while no slots are loaded), with its rows and message.
void ShareGlyphAtlas(SSMAIN* driver);
