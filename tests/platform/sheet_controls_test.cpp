#include "platform/gtk/sheet_controls.h"

#include <gtest/gtest.h>

#include "tests/support/environment.h"
#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <type_traits>
#include <string>

#include "base/data_files.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/xvfb_server.h"

namespace {

// The configuration sheet's real interface file, loaded with an owner that records what fires.
class SheetControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_ENVIRONMENT(gtk_init_check(nullptr, nullptr), "no X display (run under xvfb-run): GTK cannot start");
        SetDataSearchFolder(KORVEL_SOURCE_DIR "/assets");
    }
    void TearDown() override { SetDataSearchFolder(""); }

    InterfaceFile::Owner SheetOwner() {
        InterfaceFile::Owner owner;
        owner.members = {{"configureSheet", &window}, {"o2DMode", &mode},         {"oGlyphSize", &glyphSize},
                         {"oShowClock", &showClock},  {"oBGColour", &background}, {"oPreview", &preview}};
        for (const char* action :
             {"configureSheet_save", "configureSheet_cancel", "configureSheet_update", "configureSheet_defaults"})
            owner.actions.push_back({action, [this, action](void* sender) {
                                         ++fired[action];
                                         senders[action] = sender;
                                     }});
        return owner;
    }

    GtkWidget* Widget(const InterfaceFile& file, const char* id) { return GTK_WIDGET(file.object(id)); }

    SheetWindow* window = nullptr;
    ChoiceBox* mode = nullptr;
    IntegerField* glyphSize = nullptr;
    CheckBox* showClock = nullptr;
    ColourButton* background = nullptr;
    PreviewPane* preview = nullptr;
    std::map<std::string, int> fired;
    std::map<std::string, void*> senders;
};

TEST_F(SheetControlsTest, RealFileConnectsMembersByIdAndActionsByHandlerName) {
    std::string error;
    auto file = InterfaceFile::load("Korvel3DSS", SheetOwner(), &error);
    ASSERT_TRUE(file) << error;
    ASSERT_TRUE(window && mode && glyphSize && showClock && background && preview);
    EXPECT_EQ(mode->itemCount(), 3);
    // The sheet says where what it saves applies, and where it does not.
    const std::string where = gtk_label_get_text(GTK_LABEL(Widget(*file, "whereSettingsApply")));
    EXPECT_NE(where.find("mate-screensaver"), std::string::npos) << where;
    EXPECT_NE(where.find("XScreenSaver runs it with the settings of its own dialog"), std::string::npos) << where;

    // GTK's own signals reach the actions, with the sending control.
    gtk_button_clicked(GTK_BUTTON(Widget(*file, "saveButton")));
    EXPECT_EQ(fired["configureSheet_save"], 1);
    EXPECT_EQ(senders["configureSheet_save"], Widget(*file, "saveButton"));
    gtk_button_clicked(GTK_BUTTON(Widget(*file, "defaultsButton")));
    EXPECT_EQ(fired["configureSheet_defaults"], 1);

    // The controls whose change affects the enable rules send the update action.
    const int before = fired["configureSheet_update"];
    showClock->setState(showClock->state() == 1 ? 0 : 1);
    mode->select(mode->selectedIndex() == 1 ? 2 : 1);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(Widget(*file, "oForwardMove")), TRUE);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(Widget(*file, "oForwardMove")), FALSE);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(Widget(*file, "oRandomMove")), TRUE);
    EXPECT_EQ(fired["configureSheet_update"] - before, 5);
    EXPECT_EQ(fired["configureSheet_cancel"], 0);
}

// The glyph controls: every change a user makes reaches the update action (the preview follows
// it), text keeps any UTF-8, and the font button offers families only and gives back any
// family it was given, a file's path or words pango would read as a style or size included.
TEST_F(SheetControlsTest, GlyphControlsKeepWhatTheyHoldAndSendEveryChange) {
    TextEntry* characters = nullptr;
    TextEntry* message = nullptr;
    FontButton* font = nullptr;
    CheckBox* defaultFont = nullptr;
    ChoiceBox* set = nullptr;
    InterfaceFile::Owner owner = SheetOwner();
    owner.members.push_back({"oCustomGlyphs", &characters});
    owner.members.push_back({"oMessage", &message});
    owner.members.push_back({"oGlyphFont", &font});
    owner.members.push_back({"oDefaultFont", &defaultFont});
    owner.members.push_back({"oGlyphSet", &set});
    std::string error;
    auto file = InterfaceFile::load("Korvel3DSS", owner, &error);
    ASSERT_TRUE(file) << error;
    ASSERT_TRUE(characters && message && font && defaultFont && set);

    EXPECT_EQ(set->itemCount(), 8);
    EXPECT_EQ(gtk_font_chooser_get_level(GTK_FONT_CHOOSER(font->widget())), GTK_FONT_CHOOSER_LEVEL_FAMILY);
    for (const std::string family : {"DejaVu Sans Mono", "DejaVu Sans Bold 12", "/usr/share/fonts/a, b.ttf", ""}) {
        font->setFamily(family);
        EXPECT_EQ(font->family(), family);
    }
    const std::string text = " ⲀⲂⲄ αβγ \\ [x] ";
    characters->setText(text);
    EXPECT_EQ(characters->text(), text);
    // The limit counts bytes; an edit past it is refused whole, never cut, and said until the
    // entry takes a change.
    message->setMostBytes(8, "too long");
    message->setText("αβγδ");
    EXPECT_EQ(message->text(), "αβγδ");
    EXPECT_EQ(message->refusalShown(), "");
    auto type = [&](const char* added) {
        gint at = -1;
        gtk_editable_insert_text(GTK_EDITABLE(message->widget()), added, -1, &at);
    };
    type("e");
    EXPECT_EQ(message->text(), "αβγδ");
    EXPECT_EQ(message->refusalShown(), "too long");
    gtk_editable_delete_text(GTK_EDITABLE(message->widget()), 3, 4);
    EXPECT_EQ(message->refusalShown(), "") << "a change taken ends the refusal";
    type("e");
    EXPECT_EQ(message->text(), "αβγe");
    type("ab");
    EXPECT_EQ(message->text(), "αβγe") << "not cut to the byte that fits";
    EXPECT_EQ(message->refusalShown(), "too long");

    const int before = fired["configureSheet_update"];
    set->select(7);
    characters->setText("01");
    message->setText("hi");
    defaultFont->setState(defaultFont->state() == 1 ? 0 : 1);
    g_signal_emit_by_name(font->widget(), "font-set");  // as the chooser's dialog does on a pick
    EXPECT_EQ(fired["configureSheet_update"] - before, 5);
}

TEST_F(SheetControlsTest, EscapeCancelsAndClosingTheWindowRunsTheCloseAction) {
    auto file = InterfaceFile::load("Korvel3DSS", SheetOwner());
    ASSERT_TRUE(file);
    // Accelerators act only on a shown window.
    window->present();
    while (gtk_events_pending()) gtk_main_iteration();
    EXPECT_TRUE(gtk_accel_groups_activate(G_OBJECT(window->widget()), GDK_KEY_Escape, GdkModifierType(0)));
    EXPECT_EQ(fired["configureSheet_cancel"], 1);

    int closes = 0;
    window->setCloseAction([&closes] { ++closes; });
    GdkEvent* event = gdk_event_new(GDK_DELETE);
    event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window->widget())));
    gtk_main_do_event(event);
    gdk_event_free(event);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(GTK_IS_WINDOW(window->widget()));  // kept for the next opening

    int ends = 0;
    SheetWindow::Response last = SheetWindow::Response::Cancel;
    window->setEndHandler([&](SheetWindow::Response response) { ++ends, last = response; });
    window->end(SheetWindow::Response::Save);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(last, SheetWindow::Response::Save);
}

// A display of its own, opened with GDK_SCALE in the environment (GDK reads it as a display
// opens) and made the default, where new windows go, for the scope.
class ScaledDisplay {
public:
    ScaledDisplay(const std::string& name, int scale) {
        ScopedEnvironment environment{{"GDK_SCALE", std::to_string(scale)}};
        display_ = gdk_display_open(name.c_str());
        if (display_) gdk_display_manager_set_default_display(gdk_display_manager_get(), display_);
    }
    ~ScaledDisplay() {
        if (!display_) return;
        gdk_display_manager_set_default_display(gdk_display_manager_get(), usual_);
        gdk_display_close(display_);
    }
    ScaledDisplay(const ScaledDisplay&) = delete;
    ScaledDisplay& operator=(const ScaledDisplay&) = delete;
    GdkDisplay* get() const { return display_; }

private:
    GdkDisplay* usual_ = gdk_display_get_default();
    GdkDisplay* display_ = nullptr;
};

// Where a widget lies on the screen, in GTK units.
GdkRectangle OnScreen(GtkWidget* widget) {
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    int originX = 0, originY = 0, x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(top), &originX, &originY);
    gtk_widget_translate_coordinates(widget, top, 0, 0, &x, &y);
    return {originX + x, originY + y, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget)};
}

// 1920 x 1080 at GDK_SCALE=2 is 960 x 540 units: the whole sheet, its buttons with it, must lie
// inside them, as on a 1280 x 720 screen at scale 1.
TEST_F(SheetControlsTest, TheSheetAndItsButtonsFitTheScreen) {
    const struct { int width, height, scale; } screens[] = {{1920, 1080, 2}, {1280, 720, 1}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height) + " at scale " +
                     std::to_string(screen.scale));
        XvfbServer server;
        ASSERT_TRUE(server.start(screen.width, screen.height)) << server.error();
        ScaledDisplay display(server.name(), screen.scale);
        ASSERT_TRUE(display.get());
        GdkRectangle area{};
        gdk_monitor_get_geometry(gdk_display_get_monitor(display.get(), 0), &area);
        ASSERT_EQ(area.width, screen.width / screen.scale);
        ASSERT_EQ(area.height, screen.height / screen.scale);

        std::string error;
        auto file = InterfaceFile::load("Korvel3DSS", SheetOwner(), &error);
        ASSERT_TRUE(file) << error;
        ASSERT_EQ(gtk_widget_get_display(window->widget()), display.get());
        window->present();
        GtkWidget* save = Widget(*file, "saveButton");
        // Shown, laid out and placed: GTK has handled the server's answers.
        for (int i = 0; i < 500 && !(gtk_widget_get_mapped(save) && gtk_widget_get_allocated_width(save) > 1); ++i) {
            while (gtk_events_pending()) gtk_main_iteration();
            g_usleep(10 * 1000);
        }
        gdk_display_sync(display.get());
        while (gtk_events_pending()) gtk_main_iteration();
        EXPECT_EQ(gtk_widget_get_scale_factor(window->widget()), screen.scale);

        const auto inside = [&](const char* what, const GdkRectangle& r) {
            EXPECT_TRUE(r.width > 1 && r.height > 1 && r.x >= 0 && r.y >= 0 && r.x + r.width <= area.width &&
                        r.y + r.height <= area.height)
                << what << " at " << r.x << "," << r.y << " " << r.width << "x" << r.height;
        };
        inside("the sheet", OnScreen(window->widget()));
        for (const char* button : {"saveButton", "cancelButton"}) {
            EXPECT_TRUE(gtk_widget_get_mapped(Widget(*file, button))) << button;
            inside(button, OnScreen(Widget(*file, button)));
        }
        // The live preview keeps a useful size.
        const GdkRectangle pane = OnScreen(preview->widget());
        EXPECT_GE(pane.width, 320);
        EXPECT_GE(pane.height, 240);
        file.reset();
    }
}

TEST_F(SheetControlsTest, ControlsKeepTheirValuesWithinTheirKinds) {
    auto file = InterfaceFile::load("Korvel3DSS", SheetOwner());
    ASSERT_TRUE(file);

    glyphSize->setRange(5, 60);
    glyphSize->setValue(1000);
    EXPECT_EQ(glyphSize->value(), 60);
    glyphSize->setValue(-3);
    EXPECT_EQ(glyphSize->value(), 5);
    // A dragged slider's value is read as the nearest whole number.
    gtk_range_set_value(GTK_RANGE(glyphSize->widget()), 41.6);
    EXPECT_EQ(glyphSize->value(), 42);
    EXPECT_EQ(glyphSize->minValue(), 5);
    EXPECT_EQ(glyphSize->maxValue(), 60);

    mode->select(2);
    EXPECT_EQ(mode->selectedIndex(), 2);
    mode->select(5);
    EXPECT_EQ(mode->selectedIndex(), -1);

    background->setColor(SheetColour{0.25, 0.5, 1.0, 1.0});
    const SheetColour colour = background->color();
    EXPECT_DOUBLE_EQ(colour.red, 0.25);
    EXPECT_DOUBLE_EQ(colour.green, 0.5);
    EXPECT_DOUBLE_EQ(colour.blue, 1.0);
    EXPECT_DOUBLE_EQ(colour.alpha, 1.0);

    showClock->setState(1);
    showClock->setEnabled(false);
    EXPECT_FALSE(showClock->isEnabled());
    EXPECT_EQ(showClock->state(), 1);  // disabling keeps the value
    showClock->setState(0);
    EXPECT_EQ(showClock->state(), 0);
    showClock->setEnabled(true);
    EXPECT_TRUE(showClock->isEnabled());
}

// New words keep the file's access key (Alt and the letter) where they hold its letter: a
// slider's through the label that names it, a check box's in its own words.
TEST_F(SheetControlsTest, NewLabelsKeepTheirAccessKeys) {
    auto file = InterfaceFile::load("Korvel3DSS", SheetOwner());
    ASSERT_TRUE(file);
    glyphSize->setLabel("Glyph size");  // the file's "_Glyph size:"
    EXPECT_EQ(glyphSize->label(), "Glyph size");
    GList* labels = gtk_widget_list_mnemonic_labels(glyphSize->widget());
    ASSERT_TRUE(labels);
    EXPECT_EQ(gtk_label_get_mnemonic_keyval(GTK_LABEL(labels->data)), static_cast<guint>(GDK_KEY_g));
    g_list_free(labels);

    showClock->setLabel("Show the clock");  // the file's "Show the _time"
    EXPECT_EQ(showClock->label(), "Show _the clock");
    showClock->setLabel("Clock_on");  // no t: no access key, and the underscore is the words'
    EXPECT_EQ(showClock->label(), "Clock__on");
}

// A control the file lacks is made in the group named, at its foot, with its words and tooltip,
// found by its id, and fires its action when the user changes it; one the file has is not made.
TEST_F(SheetControlsTest, AControlTheFileLacksIsMadeInItsGroup) {
    CheckBox* check = nullptr;
    IntegerField* slider = nullptr;
    ChoiceBox* choice = nullptr;
    TextEntry* text = nullptr;
    ColourButton* colour = nullptr;
    FontButton* font = nullptr;
    InterfaceFile::Owner owner = SheetOwner();
    struct Made {
        const char* id;
        InterfaceFile::Member member;
        const char* group;
        std::function<void()> change;
    };
    const Made made[] = {
        {"oNewCheck", &check, "displaysGroup", [&] { check->setState(1); }},
        {"oNewSlider", &slider, "clockGroup", [&] { slider->setValue(1); }},
        {"oNewChoice", &choice, "codeGroup",
         [&] {
             choice->setItems({"one", "two"});
             choice->select(1);
         }},
        {"oNewText", &text, "displaysGroup", [&] { text->setText("typed"); }},
        {"oNewColour", &colour, "coloursGroup", [&] { g_signal_emit_by_name(colour->widget(), "color-set"); }},
        {"oNewFont", &font, "glyphsGroup", [&] { g_signal_emit_by_name(font->widget(), "font-set"); }},
    };
    for (const Made& m : made) {
        owner.members.push_back({m.id, m.member});
        owner.madeIfAbsent.push_back({m.id, {m.group, std::string("New ") + m.id, "Tip", "configureSheet_update"}});
    }
    // In the file already: kept as the file made it.
    owner.madeIfAbsent.push_back({"oShowClock", {"displaysGroup", "Not made", "", "configureSheet_update"}});
    std::string error;
    auto file = InterfaceFile::load("Korvel3DSS", owner, &error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(showClock->label(), "Show the _time") << "the file's control, not a made one";
    for (const Made& m : made) {
        SCOPED_TRACE(m.id);
        GtkWidget* widget = Widget(*file, m.id);
        ASSERT_TRUE(widget);
        EXPECT_TRUE(gtk_widget_is_ancestor(widget, Widget(*file, m.group)));
        EXPECT_TRUE(gtk_widget_get_visible(widget));
        gchar* tip = gtk_widget_get_tooltip_text(widget);
        EXPECT_STREQ(tip, "Tip");
        g_free(tip);
        const Control* control = std::visit(
            [](auto member) -> const Control* {
                if constexpr (std::is_convertible_v<decltype(*member), const Control*>)
                    return *member;
                else
                    return nullptr;
            },
            m.member);
        ASSERT_TRUE(control);
        EXPECT_EQ(control->label(), std::string("New ") + m.id);
        const int before = fired["configureSheet_update"];
        m.change();
        EXPECT_EQ(fired["configureSheet_update"], before + 1);
    }
    // The grid's new rows lie below the file's: the slider's label and slider share the foot row.
    int labelRow = -1, sliderRow = -1;
    gtk_container_child_get(GTK_CONTAINER(Widget(*file, "clockGroup")), slider->widget(), "top-attach", &sliderRow,
                            nullptr);
    GList* labels = gtk_widget_list_mnemonic_labels(slider->widget());
    ASSERT_TRUE(labels);
    gtk_container_child_get(GTK_CONTAINER(Widget(*file, "clockGroup")), GTK_WIDGET(labels->data), "top-attach",
                            &labelRow, nullptr);
    g_list_free(labels);
    EXPECT_EQ(labelRow, sliderRow);
    int clockSizeRow = -1;
    gtk_container_child_get(GTK_CONTAINER(Widget(*file, "clockGroup")), Widget(*file, "oClockSize"), "top-attach",
                            &clockSizeRow, nullptr);
    EXPECT_GT(sliderRow, clockSizeRow);
}

TEST_F(SheetControlsTest, AFailedLoadLeavesEveryMemberNone) {
    struct Case {
        const char* what;
        std::function<void(InterfaceFile::Owner&)> spoil;
        const char* name;
        const char* message;
    };
    CheckBox* wrongKind = nullptr;
    const Case cases[] = {
        {"missing file", [](InterfaceFile::Owner&) {}, "NoSuchSheet", "not installed"},
        {"absent object",
         [&](InterfaceFile::Owner& o) {
             o.members.push_back({"oNoSuchControl", &wrongKind});
         },
         "Korvel3DSS", "oNoSuchControl"},
        {"object of another kind",
         [&](InterfaceFile::Owner& o) {
             o.members.push_back({"oGlyphSize", &wrongKind});
         },
         "Korvel3DSS", "oGlyphSize"},
        {"handler without an action", [](InterfaceFile::Owner& o) { o.actions.pop_back(); }, "Korvel3DSS",
         "configureSheet_defaults"},
        {"a control to make in no group",
         [&](InterfaceFile::Owner& o) {
             o.members.push_back({"oNoSuchControl", &wrongKind});
             o.madeIfAbsent.push_back({"oNoSuchControl", {"noSuchGroup", "Words", "", "configureSheet_update"}});
         },
         "Korvel3DSS", "noSuchGroup"},
        {"a made control whose action is not the owner's",
         [&](InterfaceFile::Owner& o) {
             o.members.push_back({"oNoSuchControl", &wrongKind});
             o.madeIfAbsent.push_back({"oNoSuchControl", {"clockGroup", "Words", "", "noSuchAction"}});
         },
         "Korvel3DSS", "noSuchAction"},
    };
    for (const Case& c : cases) {
        InterfaceFile::Owner owner = SheetOwner();
        c.spoil(owner);
        std::string error;
        EXPECT_FALSE(InterfaceFile::load(c.name, owner, &error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(!window && !mode && !glyphSize && !showClock && !background && !preview && !wrongKind) << c.what;
    }
}

}  // namespace
