#include "sheet/configure_sheet.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "base/alert.h"
#include "base/log.h"
#include "front/default_settings.h"
#include "front/preference_table.h"
#include "front/preferences.h"
#include "platform/gtk/sheet_controls.h"

namespace {

const PreferenceBounds& Offered(const char* key) { return *FindPreference(key)->offered; }

// The slider as the XScreenSaver dialog shows it: the table's range and the words at its ends.
void OfferRange(IntegerField* field, const char* key) {
    const PreferenceEntry& entry = *FindPreference(key);
    field->setRange(entry.offered->min, entry.offered->max);
    field->setEnds(entry.label.low, entry.label.high, entry.label.inverted);
}

int State(bool on) { return on ? 1 : 0; }
bool On(const CheckBox* box) { return box->state() == 1; }

// The glyph set's place in the table's choices; an unknown name shows as the default, the first.
int GlyphSetIndex(const std::string& name) {
    const std::vector<PreferenceChoice>& sets = FindPreference("GlyphSet")->choices;
    for (size_t i = 0; i < sets.size(); ++i)
        if (name == sets[i].name) return static_cast<int>(i);
    return 0;
}

SheetColour DeviceColour(const colour4d& colour) { return SheetColour{colour.r, colour.g, colour.b, 1.0}; }

// Red, green and blue from the well; the record's alpha is left as it is.
void TakeColour(const ColourButton* well, colour4d& colour) {
    const SheetColour chosen = well->color();
    colour.r = static_cast<float>(chosen.red);
    colour.g = static_cast<float>(chosen.green);
    colour.b = static_cast<float>(chosen.blue);
}

}  // namespace

// The controls as one set of values: what fill and the defaults action both put in.
void ConfigureSheet::fillControls(bool mainMonitorOnly, const SETTINGS& s) {
    ConfigureSheet& view = *this;
    view.oMainMonitorOnly->setState(State(mainMonitorOnly));
    view.oGlyphSize->setValue(s.GLYPHSIZE);
    view.oLineDensity->setValue(s.TOT_NUM_LINES);
    view.oForwardSpeed->setValue(s.FORWARDSPEED);
    view.oFallSpeed->setValue(s.FALLSPEED);
    view.oClockSize->setValue(static_cast<int>(std::min<uint32_t>(s.CLOCKSIZE, Offered("ClockSize").max)));
    // Every mode from 2 up means a random choice: it shows as the pop-up's last item.
    view.o2DMode->select(static_cast<int>(std::min<uint32_t>(s.MODE, Offered("3DMode").max)));
    view.oShowClock->setState(State(s.SHOWCLOCK));
    view.o12HrClock->setState(State(s.CLOCK12HR));
    view.oForwardMove->setState(State(s.FORWARDMOTION));
    view.oSideMove->setState(State(s.SIDEWAYSMOTION));
    view.oRandomMove->setState(State(s.RANDFORWARDSPEED));
    view.oCodeRotation->setState(State(s.CAMROTATION));
    view.oShadedLines->setState(State(s.SHADED2D));
    view.oBanners->setState(State(s.BANNERS));
    view.oFrameRate->setValue(s.FRAMEDELAY);
    view.oBatteryMaxFps->setValue(s.BATTERYMAXFPS);
    view.oCodeColour->setColor(DeviceColour(s.Col1));
    view.oHighlightColour->setColor(DeviceColour(s.Col2));
    view.oBGColour->setColor(DeviceColour(s.BGCol));
    view.oGlyphSet->select(GlyphSetIndex(s.GLYPHSET));
    view.oCustomGlyphs->setText(s.CUSTOMGLYPHS);
    view.oDefaultFont->setState(State(s.GLYPHFONT.empty()));
    // The button keeps the last family chosen while the program's own font is used.
    if (!s.GLYPHFONT.empty()) view.oGlyphFont->setFamily(s.GLYPHFONT);
    view.oMessage->setText(s.MESSAGE);
}

void ConfigureSheet::takeGlyphs(SETTINGS& s) const {
    const std::vector<PreferenceChoice>& sets = FindPreference("GlyphSet")->choices;
    const int set = oGlyphSet->selectedIndex();
    if (set >= 0 && set < static_cast<int>(sets.size())) s.GLYPHSET = sets[set].name;
    s.CUSTOMGLYPHS = oCustomGlyphs->text();
    s.GLYPHFONT = On(oDefaultFont) ? "" : oGlyphFont->family();
    s.MESSAGE = oMessage->text();
}

void ConfigureSheet::previewGlyphs() {
    if (filling_) return;
    SETTINGS shown = view_.mySettings;
    takeGlyphs(shown);
    if (shown == view_.mySettings) return;
    view_.mySettings = shown;
    view_.settingsChanged();
}

ConfigureSheet::ConfigureSheet(Korvel3DSSView& view) : view_(view) {}
ConfigureSheet::~ConfigureSheet() = default;

SheetWindow* ConfigureSheet::configureSheetWindow() {
    if (!configureSheet) {
        // The actions receive the sending control, which they ignore.
        InterfaceFile::Owner owner;
        owner.members = {
            {"configureSheet", &configureSheet},
            {"o12HrClock", &o12HrClock},
            {"o2DMode", &o2DMode},
            {"oBGColour", &oBGColour},
            {"oClockSize", &oClockSize},
            {"oCodeColour", &oCodeColour},
            {"oCodeRotation", &oCodeRotation},
            {"oFallSpeed", &oFallSpeed},
            {"oForwardMove", &oForwardMove},
            {"oForwardSpeed", &oForwardSpeed},
            {"oGlyphSize", &oGlyphSize},
            {"oHighlightColour", &oHighlightColour},
            {"oLineDensity", &oLineDensity},
            {"oMainMonitorOnly", &oMainMonitorOnly},
            {"oBanners", &oBanners},
            {"oFrameRate", &oFrameRate},
            {"oBatteryMaxFps", &oBatteryMaxFps},
            {"oRandomMove", &oRandomMove},
            {"oShadedLines", &oShadedLines},
            {"oShowClock", &oShowClock},
            {"oSideMove", &oSideMove},
            {"oGlyphSet", &oGlyphSet},
            {"oCustomGlyphs", &oCustomGlyphs},
            {"oGlyphFont", &oGlyphFont},
            {"oDefaultFont", &oDefaultFont},
            {"oMessage", &oMessage},
            {"oPreview", &oPreview},
        };
        owner.actions = {
            {"configureSheet_save", [this](void* sender) { configureSheet_save(sender); }},
            {"configureSheet_cancel", [this](void* sender) { configureSheet_cancel(sender); }},
            {"configureSheet_update", [this](void* sender) { configureSheet_update(sender); }},
            {"configureSheet_defaults", [this](void* sender) { configureSheet_defaults(sender); }},
        };
        std::string error;
        interfaceFile_ = InterfaceFile::load("Korvel3DSS", owner, &error);
        if (!interfaceFile_) {
            // No sheet this time; the next request tries again.
            Log(LogLevel::Error, "the configuration sheet cannot be loaded: %s", error.c_str());
            return nullptr;
        }
        labelControls();
        // Closing the window is a cancel.
        configureSheet->setCloseAction([this] { configureSheet_cancel(nullptr); });
    }
    openedWith_ = view_.mySettings;
    filling_ = true;
    fillControls(view_.MainMonitorOnly, view_.mySettings);
    filling_ = false;
    configureSheet_updatestates();
    return configureSheet;
}

void ConfigureSheet::labelControls() {
    // The sliders offer the preference table's ranges, whatever the file says.
    const std::pair<IntegerField*, const char*> sliders[] = {{oGlyphSize, "GlyphSize"}, {oLineDensity, "LineDensity"},
                                                             {oFallSpeed, "FallSpeed"}, {oForwardSpeed, "ForwardSpeed"},
                                                             {oClockSize, "ClockSize"}, {oFrameRate, "FrameDelay"},
                                                             {oBatteryMaxFps, "BatteryMaxFPS"}};
    for (const auto& [slider, key] : sliders) OfferRange(slider, key);
    // Its value in words, the cap's absence as the left end says it.
    oBatteryMaxFps->showValue(FindPreference("BatteryMaxFPS")->label.low, "%d fps");
    // A colour by its red component's key.
    const std::pair<Control*, const char*> labelled[] = {{o2DMode, "3DMode"},
                                                         {oGlyphSize, "GlyphSize"},
                                                         {oLineDensity, "LineDensity"},
                                                         {oFallSpeed, "FallSpeed"},
                                                         {oForwardSpeed, "ForwardSpeed"},
                                                         {oClockSize, "ClockSize"},
                                                         {oFrameRate, "FrameDelay"},
                                                         {oBatteryMaxFps, "BatteryMaxFPS"},
                                                         {oShadedLines, "Shaded2D"},
                                                         {oForwardMove, "MoveForward"},
                                                         {oRandomMove, "RandomForward"},
                                                         {oSideMove, "MoveSideways"},
                                                         {oCodeRotation, "CamRotation"},
                                                         {oShowClock, "ShowClock"},
                                                         {o12HrClock, "Clock12Hr"},
                                                         {oMainMonitorOnly, "MainMonitorOnly"},
                                                         {oBanners, "Banners"},
                                                         {oCodeColour, "Col1R"},
                                                         {oHighlightColour, "Col2R"},
                                                         {oBGColour, "BGColR"},
                                                         {oGlyphSet, "GlyphSet"},
                                                         {oCustomGlyphs, "CustomGlyphs"},
                                                         {oGlyphFont, "GlyphFont"},
                                                         {oMessage, "Message"}};
    for (const auto& [control, key] : labelled) control->setLabel(FindPreference(key)->label.text);
    o2DMode->setItems({std::begin(kModeLabels), std::end(kModeLabels)});
    std::vector<std::string> sets;
    for (const PreferenceChoice& set : FindPreference("GlyphSet")->choices) sets.push_back(set.label);
    oGlyphSet->setItems(sets);
    // UTF-8 takes at most four bytes a character: what fits here fits the store.
    for (TextEntry* text : {oCustomGlyphs, oMessage}) text->setMostCharacters(static_cast<int>(kMostTextBytes / 4));
}

void ConfigureSheet::configureSheet_updatestates() {
    if (!configureSheet) return;
    const int mode = o2DMode->selectedIndex();
    const bool flat = mode == 1;
    const bool threeD = mode == 0;
    const bool clock = On(oShowClock);
    const bool forward = On(oForwardMove);

    oClockSize->setEnabled(clock);
    o12HrClock->setEnabled(clock);
    oShadedLines->setEnabled(!threeD);
    oForwardMove->setEnabled(!flat);
    oForwardSpeed->setEnabled(!flat && forward && !On(oRandomMove));
    oRandomMove->setEnabled(!flat && forward);
    oSideMove->setEnabled(!flat);
    oCodeRotation->setEnabled(!flat);
    const int set = oGlyphSet->selectedIndex();
    const std::vector<PreferenceChoice>& sets = FindPreference("GlyphSet")->choices;
    oCustomGlyphs->setEnabled(set >= 0 && set < static_cast<int>(sets.size()) &&
                              std::string(sets[set].name) == kCustomGlyphSet);
    oGlyphFont->setEnabled(!On(oDefaultFont));
}

void ConfigureSheet::configureSheet_update(void*) {
    configureSheet_updatestates();
    previewGlyphs();
}

void ConfigureSheet::configureSheet_defaults(void*) {
    if (!configureSheet) return;
    const DefaultPreferences defaults = Defaults();
    filling_ = true;
    fillControls(defaults.MainMonitorOnly, defaults.settings);
    filling_ = false;
    configureSheet_updatestates();
    previewGlyphs();
}

void ConfigureSheet::configureSheet_cancel(void*) {
    if (!configureSheet) return;
    if (view_.mySettings != openedWith_) {
        view_.mySettings = openedWith_;
        view_.settingsChanged();
    }
    configureSheet->end(SheetWindow::Response::Cancel);
}

void ConfigureSheet::configureSheet_save(void*) {
    if (!configureSheet) return;

    view_.MainMonitorOnly = On(oMainMonitorOnly);
    SETTINGS& s = view_.mySettings;
    s.GLYPHSIZE = oGlyphSize->value();
    s.TOT_NUM_LINES = oLineDensity->value();
    s.FALLSPEED = oFallSpeed->value();
    s.FORWARDSPEED = oForwardSpeed->value();
    s.CLOCKSIZE = static_cast<uint32_t>(oClockSize->value());
    // A pop-up with no item selected keeps the mode it had.
    if (o2DMode->selectedIndex() >= 0) s.MODE = static_cast<uint32_t>(o2DMode->selectedIndex());
    s.FORWARDMOTION = On(oForwardMove);
    s.SIDEWAYSMOTION = On(oSideMove);
    s.RANDFORWARDSPEED = On(oRandomMove);
    s.SHOWCLOCK = On(oShowClock);
    s.CLOCK12HR = On(o12HrClock);
    s.CAMROTATION = On(oCodeRotation);
    s.SHADED2D = On(oShadedLines);
    s.BANNERS = On(oBanners);
    s.FRAMEDELAY = oFrameRate->value();
    s.BATTERYMAXFPS = oBatteryMaxFps->value();
    TakeColour(oCodeColour, s.Col1);
    TakeColour(oHighlightColour, s.Col2);
    TakeColour(oBGColour, s.BGCol);
    takeGlyphs(s);

    // A failed save is the user's to know, not the log's: their settings would be gone next time.
    if (!WritePreferences(view_.MainMonitorOnly, view_.mySettings))
        ShowCriticalAlert(
            "The settings could not be saved",
            "They apply to this run only.\n\n" + PreferenceStore::sharedStore(kPreferencesModule).problem());
    view_.settingsChanged();

    configureSheet->end(SheetWindow::Response::Save);
}
