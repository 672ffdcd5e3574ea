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

// Where a fraction f of the way from a to b lies; b itself at the end, so that a cut quad's
// outer edges are the whole quad's.
float Along(float a, float b, float f) { return f >= 1 ? b : a + (b - a) * f; }

// A picture on the quad from (x0, y0) to (x1, y1), texture corners (0, 0) to (1, 1). Where
// the picture's ink is known, only the tiles a sample can take ink from are drawn, in runs
// along its rows: the rest would blend transparent texels, changing no pixel. The quad is
// pixelsAcross x pixelsDown pixels on the screen, which decides the levels the filter reads.
void PictureQuad(const Texture& picture, bool cut, float x0, float y0, float x1, float y1, float pixelsAcross,
                 float pixelsDown) {
    const PictureInk& ink = picture.ink;
    glBegin(GL_QUADS);
    if (!cut || !ink.known() || !(pixelsAcross > 0 && pixelsDown > 0)) {
        glTexCoord2f(0, 0);
        glVertex3f(x0, y0, 0);
        glTexCoord2f(1, 0);
        glVertex3f(x1, y0, 0);
        glTexCoord2f(1, 1);
        glVertex3f(x1, y1, 0);
        glTexCoord2f(0, 1);
        glVertex3f(x0, y1, 0);
        glEnd();
        return;
    }
    const float across = float(picture.width), down = float(picture.height);
    const int coarsest = ink.CoarsestLevelFor(std::max(across / pixelsAcross, down / pixelsDown));
    const auto fraction = [](int texels, float whole) { return std::min(1.0f, float(texels) / whole); };
    for (int row = 0; row < ink.rows(); ++row) {
        const float t0 = fraction(row * PictureInk::kTile, down), t1 = fraction((row + 1) * PictureInk::kTile, down);
        const float ya = Along(y0, y1, t0), yb = Along(y0, y1, t1);
        for (int column = 0; column < ink.columns();) {
            if (!ink.Inked(column, row, coarsest)) {
                ++column;
                continue;
            }
            int end = column + 1;
            while (end < ink.columns() && ink.Inked(end, row, coarsest)) ++end;
            const float s0 = fraction(column * PictureInk::kTile, across), s1 = fraction(end * PictureInk::kTile, across);
            const float xa = Along(x0, x1, s0), xb = Along(x0, x1, s1);
            glTexCoord2f(s0, t0);
            glVertex3f(xa, ya, 0);
            glTexCoord2f(s1, t0);
            glVertex3f(xb, ya, 0);
            glTexCoord2f(s1, t1);
            glVertex3f(xb, yb, 0);
            glTexCoord2f(s0, t1);
            glVertex3f(xa, yb, 0);
            column = end;
        }
    }
    glEnd();
}

// The picture in a slot; one of unknown ink (drawn whole) when the set is not loaded.
const Texture& SlotPicture(const Texture* textures, uint32_t slot) {
    static const Texture kNone;
    return textures ? textures[slot] : kNone;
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
        PictureQuad(SlotPicture(TEXTURES, kSmallBannerSlot), cutPicturesToInk, 0, 0, 256, 32, 256 * k, 32 * k);
        glPopMatrix();

        glPushMatrix();
        glTranslatef(width * 0.5 - 256, BANNERPOS.y, 0);
        glBindTexture(GL_TEXTURE_2D, SlotTexture(BANNERSLOT, bannersInView));
        PictureQuad(SlotPicture(TEXTURES, BANNERSLOT), cutPicturesToInk, 0, 0, 512, 32, 512 * k, 32 * k);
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
    PictureQuad(SlotPicture(TEXTURES, kIntroUpperSlot), cutPicturesToInk, -128, -32, 128, 32, WIDTH * 0.5f, HEIGHT * (128 / 768.0f));
    glPopMatrix();

    glPushMatrix();
    glBindTexture(GL_TEXTURE_2D, SlotTexture(kIntroLowerSlot, INTROFADEB > 0));
    glTranslatef(1024 - 1024 * INTROSLIDEB * 0.5, 192, 0);
    glColor4f(1, 1, 1, INTROFADEB);
    glScalef(2, 2, 1);
    PictureQuad(SlotPicture(TEXTURES, kIntroLowerSlot), cutPicturesToInk, -128, -64, 128, 64, WIDTH * 0.5f, HEIGHT * (256 / 768.0f));
    glPopMatrix();

    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glPopMatrix();
}
