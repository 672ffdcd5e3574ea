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
    return view;
}
