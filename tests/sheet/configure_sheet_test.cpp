// The configuration sheet on a live view: the real interface file, controls set
// as a user would (through GTK's own signals), and the actions' effects on the
// record, the store file and the running code field.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "base/data_files.h"
#include "sheet/configure_sheet.h"
#include "front/default_settings.h"
#include "front/korvel3d_ss_view.h"
#include "front/preference_table.h"
#include "front/preferences.h"
#include "glyphs/glyph_fonts.h"
#include "platform/egl/offscreen_surface.h"
#include "platform/gtk/sheet_controls.h"
#include "store/preference_store.h"
#include "tests/support/alert_capture.h"
#include "tests/support/child_process.h"
#include "tests/support/environment.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/stepped_clock.h"
#include "tests/support/temp_folder.h"

namespace {

// One configuration folder for the whole process: the tests share its store file.
const TempFolder& ConfigFolder() {
    // This is a function-local static, so it is made on the first call and kept until the process
    // ends. Every test therefore works on the same folder and the same store file.
    static const TempFolder folder;
    return folder;
}

// Returned by reference, so the tests can read the store's path, synchronize it and write it
// through the same object that the views use.
PreferenceStore& Store() { return PreferenceStore::sharedStore(kPreferencesModule); }

// A saver view and its sheet as one object, so a test reads the view's record and
// the sheet's controls alike.
struct ViewWithSheet : Korvel3DSSView, ConfigureSheet {
    // Base classes are built in the order they are declared. The view part is therefore already
    // built when the sheet part receives a reference to it.
    ViewWithSheet() : ConfigureSheet(static_cast<Korvel3DSSView&>(*this)) {}
};

SETTINGS UserSettings() {
    // Starts from the defaults and changes the values that the checks below compare. For example,
    // glyph size 22 and mode 1 both differ from what "Restore Defaults" puts back.
    SETTINGS s = Defaults().settings;
    s.MODE = 1;
    s.GLYPHSIZE = 22;
    s.TOT_NUM_LINES = 900;
    s.FALLSPEED = 120;
    s.FORWARDSPEED = 35;
    s.CLOCKSIZE = 150;
    s.FORWARDMOTION = false;
    s.SIDEWAYSMOTION = true;
    s.RANDFORWARDSPEED = false;
    s.SHOWCLOCK = true;
    s.CLOCK12HR = true;
    s.CAMROTATION = false;
    s.SHADED2D = false;
    s.BANNERS = false;
    s.FRAMEDELAY = 50000;
    s.BATTERYMAXFPS = 0;
    // The colour alphas are 0 on purpose: the sheet shows every colour at alpha 1, and the save
    // test checks that the record's alpha stays 0.
    s.Col1 = {0.25f, 0.5f, 0.75f, 0.0f};
    s.Col2 = {1.0f, 0.0f, 0.5f, 0.0f};
    s.BGCol = {0.0f, 0.0f, 0.25f, 0.0f};
    return s;
}

class ConfigureSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a display the test is skipped rather than failed.
        REQUIRE_ENVIRONMENT(gtk_init_check(nullptr, nullptr),
                            "no X display (run under xvfb-run): the sheet is a GTK window");
        // The interface file and the archive beside the built program.
        SetDataSearchFolder(KORVEL_BUILD_DIR "/app");
        // The offscreen surface is 320 x 200. A field rebuilt by Save reports exactly this size.
        window = std::make_unique<OffscreenSurface>(320, 200);
        ASSERT_TRUE(window->valid()) << window->error();
        // The main monitor is kept so the main-display test can move the surface away from it and
        // back again.
        main = window->mainMonitor();
        ASSERT_TRUE(main);
    }
    // Resets the data folder, so a test that pointed it somewhere else does not affect the next
    // one.
    void TearDown() override { SetDataSearchFolder(""); }

    // This member is initialized before SetUp runs. It points the configuration folder at the
    // shared one for as long as the fixture lives.
    ScopedEnvironment environment{{"KORVEL3D_CONFIG_DIR", ConfigFolder().path()}};

    // A view over a store holding these values.
    std::unique_ptr<ViewWithSheet> Make(bool mainMonitorOnly, const SETTINGS& settings) {
        bool flag = false;
        SETTINGS read;
        // Reading before writing means the file holds the version line that the save test later
        // removes behind the store's back.
        ReadPreferences(Store(), flag, read);  // the version mark first
        EXPECT_TRUE(WritePreferences(Store(), mainMonitorOnly, settings));
        auto view = std::make_unique<ViewWithSheet>();
        view->init(*window, false);
        return view;
    }

    // These helpers all set their widget through GTK's own setters. The widgets' signals then fire
    // just as they would after a user's click, and those signals run the sheet's rules.
    static void Toggle(CheckBox* box, bool on) { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(box->widget()), on); }
    static void Choose(ChoiceBox* popUp, int item) { gtk_combo_box_set_active(GTK_COMBO_BOX(popUp->widget()), item); }
    static void Slide(IntegerField* slider, int value) { gtk_range_set_value(GTK_RANGE(slider->widget()), value); }
    static void Pick(ColourButton* well, double r, double g, double b) {
        // The alpha is always 1, matching what the colour buttons show.
        const GdkRGBA rgba{r, g, b, 1.0};
        gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(well->widget()), &rgba);
    }
    // Buttons are found by their full label, mnemonic underscore included, so callers pass names
    // such as "_Save".
    static void Press(const ViewWithSheet& view, const char* button) {
        gtk_button_clicked(GTK_BUTTON(Button(view, button)));
    }
    static GtkWidget* Button(const ViewWithSheet& view, const char* id) {
        // The buttons are no members; find them in the sheet's window by their label.
        struct Search {
            const char* label;
            GtkWidget* found;
        } search{id, nullptr};
        std::function<void(GtkWidget*)> walk = [&](GtkWidget* widget) {
            // Toggle buttons are skipped because check boxes are toggle buttons with labels of
            // their own. When two buttons share a label, the last one found in the walk wins.
            if (GTK_IS_BUTTON(widget) && !GTK_IS_TOGGLE_BUTTON(widget) && gtk_button_get_label(GTK_BUTTON(widget)) &&
                std::string(gtk_button_get_label(GTK_BUTTON(widget))) == search.label)
                search.found = widget;
            if (GTK_IS_CONTAINER(widget)) {
                // Only the list is freed, not the widgets it points to.
                GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
                for (GList* c = children; c; c = c->next) walk(GTK_WIDGET(c->data));
                g_list_free(children);
            }
        };
        // When no button has the label, the result is null.
        walk(view.configureSheet->widget());
        return search.found;
    }
    void Tick(Korvel3DSSView& view, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // The stepped clock moves on by one sixtieth of a second before each frame, so every
            // frame sees the same fixed step.
            clock.advance(1 / 60.0);
            view.animateOneFrame();
        }
    }

    SteppedClock clock;
    std::unique_ptr<OffscreenSurface> window;
    std::optional<Monitor> main;
};

TEST_F(ConfigureSheetTest, OpeningShowsTheRecordWithTheTablesRanges) {
    SETTINGS settings = UserSettings();
    // Mode 5 is stored as it is, and the mode choice shows it as item 2.
    settings.MODE = 5;  // any mode from 2 up is the random choice
    auto view = Make(true, settings);
    SheetWindow* sheet = view->configureSheetWindow();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(view->configureSheetWindow(), sheet) << "loaded once per view";

    // The check box state is 1 because mainMonitorOnly was written as true.
    EXPECT_EQ(view->control<CheckBox>("oMainMonitorOnly")->state(), 1);
    EXPECT_EQ(view->control<IntegerField>("oGlyphSize")->value(), 22);
    EXPECT_EQ(view->control<IntegerField>("oLineDensity")->value(), 900);
    EXPECT_EQ(view->control<IntegerField>("oFallSpeed")->value(), 120);
    EXPECT_EQ(view->control<IntegerField>("oForwardSpeed")->value(), 35);
    EXPECT_EQ(view->control<IntegerField>("oClockSize")->value(), 150);
    EXPECT_EQ(view->control<ChoiceBox>("o2DMode")->selectedIndex(), 2);
    EXPECT_EQ(view->control<IntegerField>("oFrameRate")->value(), 50000);
    EXPECT_EQ(view->control<IntegerField>("oBatteryMaxFps")->value(), 0);
    // The battery's slider says its values in words, no cap at 0 as at its left end.
    EXPECT_EQ(view->control<IntegerField>("oBatteryMaxFps")->valueText(0), "No cap");
    EXPECT_EQ(view->control<IntegerField>("oBatteryMaxFps")->valueText(20), "20 fps");
    const std::pair<CheckBox*, bool> boxes[] = {
        {view->control<CheckBox>("oShowClock"), true},    {view->control<CheckBox>("o12HrClock"), true},
        {view->control<CheckBox>("oForwardMove"), false}, {view->control<CheckBox>("oSideMove"), true},
        {view->control<CheckBox>("oRandomMove"), false},  {view->control<CheckBox>("oCodeRotation"), false},
        {view->control<CheckBox>("oShadedLines"), false}, {view->control<CheckBox>("oBanners"), false}};
    // Each box shows the value UserSettings gave it. Ticked boxes report 1 and unticked ones
    // report 0.
    for (const auto& [box, on] : boxes) EXPECT_EQ(box->state(), on ? 1 : 0);
    const SheetColour code = view->control<ColourButton>("oCodeColour")->color(),
                      head = view->control<ColourButton>("oHighlightColour")->color(),
                      bg = view->control<ColourButton>("oBGColour")->color();
    EXPECT_FLOAT_EQ(code.blue, 0.75f);
    EXPECT_FLOAT_EQ(head.red, 1.0f);
    EXPECT_FLOAT_EQ(bg.blue, 0.25f);
    // The record's alpha is 0, but the button reports alpha 1.
    EXPECT_DOUBLE_EQ(bg.alpha, 1.0);

    const std::pair<IntegerField*, const char*> ranges[] = {
        {view->control<IntegerField>("oGlyphSize"), "GlyphSize"},
        {view->control<IntegerField>("oLineDensity"), "LineDensity"},
        {view->control<IntegerField>("oFallSpeed"), "FallSpeed"},
        {view->control<IntegerField>("oForwardSpeed"), "ForwardSpeed"},
        {view->control<IntegerField>("oClockSize"), "ClockSize"},
        {view->control<IntegerField>("oFrameRate"), "FrameDelay"},
        {view->control<IntegerField>("oBatteryMaxFps"), "BatteryMaxFPS"}};
    // Each slider's limits come from the range the table offers for its key.
    for (const auto& [field, key] : ranges) {
        const PreferenceBounds offered = *FindPreference(key)->offered;
        EXPECT_EQ(field->minValue(), offered.min) << key;
        EXPECT_EQ(field->maxValue(), offered.max) << key;
    }
    // The modes run from 0 to the offered maximum, so the choice box has one more item than that
    // maximum.
    EXPECT_EQ(view->control<ChoiceBox>("o2DMode")->itemCount(), FindPreference("3DMode")->offered->max + 1);
}

// The sheet says what XScreenSaver's dialog says: both take their words from the table.
TEST_F(ConfigureSheetTest, EveryControlIsLabelledFromTheTable) {
    auto view = Make(false, Defaults().settings);
    ASSERT_NE(view->configureSheetWindow(), nullptr);
    const std::pair<Control*, const char*> controls[] = {
        {view->control<ChoiceBox>("o2DMode"), "3DMode"},
        {view->control<IntegerField>("oGlyphSize"), "GlyphSize"},
        {view->control<IntegerField>("oLineDensity"), "LineDensity"},
        {view->control<IntegerField>("oFallSpeed"), "FallSpeed"},
        {view->control<IntegerField>("oForwardSpeed"), "ForwardSpeed"},
        {view->control<IntegerField>("oClockSize"), "ClockSize"},
        {view->control<IntegerField>("oFrameRate"), "FrameDelay"},
        {view->control<IntegerField>("oBatteryMaxFps"), "BatteryMaxFPS"},
        {view->control<CheckBox>("oShadedLines"), "Shaded2D"},
        {view->control<CheckBox>("oForwardMove"), "MoveForward"},
        {view->control<CheckBox>("oRandomMove"), "RandomForward"},
        {view->control<CheckBox>("oSideMove"), "MoveSideways"},
        {view->control<CheckBox>("oCodeRotation"), "CamRotation"},
        {view->control<CheckBox>("oShowClock"), "ShowClock"},
        {view->control<CheckBox>("o12HrClock"), "Clock12Hr"},
        {view->control<CheckBox>("oMainMonitorOnly"), "MainMonitorOnly"},
        {view->control<CheckBox>("oBanners"), "Banners"},
        {view->control<ColourButton>("oCodeColour"), "Col1R"},
        {view->control<ColourButton>("oHighlightColour"), "Col2R"},
        {view->control<ColourButton>("oBGColour"), "BGColR"},
        {view->control<ChoiceBox>("oGlyphSet"), "GlyphSet"},
        {view->control<TextEntry>("oCustomGlyphs"), "CustomGlyphs"},
        {view->control<FontButton>("oGlyphFont"), "GlyphFont"},
        {view->control<TextEntry>("oMessage"), "Message"}};
    for (const auto& [control, key] : controls) {
        std::string shown = control->label();
        // The mnemonic underscores are removed before comparing, so a label such as "_Glyph size"
        // can match the table's plain text.
        shown.erase(std::remove(shown.begin(), shown.end(), '_'), shown.end());
        EXPECT_EQ(shown, FindPreference(key)->label.text) << key;
    }
    ASSERT_EQ(view->control<ChoiceBox>("o2DMode")->itemCount(), 3);
    for (int mode = 0; mode < 3; ++mode)
        EXPECT_EQ(view->control<ChoiceBox>("o2DMode")->itemText(mode), kModes[mode].label);
    // Both lists must agree item for item with kGlyphSets, in the same order.
    ASSERT_EQ(view->control<ChoiceBox>("oGlyphSet")->itemCount(), static_cast<int>(std::size(kGlyphSets)));
    for (int set = 0; set < view->control<ChoiceBox>("oGlyphSet")->itemCount(); ++set)
        EXPECT_EQ(view->control<ChoiceBox>("oGlyphSet")->itemText(set), kGlyphSets[set].label);
}

TEST_F(ConfigureSheetTest, EnableRulesFollowTheControlsNotTheRecord) {
    auto view = Make(false, Defaults().settings);
    ASSERT_NE(view->configureSheetWindow(), nullptr);
    // Each case holds the control values to set (mode, clock, forward, random) and the enabled
    // state expected for each dependent control.
    struct Case {
        int mode;
        bool clock, forward, random;
        // Expected: clock size, 12-hour, shaded, forward, forward speed, random, side, rotation.
        bool clockSize, twelveHour, shaded, forwardMove, forwardSpeed, randomMove, side, rotation;
    };
    // Clock size and 12-hour follow the clock box. Shading is off only in mode 0, and every motion
    // control is off in mode 1. Random needs forward to be on. Forward speed needs forward on and
    // random off: with mode 2, forward on and random on, forward speed is disabled.
    const Case cases[] = {
        {1, false, true, false, false, false, true, false, false, false, false, false},
        {1, true, true, true, true, true, true, false, false, false, false, false},
        {0, false, true, true, false, false, false, true, false, true, true, true},
        {0, true, true, false, true, true, false, true, true, true, true, true},
        {0, false, false, false, false, false, false, true, false, false, true, true},
        {0, false, false, true, false, false, false, true, false, false, true, true},
        {2, false, true, false, false, false, true, true, true, true, true, true},
        {2, true, true, true, true, true, true, true, false, true, true, true},
        {2, false, false, true, false, false, true, true, false, false, true, true},
    };
    for (const Case& c : cases) {
        // Set through GTK as a click would: the controls' own signals run the rules.
        Choose(view->control<ChoiceBox>("o2DMode"), c.mode);
        Toggle(view->control<CheckBox>("oShowClock"), c.clock);
        Toggle(view->control<CheckBox>("oForwardMove"), c.forward);
        Toggle(view->control<CheckBox>("oRandomMove"), c.random);
        const std::string what = "mode " + std::to_string(c.mode) + " clock " + std::to_string(c.clock) + " forward " +
                                 std::to_string(c.forward) + " random " + std::to_string(c.random);
        EXPECT_EQ(view->control<IntegerField>("oClockSize")->isEnabled(), c.clockSize) << what;
        EXPECT_EQ(view->control<CheckBox>("o12HrClock")->isEnabled(), c.twelveHour) << what;
        EXPECT_EQ(view->control<CheckBox>("oShadedLines")->isEnabled(), c.shaded) << what;
        EXPECT_EQ(view->control<CheckBox>("oForwardMove")->isEnabled(), c.forwardMove) << what;
        EXPECT_EQ(view->control<IntegerField>("oForwardSpeed")->isEnabled(), c.forwardSpeed) << what;
        EXPECT_EQ(view->control<CheckBox>("oRandomMove")->isEnabled(), c.randomMove) << what;
        EXPECT_EQ(view->control<CheckBox>("oSideMove")->isEnabled(), c.side) << what;
        EXPECT_EQ(view->control<CheckBox>("oCodeRotation")->isEnabled(), c.rotation) << what;
        // The rest are never disabled, and disabling keeps a value.
        for (Control* other : std::initializer_list<Control*>{
                 view->control<ChoiceBox>("o2DMode"), view->control<CheckBox>("oShowClock"),
                 view->control<IntegerField>("oGlyphSize"), view->control<IntegerField>("oLineDensity"),
                 view->control<IntegerField>("oFallSpeed"), view->control<CheckBox>("oMainMonitorOnly"),
                 view->control<CheckBox>("oBanners"), view->control<ColourButton>("oCodeColour"),
                 view->control<ColourButton>("oHighlightColour"), view->control<ColourButton>("oBGColour")})
            EXPECT_TRUE(other->isEnabled()) << what;
        // A disabled box keeps its tick. With mode 0, forward off and random on, the random box is
        // disabled but still reads 1.
        EXPECT_EQ(view->control<CheckBox>("oRandomMove")->state(), c.random ? 1 : 0) << what;
    }
    // The rules run on the controls alone, so a session of toggling leaves the view's record
    // exactly as it was opened.
    EXPECT_EQ(view->mySettings, Defaults().settings) << "the rules read the controls only";
}

TEST_F(ConfigureSheetTest, DefaultsThenCancelChangeNeitherRecordNorStore) {
    auto view = Make(true, UserSettings());
    const SETTINGS before = view->mySettings;
    // The store is flushed first, so the file read next holds the values Make wrote.
    ASSERT_TRUE(Store().synchronize());
    const std::string file = ReadWholeFile(Store().path());
    ASSERT_NE(file.find("GlyphSize=22"), std::string::npos);

    SheetWindow* sheet = view->configureSheetWindow();
    ASSERT_NE(sheet, nullptr);
    sheet->present();
    // For these controls, Restore Defaults changes only what is shown. The record stays as opened,
    // as the check on mySettings shows.
    Press(*view, "Restore _Defaults");
    const DefaultPreferences defaults = Defaults();
    EXPECT_EQ(view->control<CheckBox>("oMainMonitorOnly")->state(), 0);
    EXPECT_EQ(view->control<IntegerField>("oGlyphSize")->value(), defaults.settings.GLYPHSIZE);
    EXPECT_EQ(view->control<IntegerField>("oLineDensity")->value(), defaults.settings.TOT_NUM_LINES);
    EXPECT_EQ(view->control<IntegerField>("oClockSize")->value(), static_cast<int>(defaults.settings.CLOCKSIZE));
    EXPECT_EQ(view->control<IntegerField>("oBatteryMaxFps")->value(), 20);
    EXPECT_EQ(view->control<ChoiceBox>("o2DMode")->selectedIndex(), 0);
    EXPECT_EQ(view->control<CheckBox>("oForwardMove")->state(), 1);
    EXPECT_EQ(view->control<CheckBox>("oShowClock")->state(), 0);
    EXPECT_FLOAT_EQ(view->control<ColourButton>("oCodeColour")->color().green, 0.7f);
    EXPECT_FLOAT_EQ(view->control<ColourButton>("oHighlightColour")->color().blue, 0.8f);
    // The defaults select mode 0, and in mode 0 the shading box is disabled.
    EXPECT_FALSE(view->control<CheckBox>("oShadedLines")->isEnabled()) << "the rules follow the defaults' mode";
    EXPECT_TRUE(view->control<CheckBox>("oForwardMove")->isEnabled());
    EXPECT_EQ(view->mySettings, before);

    // Cancel hides the sheet and writes nothing. The record, the main-monitor flag and the file
    // all stay as they were.
    Press(*view, "_Cancel");
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(view->mySettings, before);
    EXPECT_TRUE(view->MainMonitorOnly);
    EXPECT_EQ(ReadWholeFile(Store().path()), file);

    // The next opening shows the old values again.
    ASSERT_EQ(view->configureSheetWindow(), sheet);
    EXPECT_EQ(view->control<IntegerField>("oGlyphSize")->value(), 22);
    EXPECT_EQ(view->control<CheckBox>("oMainMonitorOnly")->state(), 1);
    EXPECT_EQ(view->control<ChoiceBox>("o2DMode")->selectedIndex(), 1);
}

TEST_F(ConfigureSheetTest, SaveWritesEveryKeyButTheVersionAndRebuildsTheField) {
    auto view = Make(false, Defaults().settings);
    SSMAIN* driver = view->glView->ssMain;
    view->startAnimation();
    // Thirty frames give the field some live lines, so the rebuild that Save causes can be seen as
    // a drop back to zero.
    Tick(*view, 30);
    ASSERT_GT(driver->CODE->LIVELINES, 0.0f);
    const double runningTime = driver->TOTALTIME;

    // The version mark is taken out of the file behind the store's back: a save that wrote it
    // would put it back.
    {
        std::string text = ReadWholeFile(Store().path());
        const size_t at = text.find("version=1.0\n");
        ASSERT_NE(at, std::string::npos);
        WriteWholeFile(Store().path(), text.erase(at, std::string("version=1.0\n").size()));
    }

    // Every control is changed away from the defaults, so each key checked on disk shows that the
    // save wrote it.
    SheetWindow* sheet = view->configureSheetWindow();
    ASSERT_NE(sheet, nullptr);
    sheet->present();
    Toggle(view->control<CheckBox>("oMainMonitorOnly"), false);
    Slide(view->control<IntegerField>("oGlyphSize"), 40);
    Slide(view->control<IntegerField>("oLineDensity"), 1200);
    Slide(view->control<IntegerField>("oFallSpeed"), 150);
    Slide(view->control<IntegerField>("oForwardSpeed"), 60);
    Slide(view->control<IntegerField>("oClockSize"), 200);
    Slide(view->control<IntegerField>("oFrameRate"), 25000);
    Slide(view->control<IntegerField>("oBatteryMaxFps"), 12);
    Choose(view->control<ChoiceBox>("o2DMode"), 1);
    Toggle(view->control<CheckBox>("oForwardMove"), false);
    Toggle(view->control<CheckBox>("oSideMove"), true);
    Toggle(view->control<CheckBox>("oRandomMove"), false);
    Toggle(view->control<CheckBox>("oShowClock"), true);
    Toggle(view->control<CheckBox>("o12HrClock"), true);
    Toggle(view->control<CheckBox>("oCodeRotation"), false);
    Toggle(view->control<CheckBox>("oShadedLines"), false);
    Toggle(view->control<CheckBox>("oBanners"), false);
    Pick(view->control<ColourButton>("oCodeColour"), 0.5, 0.25, 0.125);
    Pick(view->control<ColourButton>("oHighlightColour"), 1.0, 0.5, 0.0);
    Pick(view->control<ColourButton>("oBGColour"), 0.25, 0.0, 0.5);
    Press(*view, "_Save");

    // Save hides the sheet, updates the record and then writes the store.
    EXPECT_FALSE(sheet->isVisible());
    const SETTINGS& s = view->mySettings;
    EXPECT_EQ(s.GLYPHSIZE, 40);
    EXPECT_EQ(s.MODE, 1u);
    EXPECT_EQ(s.Col1.a, 0.0f) << "alphas are left alone";

    PreferenceStore onDisk(Store().path());
    // No version key is found on disk, so the save did not write one back.
    EXPECT_FALSE(onDisk.getString("version").has_value());
    const std::pair<const char*, int32_t> integers[] = {
        {"GlyphSize", 40},  {"LineDensity", 1200}, {"FallSpeed", 150},    {"ForwardSpeed", 60},
        {"ClockSize", 200}, {"3DMode", 1},         {"FrameDelay", 25000}, {"BatteryMaxFPS", 12}};
    for (const auto& [key, value] : integers) EXPECT_EQ(onDisk.getInteger(key), value) << key;
    const std::pair<const char*, bool> booleans[] = {
        {"MainMonitorOnly", false}, {"MoveForward", false}, {"MoveSideways", true},
        {"RandomForward", false},   {"ShowClock", true},    {"Clock12Hr", true},
        {"CamRotation", false},     {"Shaded2D", false},    {"Banners", false}};
    for (const auto& [key, value] : booleans) EXPECT_EQ(onDisk.getBool(key), value) << key;
    const std::pair<const char*, float> floats[] = {{"Col1R", 0.5f},   {"Col1G", 0.25f}, {"Col1B", 0.125f},
                                                    {"Col2R", 1.0f},   {"Col2G", 0.5f},  {"Col2B", 0.0f},
                                                    {"BGColR", 0.25f}, {"BGColG", 0.0f}, {"BGColB", 0.5f}};
    for (const auto& [key, value] : floats) EXPECT_FLOAT_EQ(onDisk.getFloat(key), value) << key;

    // A new field from the saved settings; the driver's time carries on.
    KORVELCODE* code = driver->CODE;
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->LIVELINES, 0.0f);
    EXPECT_EQ(code->GLYPHSIZE, 40);
    EXPECT_EQ(code->TOT_NUM_LINES, 1200);
    // Mode 1, chosen above, gives a flat 2D field.
    EXPECT_TRUE(code->IS2D);
    // The new field draws with the texture held in the driver's first slot.
    EXPECT_EQ(code->GLYPHTEX, driver->TEXTURES[0].glName);
    EXPECT_NE(code->GLYPHTEX, 0u);
    // The driver keeps the surface's size and its running time through the rebuild.
    EXPECT_EQ(driver->WIDTH, 320);
    EXPECT_EQ(driver->HEIGHT, 200);
    EXPECT_DOUBLE_EQ(driver->TOTALTIME, runningTime);
    GLfloat clear[4] = {};
    // The clear colour is read back from GL, which shows the new background (0.25, 0, 0.5) is
    // applied at once.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[0], 0.25f);
    EXPECT_FLOAT_EQ(clear[2], 0.5f);
    EXPECT_TRUE(view->ThisScreenIsOn);
}

// What falls: the controls show the record, the preview's field follows each change at once,
// Cancel puts the opened record back, the defaults action resets them and Save stores any
// UTF-8 exactly as typed.
TEST_F(ConfigureSheetTest, GlyphControlsDriveThePreviewAndTheStore) {
    SETTINGS opened = Defaults().settings;
    opened.GLYPHSET = "custom";
    opened.CUSTOMGLYPHS = "ⲀⲂⲄ";
    opened.GLYPHFONT = "DejaVu Sans Mono";
    opened.MESSAGE = "hello";
    auto view = Make(false, opened);
    ASSERT_EQ(view->mySettings, opened);
    SSMAIN* driver = view->glView->ssMain;
    view->startAnimation();
    const std::string file = ReadWholeFile(Store().path());

    SheetWindow* sheet = view->configureSheetWindow();
    ASSERT_NE(sheet, nullptr);
    sheet->present();
    // The glyph set "custom" is shown as item 7 of the set list.
    EXPECT_EQ(view->control<ChoiceBox>("oGlyphSet")->selectedIndex(), 7);
    EXPECT_EQ(view->control<TextEntry>("oCustomGlyphs")->text(), "ⲀⲂⲄ");
    // The characters entry is enabled only while the custom set is chosen.
    EXPECT_TRUE(view->control<TextEntry>("oCustomGlyphs")->isEnabled());
    EXPECT_EQ(view->control<CheckBox>("oDefaultFont")->state(), 0);
    EXPECT_EQ(view->control<FontButton>("oGlyphFont")->family(), "DejaVu Sans Mono");
    EXPECT_TRUE(view->control<FontButton>("oGlyphFont")->isEnabled());
    EXPECT_EQ(view->control<TextEntry>("oMessage")->text(), "hello");
    EXPECT_EQ(view->mySettings, opened) << "opening changes nothing";

    // Each change is drawn at once: a new field (no lines yet) with the record the controls say.
    auto changes = [&](const char* what, const std::function<void()>& change, const SETTINGS& expected) {
        // Each change runs 20 frames first so the field has lines. It then applies the change and
        // expects the record to match and the live lines to be back at 0.
        SCOPED_TRACE(what);
        Tick(*view, 20);
        ASSERT_GT(driver->CODE->LIVELINES, 0.0f);
        change();
        EXPECT_EQ(view->mySettings, expected);
        EXPECT_EQ(driver->CODE->LIVELINES, 0.0f) << "the field was not rebuilt";
    };
    SETTINGS expected = opened;
    // Item 1 of the set list is "katakana".
    expected.GLYPHSET = "katakana";
    changes(
        "a set", [&] { Choose(view->control<ChoiceBox>("oGlyphSet"), 1); }, expected);
    EXPECT_FALSE(view->control<TextEntry>("oCustomGlyphs")->isEnabled()) << "only the custom set takes characters";
    expected.MESSAGE = "Wake up";
    changes(
        "a message", [&] { gtk_entry_set_text(GTK_ENTRY(view->control<TextEntry>("oMessage")->widget()), "Wake up"); },
        expected);
    // Ticking the program's own font empties GLYPHFONT and disables the font button.
    expected.GLYPHFONT = "";
    changes(
        "the program's own font", [&] { Toggle(view->control<CheckBox>("oDefaultFont"), true); }, expected);
    EXPECT_FALSE(view->control<FontButton>("oGlyphFont")->isEnabled());
    // A change the record already holds draws no new field.
    Tick(*view, 20);
    Toggle(view->control<CheckBox>("oShowClock"), true);
    EXPECT_GT(driver->CODE->LIVELINES, 0.0f);

    // Unlike the defaults action on the other controls, Cancel here also rebuilds the preview from
    // the record as it was opened. The file is left untouched.
    Press(*view, "_Cancel");
    EXPECT_EQ(view->mySettings, opened) << "Cancel puts back what the sheet opened with";
    EXPECT_EQ(driver->CODE->LIVELINES, 0.0f) << "and the preview draws it";
    EXPECT_EQ(ReadWholeFile(Store().path()), file);

    ASSERT_EQ(view->configureSheetWindow(), sheet);
    EXPECT_EQ(view->control<ChoiceBox>("oGlyphSet")->selectedIndex(), 7);
    // For the glyph controls, Restore Defaults carries through to the record, so the preview draws
    // the default set "design".
    Press(*view, "Restore _Defaults");
    EXPECT_EQ(view->control<ChoiceBox>("oGlyphSet")->selectedIndex(), 0);
    EXPECT_EQ(view->control<TextEntry>("oCustomGlyphs")->text(), "");
    EXPECT_EQ(view->control<CheckBox>("oDefaultFont")->state(), 1);
    EXPECT_EQ(view->control<TextEntry>("oMessage")->text(), "");
    EXPECT_EQ(view->mySettings.GLYPHSET, "design") << "the preview shows the defaults too";

    Choose(view->control<ChoiceBox>("oGlyphSet"), 7);
    // Leading and trailing spaces and a backslash test that the text is stored exactly as typed,
    // with nothing trimmed or escaped.
    const std::string typed = " αβγ \\ ⲁ ";
    gtk_entry_set_text(GTK_ENTRY(view->control<TextEntry>("oCustomGlyphs")->widget()), typed.c_str());
    Toggle(view->control<CheckBox>("oDefaultFont"), false);
    // The family is set directly on the button rather than through its chooser.
    view->control<FontButton>("oGlyphFont")->setFamily("DejaVu Serif");
    gtk_entry_set_text(GTK_ENTRY(view->control<TextEntry>("oMessage")->widget()), "ⲙⲉⲥⲥⲁⲅⲉ");
    Press(*view, "_Save");
    PreferenceStore onDisk(Store().path());
    EXPECT_EQ(onDisk.getString("GlyphSet"), "custom");
    EXPECT_EQ(onDisk.getString("CustomGlyphs"), typed);
    EXPECT_EQ(onDisk.getString("GlyphFont"), "DejaVu Serif");
    EXPECT_EQ(onDisk.getString("Message"), "ⲙⲉⲥⲥⲁⲅⲉ");
    EXPECT_EQ(view->mySettings.CUSTOMGLYPHS, typed);
}

// Texts as long as the store takes (in bytes, of characters one to four bytes long) show whole,
// and a Save without an edit keeps them byte for byte; an edit past the limit is refused with
// a word in the sheet, not cut.
TEST_F(ConfigureSheetTest, TextsAsLongAsTheStoreTakesSurviveASaveAndLongerEditsAreRefused) {
    auto longest = [](const std::string& group) {
        // Repeats the group while a whole copy still fits within kMostTextBytes, then pads with
        // 'x' to exactly the limit. With a 10-byte group, for example, the text is as many whole
        // groups as fit, followed by the remainder in 'x' bytes.
        std::string text;
        while (text.size() + group.size() <= kMostTextBytes) text += group;
        return text + std::string(kMostTextBytes - text.size(), 'x');
    };
    SETTINGS opened = Defaults().settings;
    opened.GLYPHSET = "custom";
    opened.CUSTOMGLYPHS = longest("Ⲁ𝔸éa");
    opened.MESSAGE = longest("ⲙ𝔪ë ");
    ASSERT_EQ(opened.CUSTOMGLYPHS.size(), kMostTextBytes);
    ASSERT_EQ(opened.MESSAGE.size(), kMostTextBytes);
    auto view = Make(false, opened);
    ASSERT_EQ(view->mySettings, opened);
    ASSERT_NE(view->configureSheetWindow(), nullptr);
    // This Save has no edit, so each text must come back from the store byte for byte.
    Press(*view, "_Save");
    PreferenceStore onDisk(Store().path());
    EXPECT_EQ(onDisk.getString("CustomGlyphs"), opened.CUSTOMGLYPHS);
    EXPECT_EQ(onDisk.getString("Message"), opened.MESSAGE);
    EXPECT_EQ(view->mySettings, opened);

    ASSERT_NE(view->configureSheetWindow(), nullptr);
    TextEntry* characters = view->control<TextEntry>("oCustomGlyphs");
    gint end = -1;
    // Adding one byte to a text already at the limit is refused. The text stays as it was, and the
    // refusal shown names the limit in bytes.
    gtk_editable_insert_text(GTK_EDITABLE(characters->widget()), "b", -1, &end);
    EXPECT_EQ(characters->text(), opened.CUSTOMGLYPHS);
    EXPECT_NE(characters->refusalShown().find(std::to_string(kMostTextBytes) + " bytes"), std::string::npos)
        << characters->refusalShown();
    // The refused edit never reached the record, so this Save stores the same characters as
    // before.
    Press(*view, "_Save");
    EXPECT_EQ(PreferenceStore(Store().path()).getString("CustomGlyphs"), opened.CUSTOMGLYPHS);
}

// What the font button shows is what the saver draws with: the name it starts with when the
// own font is unticked (GTK's default, "Sans"), and every family its chooser offers.
TEST_F(ConfigureSheetTest, EveryFontTheButtonGivesIsOneTheSaverFinds) {
    auto view = Make(false, Defaults().settings);
    ASSERT_NE(view->configureSheetWindow(), nullptr);
    FontButton* button = view->control<FontButton>("oGlyphFont");
    // Unticking the own font makes the button's starting family the one that gets saved.
    Toggle(view->control<CheckBox>("oDefaultFont"), false);
    Press(*view, "_Save");
    const std::string saved = PreferenceStore(Store().path()).getString("GlyphFont").value_or("");
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved, button->family());
    // GlyphFonts must resolve the saved name to the same file that fc-match picks for it.
    GlyphFonts fonts(saved);
    EXPECT_EQ(fonts.problem(), "");
    ASSERT_NE(fonts.primary(), nullptr);
    ChildProcess fcMatch;
    ASSERT_TRUE(fcMatch.start("/usr/bin/fc-match", {"-f", "%{file}", saved}));
    ASSERT_EQ(fcMatch.wait(30), 0);
    EXPECT_EQ(fonts.primary()->path(), fcMatch.output()) << saved;

    PangoFontFamily** families = nullptr;
    int count = 0;
    // Every family Pango lists for the button's context is tried, to check that the saver can use
    // each one.
    pango_context_list_families(gtk_widget_get_pango_context(button->widget()), &families, &count);
    ASSERT_GT(count, 3);
    for (int i = 0; i < count; ++i) {
        // As the chooser's dialog hands over a pick: a description naming the family.
        const std::string family = pango_font_family_get_name(families[i]);
        PangoFontDescription* picked = pango_font_description_new();
        pango_font_description_set_family(picked, family.c_str());
        gtk_font_chooser_set_font_desc(GTK_FONT_CHOOSER(button->widget()), picked);
        pango_font_description_free(picked);
        // Emitting "font-set" is how the chooser reports a pick, so the sheet's handler copies the
        // family into the record.
        g_signal_emit_by_name(button->widget(), "font-set");
        EXPECT_EQ(view->mySettings.GLYPHFONT, family);
        EXPECT_EQ(GlyphFonts(family).problem(), "") << family;
    }
    // Only the array is freed here; the families themselves belong to the context.
    g_free(families);
}

TEST_F(ConfigureSheetTest, SavingTheRandomModeDrawsANewChoice) {
    auto view = Make(false, Defaults().settings);
    ASSERT_NE(view->configureSheetWindow(), nullptr);
    Choose(view->control<ChoiceBox>("o2DMode"), 2);
    // The new field's camera draws three numbers, then the field draws its mode: replay them for
    // a few seeds of both parities.
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        srand(seed);
        // Three draws go to the new field's camera, and the low bit of the fourth chooses 2D.
        // Resetting the seed afterwards makes the Save's rebuild draw the same values.
        for (int camera = 0; camera < 3; ++camera) rand();
        const bool flat = rand() & 1;
        srand(seed);
        Press(*view, "_Save");
        EXPECT_EQ(view->mySettings.MODE, 2u);
        EXPECT_EQ(view->glView->ssMain->CODE->IS2D, flat) << "seed " << seed;
        // Save hides the sheet, so it is opened again before the next Press.
        ASSERT_EQ(view->configureSheetWindow() != nullptr, true);
    }
}

TEST_F(ConfigureSheetTest, ASaveTheStoreRefusesRaisesAnAlertAndLeavesTheFile) {
    auto view = Make(false, Defaults().settings);
    ASSERT_NE(view->configureSheetWindow(), nullptr);
    const std::string file = Store().path();
    const std::string before = ReadWholeFile(file);
    // The shared store file is made read-only so the save is refused.
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    Slide(view->control<IntegerField>("oGlyphSize"), 33);
    AlertCapture alerts;
    // The store's complaint on stderr is captured, so it stays out of the test's output.
    testing::internal::CaptureStderr();
    Press(*view, "_Save");
    testing::internal::GetCapturedStderr();
    // Write access is restored before any ASSERT can return early. Otherwise the shared file would
    // stay read-only for the tests that follow.
    chmod(file.c_str(), 0644);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].title, "The settings could not be saved");
    EXPECT_NE(alerts.alerts[0].text.find("read-only"), std::string::npos) << alerts.alerts[0].text;
    EXPECT_EQ(ReadWholeFile(file), before);
    // A refused save still applies the new value to the record for this run.
    EXPECT_EQ(view->mySettings.GLYPHSIZE, 33) << "the settings still apply to this run";
}

TEST_F(ConfigureSheetTest, SaveAppliesTheMainDisplayRule) {
    Monitor other = *main;
    // The other monitor differs from the main one by number and is not primary, which is how this
    // view tells it is off the main display.
    other.number = main->number + 1;
    other.primary = false;

    // Cleared on a view that had stopped off the main display: it animates again.
    {
        window->setMonitor(other);
        auto view = Make(true, Defaults().settings);
        view->startAnimation();
        Tick(*view);
        // With mainMonitorOnly set and the surface on the other monitor, the first tick stops the
        // animation.
        ASSERT_FALSE(view->isAnimating());
        ASSERT_NE(view->configureSheetWindow(), nullptr);
        Toggle(view->control<CheckBox>("oMainMonitorOnly"), false);
        Press(*view, "_Save");
        EXPECT_TRUE(view->ThisScreenIsOn);
        EXPECT_TRUE(view->isAnimating());
        const float before = view->glView->ssMain->CODE->LIVELINES;
        // The lines grow over five ticks, which shows the animation really restarted.
        Tick(*view, 5);
        EXPECT_TRUE(view->isAnimating());
        EXPECT_GT(view->glView->ssMain->CODE->LIVELINES, before);
    }
    // Set on a view off the main display: its next tick stops it.
    {
        window->setMonitor(other);
        auto view = Make(false, Defaults().settings);
        view->startAnimation();
        Tick(*view);
        ASSERT_TRUE(view->isAnimating());
        ASSERT_NE(view->configureSheetWindow(), nullptr);
        Toggle(view->control<CheckBox>("oMainMonitorOnly"), true);
        Press(*view, "_Save");
        EXPECT_FALSE(view->ThisScreenIsOn);
        EXPECT_TRUE(view->isAnimating()) << "stopped by its next tick, not by the save";
        const float lines = view->glView->ssMain->CODE->LIVELINES;
        Tick(*view);
        EXPECT_FALSE(view->isAnimating());
        EXPECT_EQ(view->glView->ssMain->CODE->LIVELINES, lines) << "the stopping tick animates nothing";
    }
    // Set on the view of the main display: it carries on.
    {
        // The surface is moved back onto the main monitor, so setting mainMonitorOnly keeps this
        // view running.
        window->setMonitor(main);
        auto view = Make(false, Defaults().settings);
        view->startAnimation();
        ASSERT_NE(view->configureSheetWindow(), nullptr);
        Toggle(view->control<CheckBox>("oMainMonitorOnly"), true);
        Press(*view, "_Save");
        Tick(*view);
        EXPECT_TRUE(view->isAnimating());
    }
}

TEST_F(ConfigureSheetTest, WithoutTheInterfaceFileThereIsNoSheetUntilItIsFound) {
    auto view = Make(false, Defaults().settings);
    TempFolder empty;
    // The empty folder hides the interface file, and the check on DataFilePath makes sure no copy
    // is found elsewhere.
    SetDataSearchFolder(empty.path());
    ASSERT_EQ(DataFilePath("Korvel3DSS.ui"), "") << "an installed copy would be found";
    EXPECT_EQ(view->configureSheetWindow(), nullptr);
    EXPECT_EQ(view->control<IntegerField>("oGlyphSize"), nullptr);
    // The actions are called with a null sender. With no controls they change nothing, and the
    // record keeps its defaults.
    view->configureSheet_defaults(nullptr);  // with no controls these do nothing
    view->configureSheet_save(nullptr);
    view->configureSheet_cancel(nullptr);
    EXPECT_EQ(view->mySettings, Defaults().settings);
    // Once the file can be found again the sheet loads, so a failed load is not remembered.
    SetDataSearchFolder(KORVEL_BUILD_DIR "/app");
    EXPECT_NE(view->configureSheetWindow(), nullptr);
    EXPECT_NE(view->control<IntegerField>("oGlyphSize"), nullptr);
}

}  // namespace
