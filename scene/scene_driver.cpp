#include "scene/scene_driver.h"

#include <GL/gl.h>

#include <cstdlib>

#include "resources/texture_set.h"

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
      BANNERSLOT(4 + rand() % 2),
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

void SSMAIN::LoadPicturesLater(const char* path, int32_t firstSlot) {
    std::vector<int32_t> slots;
    for (int32_t slot = firstSlot; slot < NUMTEXTURES; ++slot) slots.push_back(slot);
    laterPictures_ = slots.empty() ? nullptr : std::make_unique<PictureLoader>(path, std::move(slots));
}

bool SSMAIN::PicturesWaiting() const { return laterPictures_ && laterPictures_->waiting(); }

void SSMAIN::Draw() {
    if (laterPictures_) {
        // After the first frame: nothing delays it, and the pictures are wanted seconds later.
        if (framesDrawn_ > 0 && !PREVIEW) laterPictures_->begin();
        laterPictures_->uploadFinished(TEXTURES);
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
    const bool loaded = LoadTexturesFromDataFile(path, &driver->TEXTURES, &driver->NUMTEXTURES, 1);
    if (loaded) driver->LoadPicturesLater(path, 1);
    ShareGlyphAtlas(driver);
    return loaded;
}

void ShareGlyphAtlas(SSMAIN* driver) {
    if (driver->CODE) driver->CODE->GLYPHTEX = driver->TEXTURES ? driver->TEXTURES[0].glName : 0;
}
