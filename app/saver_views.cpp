#include "app/saver_views.h"

std::unique_ptr<Korvel3DSSView> MakeSaverView(GLSurface& surface, const CommandLine& line) {
    auto view = std::make_unique<Korvel3DSSView>();
    if (!line.overrides.empty()) {
        const CommandLine overrides = line;
        view->setSettingsOverride([overrides](bool& mainMonitorOnly, SETTINGS& settings) {
            overrides.applyOverrides(mainMonitorOnly, settings);
        });
    }
    view->init(surface, line.preview);
    // The frame-rate cap (--max-fps, -delay) only ever slows the display's rate; every
    // host's engine ticks at the view's interval, so this is the one place it applies.
    if (line.frameInterval > view->animationTimeInterval()) view->setAnimationTimeInterval(line.frameInterval);
    return view;
}
