#pragma once
// The configuration sheet of one saver view: its window and controls, filled
// from the view's settings, the rules that enable the controls, and its actions
// (save, cancel, defaults), and the pane its host shows the live preview in. The sheet acts on the view; the view
// knows nothing of the sheet. Each control is bound to its row of the preference table, which
// names it, gives its words, range and rules, and makes it when the interface file lacks it.
#include <memory>
#include <string>
#include <vector>

#include "front/korvel3d_ss_view.h"

class SheetWindow;
class Control;
class CheckBox;
class PreviewPane;
class InterfaceFile;
struct PreferenceEntry;

class ConfigureSheet {
public:
    explicit ConfigureSheet(Korvel3DSSView& view);
    ~ConfigureSheet();
    ConfigureSheet(const ConfigureSheet&) = delete;
    ConfigureSheet& operator=(const ConfigureSheet&) = delete;

    // The sheet's window, loaded once and filled from the view's settings at every
    // call; null (with the reason logged) when the interface file cannot be loaded.
    SheetWindow* configureSheetWindow();
    void configureSheet_save(void* sender);
    void configureSheet_cancel(void* sender);
    void configureSheet_update(void* sender);
    void configureSheet_defaults(void* sender);
    void configureSheet_updatestates();

    // The control of this id ("oGlyphSize", "oDefaultFont") as the kind it is, or null before
    // the window is loaded or for another kind.
    template <typename Kind>
    Kind* control(const std::string& id) const {
        return dynamic_cast<Kind*>(findControl(id));
    }

    SheetWindow* configureSheet = nullptr;
    // Where the host shows the live preview; the sheet itself never draws in it.
    PreviewPane* oPreview = nullptr;

private:
    // A row's control, and the check box that stands for its empty text.
    struct Binding {
        const PreferenceEntry* entry;
        Control* control = nullptr;
        CheckBox* emptyToggle = nullptr;
    };

    Control* findControl(const std::string& id) const;
    void fillControls(bool mainMonitorOnly, const SETTINGS& settings);
    // Every control's words, a slider's range and ends, and a pop-up's items from its row.
    void labelControls();
    // What the controls show, over the flag and record they were filled from; only the rows
    // the preview follows live, when asked.
    void takeControls(bool& mainMonitorOnly, SETTINGS& settings, bool liveOnly) const;
    // The preview draws what the live controls say as soon as they say it (a new code field
    // when they changed); Cancel puts back what the sheet opened with.
    void previewLive();

    Korvel3DSSView& view_;
    SETTINGS openedWith_;  // the view's record when the sheet was filled from it
    // The controls are being made or filled: their signals change nothing yet.
    bool filling_ = true;
    std::vector<Binding> bindings_;
    std::unique_ptr<InterfaceFile> interfaceFile_;
};
