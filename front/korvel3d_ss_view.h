#pragma once
// One instance of the saver, as a host makes one per monitor (and one for a
// preview pane): the OpenGL view over the whole surface, the user's settings,
// and the main-display rule. The contract every host drives, in this order:
//   init (set-up) -> startAnimation -> animateOneFrame per tick (draw one
//   frame) and setFrameSize on a resize -> stopAnimation (end) -> destructor (free).
// front/ may use scene/, resources/, glyphs/, geometry/, diag/, base/, the platform seam
// headers in platform/ and the preference store (never a display back end or GTK); the sheet,
// sheet/configure_sheet.*, adds platform/gtk/.
#include <functional>
#include <memory>

#include "front/basic_opengl_view.h"
#include "glyphs/atlas_maker.h"
#include "platform/gl_surface.h"
#include "scene/settings.h"

class Korvel3DSSView {
public:
    Korvel3DSSView() = default;
    Korvel3DSSView(const Korvel3DSSView&) = delete;
    Korvel3DSSView& operator=(const Korvel3DSSView&) = delete;

    // Set-up on the host's surface: the OpenGL view, its driver and textures, the
    // preferences, the code field. Without a context the view stays blank: the
    // reason is logged, ticks do nothing, and it still counts as made.
    void init(GLSurface& surface, bool isPreview);
    void startAnimation();
    // The host sends no more ticks.
    void stopAnimation() { animating_ = false; }
    void animateOneFrame();
    // The surface's new size in pixels; the scene takes it at the next redraw, the glyph
    // atlas at once when the new size wants larger or smaller cells.
    void setFrameSize(float width, float height);

    bool isPreview() const { return isPreview_; }
    bool isAnimating() const { return animating_; }
    // The host calls animateOneFrame at most this often: 1/60 s once init has made the
    // OpenGL view; 1/30 s before, and for a view that could not make one.
    double animationTimeInterval() const { return animationTimeInterval_; }
    // A host's frame-rate cap lengthens the interval; set it after init, which sets its own.
    void setAnimationTimeInterval(double seconds) { animationTimeInterval_ = seconds; }

    // The display number of this view's surface's monitor (0 without one).
    int32_t ScreenNumber() const;
    // The main-display rule: false when MainMonitorOnly holds and this view is off the main monitor.
    bool OnAllowedScreen() const;
    // After the settings record changed (the sheet's save): a new code field with
    // them, the clear colour they give, and the main-display rule applied again.
    void settingsChanged();

    bool MainMonitorOnly = false;
    bool ThisScreenIsOn = false;
    std::unique_ptr<BasicOpenGLView> glView;
    SETTINGS mySettings;

    // Where init takes the flag and the record from, after the OpenGL view's Setup. By
    // default the module's stored preferences (ReadPreferences); a host sets its own before
    // init: its own source of truth, and the command line's overrides for that run.
    using PreferenceSource = std::function<void(bool& mainMonitorOnly, SETTINGS& settings)>;
    void setPreferenceSource(PreferenceSource source) { source_ = std::move(source); }

private:
    // The glyph atlas the settings and the view's size call for, handed to a code field
    // still to be set up (its lines draw from it from birth): the archive's, or one drawn
    // for them (or read from the user's cache), kept while they ask for the same.
    void chooseGlyphs();

    GlyphRequest glyphs_;
    bool glyphsChosen_ = false;
    GLSurface* surface_ = nullptr;
    bool isPreview_ = false;
    bool animating_ = false;
    double animationTimeInterval_ = 1.0 / 30;
    PreferenceSource source_;
};
