#pragma once
// The configuration sheet of one saver view: its window and controls, filled
// from the view's settings, the rules that enable the controls, and its actions
// (save, cancel, defaults), and the pane its host shows the live preview in. The sheet acts on the view; the view
// knows nothing of the sheet.
#include <memory>

#include "front/korvel3d_ss_view.h"

class SheetWindow;
class CheckBox;
class IntegerField;
class ChoiceBox;
class ColourButton;
class TextEntry;
class FontButton;
class PreviewPane;
class InterfaceFile;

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

    SheetWindow* configureSheet = nullptr;
    CheckBox* o12HrClock = nullptr;
    ChoiceBox* o2DMode = nullptr;
    ColourButton* oBGColour = nullptr;
    IntegerField* oClockSize = nullptr;
    ColourButton* oCodeColour = nullptr;
    CheckBox* oCodeRotation = nullptr;
    IntegerField* oFallSpeed = nullptr;
    CheckBox* oForwardMove = nullptr;
    IntegerField* oForwardSpeed = nullptr;
    IntegerField* oGlyphSize = nullptr;
    ColourButton* oHighlightColour = nullptr;
    IntegerField* oLineDensity = nullptr;
    CheckBox* oMainMonitorOnly = nullptr;
    CheckBox* oBanners = nullptr;
    IntegerField* oFrameRate = nullptr;  // the least time between frames, shown as a rate
    IntegerField* oBatteryMaxFps = nullptr;  // frames a second on battery; 0 shown as "No cap"
    CheckBox* oRandomMove = nullptr;
    CheckBox* oShadedLines = nullptr;
    CheckBox* oShowClock = nullptr;
    CheckBox* oSideMove = nullptr;
    // What falls: the set, the custom set's characters, the font (or the program's own), the message.
    ChoiceBox* oGlyphSet = nullptr;
    TextEntry* oCustomGlyphs = nullptr;
    FontButton* oGlyphFont = nullptr;
    CheckBox* oDefaultFont = nullptr;
    TextEntry* oMessage = nullptr;
    // Where the host shows the live preview; the sheet itself never draws in it.
    PreviewPane* oPreview = nullptr;

private:
    void fillControls(bool mainMonitorOnly, const SETTINGS& settings);
    // Every control's words, a slider's range and ends, and the view's items from the table.
    void labelControls();
    // The glyph controls' values into a record.
    void takeGlyphs(SETTINGS& settings) const;
    // The preview draws what the glyph controls say as soon as they say it (a new code field
    // when they changed); Cancel puts back what the sheet opened with.
    void previewGlyphs();

    Korvel3DSSView& view_;
    SETTINGS openedWith_;  // the view's record when the sheet was filled from it
    // The controls are being made or filled: their signals change nothing yet.
    bool filling_ = true;
    std::unique_ptr<InterfaceFile> interfaceFile_;
};
