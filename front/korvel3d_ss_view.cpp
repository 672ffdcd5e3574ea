/*
 * Runs one saver instance on a host surface: init makes the OpenGL view and driver, reads the flag
 * and settings, then sets the glyph atlas before the code field's Setup. chooseGlyphs caches its
 * last request in glyphs_, so resizes and saved settings rebuild the atlas only on change.
 * ThisScreenIsOn carries the main-display rule, and animateOneFrame checks it each tick.
 */
#include "front/korvel3d_ss_view.h"

#include <GL/gl.h>

#include "base/log.h"
#include "base/user_dirs.h"
#include "front/preferences.h"

void Korvel3DSSView::init(GLSurface& surface, bool isPreview) {
    surface_ = &surface;
    isPreview_ = isPreview;

    glView = std::make_unique<BasicOpenGLView>(surface);
    // A surface that can give the view no context cannot draw either.
    if (!glView->createContext()) glView.reset();
    if (!glView) {
        Log(LogLevel::Error, "Error: OpenGL Screen Saver failed to initialize its OpenGL view!");
        return;
    }

    // Before Setup there is no code field, so the clear colour is black; the first drawFrame runs
    // this again with the background colour.
    glView->prepareOpenGL();
    animationTimeInterval_ = 1 / 60.0;
    glView->isPreview = isPreview_;
    glView->Setup();

    if (source_)
        source_(MainMonitorOnly, mySettings);
    else
        ReadPreferences(MainMonitorOnly, mySettings);

    // Cleared so the first chooseGlyphs builds an atlas even if the request equals the default
    // glyphs_.
    glyphsChosen_ = false;
    if (glView && glView->ssMain && glView->ssMain->CODE) {
        chooseGlyphs();
        glView->ssMain->CODE->Setup(&mySettings);
    }
    ThisScreenIsOn = true;
}

void Korvel3DSSView::chooseGlyphs() {
    SSMAIN* driver = glView->ssMain;
    const Rect area = glView->bounds();
    GlyphRequest request;
    request.set = mySettings.GLYPHSET;
    request.customGlyphs = mySettings.CUSTOMGLYPHS;
    request.font = mySettings.GLYPHFONT;
    request.message = mySettings.MESSAGE;
    request.cell = GlyphCellFor(static_cast<int>(area.width), static_cast<int>(area.height));
    // Needs this view's context current; a zero answer leaves the request's own maxSide.
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (largest > 0) request.maxSide = largest;
    if (!glyphsChosen_ || request != glyphs_) {
        const AtlasPicture atlas = MakeGlyphAtlas(request, UserCacheDir());
        // An empty atlas returns the driver to the archive's glyphs.
        if (atlas.empty())
            driver->DropOwnGlyphAtlas();
        else
            driver->UseOwnGlyphAtlas(atlas.gray.data(), atlas.cell, atlas.rows, atlas.randomRows, atlas.messageCells);
        glyphs_ = request;
        glyphsChosen_ = true;
    }
    ShareGlyphAtlas(driver);
}

int32_t Korvel3DSSView::ScreenNumber() const {
    if (!surface_) return 0;
    const std::optional<Monitor> monitor = surface_->monitor();
    return monitor ? monitor->number : 0;
}

bool Korvel3DSSView::OnAllowedScreen() const {
    // No surface or monitor reads as display 0, matching a missing main monitor.
    if (!MainMonitorOnly) return true;
    const std::optional<Monitor> main = surface_ ? surface_->mainMonitor() : std::nullopt;
    return ScreenNumber() == (main ? main->number : 0);
}

void Korvel3DSSView::startAnimation() {
    ThisScreenIsOn = true;
    // animating_ is still set off the main monitor; the first tick then stops it.
    if (!OnAllowedScreen()) ThisScreenIsOn = false;
    animating_ = true;
}

void Korvel3DSSView::animateOneFrame() {
    if (!ThisScreenIsOn) {
        stopAnimation();
        return;
    }
    if (glView) glView->animateSS();
}

void Korvel3DSSView::setFrameSize(float width, float height) {
    if (!glView) return;
    glView->setFrameSize(width, height);
    // Grown past 1440 lines or shrunk below, the view wants its glyphs in cells of another
    // size: the same set in the same layout, so the lines fall on as they are.
    const bool otherCells = GlyphCellFor(static_cast<int>(width), static_cast<int>(height)) != glyphs_.cell;
    // makeCurrent is checked last, switching context only when an atlas is due; chooseGlyphs needs
    // it.
    if (glyphsChosen_ && otherCells && glView->ssMain && glView->ssMain->CODE && glView->makeCurrent()) chooseGlyphs();
}

void Korvel3DSSView::settingsChanged() {
    if (glView && glView->ssMain && glView->ssMain->CODE) {
        const Rect area = glView->bounds();
        SSMAIN* driver = glView->ssMain;
        // Current first, so discarding the old code field and building the new one act on this
        // view's context.
        glView->makeCurrent();
        driver->DiscardCode();
        driver->CODE = new KORVELCODE();
        driver->SetSize(static_cast<int32_t>(area.width), static_cast<int32_t>(area.height));
        chooseGlyphs();
        driver->CODE->Setup(&mySettings);
        // The clear colour follows the new background.
        glView->prepareOpenGL();
    }

    if (!OnAllowedScreen()) ThisScreenIsOn = false;
    // Clearing MainMonitorOnly revives a view the rule stopped; startAnimation sets animating_
    // again.
    if (!ThisScreenIsOn && !MainMonitorOnly) {
        ThisScreenIsOn = true;
        startAnimation();
    }
}
