#include "app/saver_views.h"

#include "base/user_dirs.h"
#include "front/preferences.h"
#include "store/preference_store.h"

Korvel3DSSView::PreferenceSource PreferenceSourceFor(const CommandLine& line) {
    return [line](bool& mainMonitorOnly, SETTINGS& settings) {
        switch (line.mode) {
            case HostMode::Hack:
                if (!line.storedSettings) {
                    UseDefaults(mainMonitorOnly, settings);
                    break;
                }
                [[fallthrough]];
            case HostMode::Render: {
                const PreferenceStore store(UserConfigDir() + "/" + kPreferencesModule,
                                            PreferenceStore::Access::ReadOnly);
                ReadStoredPreferences(store, mainMonitorOnly, settings);
                break;
            }
            default: ReadPreferences(mainMonitorOnly, settings); break;
        }
        line.applyOverrides(mainMonitorOnly, settings);
    };
}

std::unique_ptr<Korvel3DSSView> MakeSaverView(GLSurface& surface, const CommandLine& line) {
    auto view = std::make_unique<Korvel3DSSView>();
    view->setPreferenceSource(PreferenceSourceFor(line));
    view->init(surface, line.preview);
    // The frame-rate cap (--max-fps or -delay, even -delay 0, else the stored FrameDelay) only
    // ever slows the display's rate; every host's engine ticks at the view's interval, so this
    // is the one place it applies.
    const double cap = line.frameIntervalGiven ? line.frameInterval : view->mySettings.FRAMEDELAY / 1e6;
    if (cap > view->animationTimeInterval()) view->setAnimationTimeInterval(cap);
    // Likewise every host's frames show the frame rate from here (-fps, -showfps).
    if (line.showFrameRate && view->glView) view->glView->showFrameRate();
    return view;
}
