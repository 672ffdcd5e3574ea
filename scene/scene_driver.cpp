#include "scene/scene_driver.h"

#include <GL/gl.h>

#include <cstdlib>
#include <utility>

#include "resources/picture_loader.h"
#include "resources/texture_set.h"
#include "resources/texture_slots.h"

SSMAIN::SSMAIN(int32_t viewWidth)
    : TOTALTIME(0.0),
      FRAMETIME(0.0),
      WIDTH(0),
      HEIGHT(0),
      PREVIEW(false),
      BANNERTIMER(15.0f),
      BANNERSHOWN(false),
      BANNERATTOP(false),
      BANNERPOS(Make2DPoint(viewWidth - 256, -35.0f)),
      BANNERSLOT(kWideBannerASlot + rand() % 2),
      INTRODONE(false),
      INTROSLIDEB(1.0f),
      INTROFADEA(-5.0f),
      INTROFADEB(-1.0f),
      NUMTEXTURES(0),
      TEXTURES(nullptr),
      CODE(nullptr) {}

SSMAIN::~SSMAIN() { Cleanup(); }

void SSMAIN::DiscardCode() {
    if (!CODE) return;
    CODE->Cleanup();
    delete CODE;  // also releases the field's FONT record
    CODE = nullptr;
}

void SSMAIN::ReleaseTextures() {
    laterPictures_.reset();
    delete[] TEXTURES;
    TEXTURES = nullptr;
    DropOwnGlyphAtlas();
}

void SSMAIN::UseOwnGlyphAtlas(const uint8_t* gray, int32_t cell, int32_t rows, int32_t randomRows,
                              std::vector<int32_t> messageCells) {
    DropOwnGlyphAtlas();
    const uint32_t width = 16 * static_cast<uint32_t>(cell), height = static_cast<uint32_t>(rows * cell);
    // Brightness as the archive's RGB pictures, rows from the bottom as OpenGL takes them.
    OWNGLYPHS.pixels = static_cast<uint8_t*>(std::malloc(size_t(width) * height * 3));
    if (!OWNGLYPHS.pixels) return;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* from = gray + size_t(height - 1 - y) * width;
        uint8_t* to = OWNGLYPHS.pixels + size_t(y) * width * 3;
        for (uint32_t x = 0; x < width; ++x) to[3 * x] = to[3 * x + 1] = to[3 * x + 2] = from[x];
    }
    OWNGLYPHS.width = width;
    OWNGLYPHS.height = height;
    OWNGLYPHS.bitsPerPixel = 24;
    OWNGLYPHS.format = GL_RGB;
    // Filtered as the archive's atlas is, without mipmaps: larger cells serve larger screens,
    // where glyphs are drawn larger in proportion, so they are no more minified than the
    // archive's at 1080 lines; trilinear filtering would cost half as much again a frame.
    if (!BuildTexture(&OWNGLYPHS, 2, false)) {
        DropOwnGlyphAtlas();
        return;
    }
    OWNGLYPHROWS = rows;
    OWNRANDOMROWS = randomRows;
    OWNMESSAGECELLS = std::move(messageCells);
}

void SSMAIN::DropOwnGlyphAtlas() {
    if (OWNGLYPHS.glName) glDeleteTextures(1, &OWNGLYPHS.glName);
    OWNGLYPHS.glName = 0;
    std::free(OWNGLYPHS.pixels);
    OWNGLYPHS.pixels = nullptr;
    OWNGLYPHROWS = OWNRANDOMROWS = 0;
    OWNMESSAGECELLS.clear();
}

void SSMAIN::Setup(bool preview, int32_t width, int32_t height) {
    PREVIEW = preview;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DiscardCode();
    CODE = new KORVELCODE();
    ReleaseTextures();
    TEXTURES = new Texture[EMPTYSLOTS];
    SetSize(width, height);
}

void SSMAIN::Cleanup() {
    DiscardCode();
    ReleaseTextures();
}

void SSMAIN::SetSize(int32_t width, int32_t height) {
    WIDTH = width;
    HEIGHT = height;
    CODE->VIEWWIDTH = width;
    CODE->VIEWHEIGHT = height;
}

void SSMAIN::Update(double seconds) {
    FRAMETIME = seconds;
    TOTALTIME += seconds;
    CODE->FRAMETIME = seconds;
}

bool SSMAIN::LoadTextures(const char* path) {
    // Pictures still on their way belong to the slots about to be replaced.
    laterPictures_.reset();
    if (!LoadTexturesFromDataFile(path, &TEXTURES, &NUMTEXTURES, kGlyphAtlasSlot + 1)) return false;
    std::vector<int32_t> later;
    for (int32_t slot = kGlyphAtlasSlot + 1; slot < NUMTEXTURES; ++slot) later.push_back(slot);
    if (!later.empty()) laterPictures_ = std::make_unique<PictureLoader>(path, std::move(later));
    return true;
}

bool SSMAIN::PicturesWaiting() const { return laterPictures_ && laterPictures_->waiting(); }

void SSMAIN::Draw() {
    // A preview shows none of the pictures: nothing to start or take for it.
    if (laterPictures_ && !PREVIEW) {
        // After the first frame: nothing delays it, and the pictures are wanted seconds later.
        if (framesDrawn_ > 0) laterPictures_->begin();
        laterPictures_->uploadFinished(TEXTURES);
        // All there: the loader and its finished thread go, and frames pay nothing more for it.
        if (!laterPictures_->waiting()) laterPictures_.reset();
    }
    ++framesDrawn_;
    glLoadIdentity();
    // Colour only: the field and the overlay both draw with the depth test off, so
    // nothing reads the depth buffer, and clearing it would be a pass over it per frame.
    glClear(GL_COLOR_BUFFER_BIT);
    // A minimised view: nothing to draw into, and its projection would be singular.
    if (WIDTH <= 0 || HEIGHT <= 0) return;
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    CODE->CAMERA.Move(FRAMETIME);
    CODE->Draw();
    glEnable(GL_DEPTH_TEST);
    if (!PREVIEW) DoOverlay();
    glDisable(GL_TEXTURE_2D);
}

bool LoadDriverTextures(SSMAIN* driver, const char* path) {
    const bool loaded = driver->LoadTextures(path);
    ShareGlyphAtlas(driver);
    return loaded;
}

void ShareGlyphAtlas(SSMAIN* driver) {
    KORVELCODE* field = driver->CODE;
    if (!field) return;
    if (driver->HasOwnGlyphAtlas()) {
        field->GLYPHTEX = driver->OWNGLYPHS.glName;
        field->GLYPHROWS = driver->OWNRANDOMROWS;
        field->ATLASROWS = driver->OWNGLYPHROWS;
        field->MESSAGECELLS = driver->OWNMESSAGECELLS;
    } else {
        field->GLYPHTEX = driver->TEXTURES ? driver->TEXTURES[kGlyphAtlasSlot].glName : 0;
        field->GLYPHROWS = field->ATLASROWS = KORVELCODE::DESIGNROWS;
        field->MESSAGECELLS.clear();
    }
    field->CELLH = 1.0f / static_cast<float>(field->ATLASROWS);
}
