// The overlay over the code field: sliding banners, then the clock and the
// intro in a 1024 x 768 virtual screen.
#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>

#include "resources/picture_loader.h"
#include "resources/texture_slots.h"
#include "scene/clock.h"
#include "scene/scene_driver.h"

namespace {

// One textured quad from (0, 0) to (width, height), texture corners (0, 0) to (1, 1).
void BannerQuad(float width, float height) {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(0, 0, 0);
    glTexCoord2f(1, 0);
    glVertex3f(width, 0, 0);
    glTexCoord2f(1, 1);
    glVertex3f(width, height, 0);
    glTexCoord2f(0, 1);
    glVertex3f(0, height, 0);
    glEnd();
}

// An intro picture: 256 x 2*halfHeight units around the origin (scaled by the caller).
void IntroQuad(float halfHeight) {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(-128, -halfHeight, 0);
    glTexCoord2f(1, 0);
    glVertex3f(128, -halfHeight, 0);
    glTexCoord2f(1, 1);
    glVertex3f(128, halfHeight, 0);
    glTexCoord2f(0, 1);
    glVertex3f(-128, halfHeight, 0);
    glEnd();
}

// The clock's own picture: its eleven cells in one row, drawn sharp for big screens.
constexpr int kClockPictureCells = 11;

}  // namespace

float SSMAIN::BannerScale() const {
    // The banners' sizes and margins are pixels of a 1024 x 768 screen; they grow and
    // shrink with the view as the clock and the intro do, keeping their shape, and the
    // smaller ratio keeps them inside a tall or narrow view.
    return std::min(WIDTH / 1024.0f, HEIGHT / 768.0f);
}

uint32_t SSMAIN::SlotTexture(uint32_t slot, bool shown) {
    if (!TEXTURES) return 0;
    if (shown && laterPictures_) laterPictures_->finish(int32_t(slot), TEXTURES);
    return TEXTURES[slot].glName;
}

void SSMAIN::ClockCells(int hour, int minute, int second, bool twelveHour, int cells[8]) {
    if (twelveHour) {
        if (hour > 12) hour -= 12;
        if (hour == 0) hour = 12;
    }
    const int values[8] = {hour / 10, hour % 10, 10, minute / 10, minute % 10, 10, second / 10, second % 10};
    for (int i = 0; i < 8; ++i) cells[i] = values[i];
}

void SSMAIN::DoOverlay() {
    // The banners live in units of a 1024 x 768 screen (BANNERPOS too), k pixels each:
    // the view is width x height of them.
    const float k = BannerScale();
    const float width = WIDTH / k, height = HEIGHT / k;
    BANNERTIMER -= FRAMETIME;
    if (BANNERTIMER < 0) {
        BANNERTIMER = 20.0f;
        if (!BANNERSHOWN) {
            BANNERSLOT = kWideBannerASlot + rand() % 2;
            BANNERPOS.x = rand() % 2 == 0 ? 0 : width - 256;
            BANNERATTOP = !BANNERATTOP;
            BANNERPOS.y = BANNERATTOP ? height + 40 : -40.0f;
        }
        BANNERSHOWN = !BANNERSHOWN;
    }

    float target;
    if (BANNERSHOWN)
        target = BANNERATTOP ? height - 40 : 5.0f;
    else
        target = BANNERATTOP ? height + 40 : -40.0f;
    BANNERPOS.y = BANNERPOS.y + (target - BANNERPOS.y) * FRAMETIME;

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, WIDTH, 0, HEIGHT, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glColor4f(1, 1, 1, 1);
    glNormal3f(0, 0, 1);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);

    // Banners wholly below or above the view cover no pixel: their pictures need not be
    // there yet. Switched off, they still take their turns above (their random draws keep
    // the field's order) but draw nothing, and neither does the intro.
    const bool banners = !CODE || CODE->BANNERS;
    const bool bannersInView = BANNERPOS.y + 32 > 0 && BANNERPOS.y < height;
    if (banners) {
        glPushMatrix();
        glScalef(k, k, 1);
        glPushMatrix();
        glTranslatef(BANNERPOS.x, BANNERPOS.y, 0);
        glBindTexture(GL_TEXTURE_2D, SlotTexture(kSmallBannerSlot, bannersInView));
        BannerQuad(256, 32);
        glPopMatrix();

        glPushMatrix();
        glTranslatef(width * 0.5 - 256, BANNERPOS.y, 0);
        glBindTexture(GL_TEXTURE_2D, SlotTexture(BANNERSLOT, bannersInView));
        BannerQuad(512, 32);
        glPopMatrix();
        glPopMatrix();
    }

    glDisable(GL_BLEND);
    // From here on the view is 1024 x 768 units, whatever its size.
    glScalef(WIDTH * (1.0 / 1024), HEIGHT / 768.0, 1);

    if (CODE && CODE->SHOWCLOCK) {
        int hour = 0, minute = 0, second = 0;
        Clock(&hour, &minute, &second);
        int cells[8];
        ClockCells(hour, minute, second, CODE->CLOCK12HR, cells);

        glEnable(GL_BLEND);
        glColor4f(CODE->Col2.r, CODE->Col2.g, CODE->Col2.b, 0.75f);
        // The clock's own sharp picture where the archive has it, else the atlas's top row.
        const uint32_t own = NUMTEXTURES > kClockDigitsSlot ? SlotTexture(kClockDigitsSlot) : 0;
        const bool ownPicture = own != 0;
        glBindTexture(GL_TEXTURE_2D, ownPicture ? own : SlotTexture(kGlyphAtlasSlot));
        const float S = static_cast<float>(CODE->CLOCKSIZE);
        const float cellW = ownPicture ? 1.0f / kClockPictureCells : CODE->CELLW;
        const float cellH = ownPicture ? 1.0f : CODE->CELLH;
        glPushMatrix();
        glTranslatef(512 - S * 4.2 * 0.75, 384, 0);
        for (int c : cells) {
            glBegin(GL_QUADS);
            glTexCoord2f(cellW * c, 1);
            glVertex3f(0, S / 2, 0);
            glTexCoord2f(cellW * (c + 1), 1);
            glVertex3f(S, S / 2, 0);
            glTexCoord2f(cellW * (c + 1), 1 - cellH);
            glVertex3f(S, -S / 2, 0);
            glTexCoord2f(cellW * c, 1 - cellH);
            glVertex3f(0, -S / 2, 0);
            glEnd();
            glTranslatef(S * 0.75, 0, 0);
        }
        glPopMatrix();
        glDisable(GL_BLEND);
        glColor4f(1, 1, 1, 1);
    }

    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    if (!INTRODONE && banners) DoIntro();
}

void SSMAIN::DoIntro() {
    glPushMatrix();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);

    // One of the two opacities changes a frame: A fades in, then B; after 12 s, A out, then B.
    if (TOTALTIME < 12.0) {
        if (INTROFADEA < 1.0f)
            INTROFADEA += FRAMETIME;
        else if (INTROFADEB < 1.0f)
            INTROFADEB += FRAMETIME;
    } else {
        if (INTROFADEA > 0)
            INTROFADEA -= FRAMETIME;
        else if (INTROFADEB > 0)
            INTROFADEB -= FRAMETIME;
        else
            INTRODONE = true;
    }

    // A picture at no opacity blends to exactly what is under it: it need not be there yet.
    glPushMatrix();
    glBindTexture(GL_TEXTURE_2D, SlotTexture(kIntroUpperSlot, INTROFADEA > 0));
    glTranslatef(512, 614.4f, 0);
    glColor4f(1, 1, 1, INTROFADEA);
    glScalef(2, 2, 1);
    IntroQuad(32);
    glPopMatrix();

    glPushMatrix();
    glBindTexture(GL_TEXTURE_2D, SlotTexture(kIntroLowerSlot, INTROFADEB > 0));
    glTranslatef(1024 - 1024 * INTROSLIDEB * 0.5, 192, 0);
    glColor4f(1, 1, 1, INTROFADEB);
    glScalef(2, 2, 1);
    IntroQuad(64);
    glPopMatrix();

    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glPopMatrix();
}
