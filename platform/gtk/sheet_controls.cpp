/*
 * Wraps the settings sheet's GTK widgets in small control classes and loads the sheet from a
 * GtkBuilder interface file. Each control reads and writes its widget's state through GTK calls.
 * SheetWindow hides its window instead of destroying it and hands closing to the owner's handlers.
 * InterfaceFile::load finds and builds the .ui file, checks that every member the owner asks for
 * exists with the right widget type (making listed absent ones), binds the owner's named actions
 * to fixed per-index trampolines, connects the file's handlers, and only then fills the owner's
 * member pointers. The InterfaceFile owns the wrappers and the builder, and destroys the top-level
 * windows when it goes.
 */
#include "platform/gtk/sheet_controls.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <type_traits>
#include <utility>

#include "base/data_files.h"
#include "platform/gtk/made_control.h"

// ---- controls ----

void Control::setEnabled(bool enabled) { gtk_widget_set_sensitive(widget_, enabled); }

bool Control::isEnabled() const { return gtk_widget_get_sensitive(widget_); }

// Only state 1 checks the box; 0 and every other value uncheck it.
void CheckBox::setState(int state) { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget()), state == 1); }

int CheckBox::state() const { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget())) ? 1 : 0; }

namespace {

// The letter after the first lone underscore, or 0.
char MnemonicOf(const std::string& text) {
    // A doubled underscore is a literal one and is skipped whole. In "Show __all _fps" the result
    // is 'f'. A lone underscore at the very end gives 0.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '_') continue;
        if (text[i + 1] != '_') return text[i + 1];
        ++i;
    }
    return 0;
}

// The words with an underscore before the first letter that matches, either case.
std::string WithMnemonic(const std::string& text, char letter) {
    std::string out;
    // With no letter to place, only underscores are doubled.
    bool placed = letter == 0;
    for (char c : text) {
        // Each underscore is doubled so GTK shows it literally, and the first matching letter gets
        // a marker. For "a_b" with 'b' the result is "a___b": a literal underscore, then b as
        // mnemonic. If no letter matches, the words get no mnemonic.
        if (c == '_') out += '_';  // a literal underscore
        if (!placed && g_ascii_tolower(c) == g_ascii_tolower(letter)) {
            out += '_';
            placed = true;
        }
        out += c;
    }
    return out;
}

}  // namespace

void Control::setLabel(const std::string& text) {
    // Toggle buttons (the check boxes) carry their words themselves. The new words keep the old
    // mnemonic letter when they contain it.
    if (GTK_IS_TOGGLE_BUTTON(widget_)) {
        const gchar* old = gtk_button_get_label(GTK_BUTTON(widget_));
        gtk_button_set_use_underline(GTK_BUTTON(widget_), TRUE);
        gtk_button_set_label(GTK_BUTTON(widget_), WithMnemonic(text, MnemonicOf(old ? old : "")).c_str());
        return;
    }
    // Other controls are named by labels whose mnemonic widget they are, and every such label is
    // rewritten. Only the list is freed, not the labels.
    GList* labels = gtk_widget_list_mnemonic_labels(widget_);
    for (GList* l = labels; l; l = l->next) {
        GtkLabel* label = GTK_LABEL(l->data);
        // gtk_label_get_label returns the text with its underscores, so the old mnemonic letter
        // can be found.
        gtk_label_set_text_with_mnemonic(label, WithMnemonic(text, MnemonicOf(gtk_label_get_label(label))).c_str());
    }
    g_list_free(labels);
}

std::string Control::label() const {
    if (GTK_IS_TOGGLE_BUTTON(widget_)) {
        const gchar* text = gtk_button_get_label(GTK_BUTTON(widget_));
        // For a toggle button this is the text as set, underscores included.
        return text ? text : "";
    }
    GList* labels = gtk_widget_list_mnemonic_labels(widget_);
    // For other controls this is the first mnemonic label's text with the underscores gone, or ""
    // when no label names the control.
    std::string text = labels ? gtk_label_get_text(GTK_LABEL(labels->data)) : "";
    g_list_free(labels);
    return text;
}

void IntegerField::setValue(int value) { gtk_range_set_value(GTK_RANGE(widget()), value); }

// The range holds doubles, so the value is rounded to the nearest integer.
int IntegerField::value() const { return static_cast<int>(std::lround(gtk_range_get_value(GTK_RANGE(widget())))); }

void IntegerField::setRange(int min, int max) {
    GtkRange* range = GTK_RANGE(widget());
    gtk_range_set_range(range, min, max);
    // Step and page are a hundredth and a tenth of the span, each at least 1. A range of 0..1000
    // gives 10 and 100; a range of 0..20 gives 1 and 2.
    const double span = max - min;
    gtk_range_set_increments(range, std::max(1.0, std::round(span / 100)), std::max(1.0, std::round(span / 10)));
}

int IntegerField::minValue() const {
    return static_cast<int>(gtk_adjustment_get_lower(gtk_range_get_adjustment(GTK_RANGE(widget()))));
}

int IntegerField::maxValue() const {
    return static_cast<int>(gtk_adjustment_get_upper(gtk_range_get_adjustment(GTK_RANGE(widget()))));
}

void IntegerField::setEnds(const std::string& left, const std::string& right, bool inverted) {
    GtkRange* range = GTK_RANGE(widget());
    // Inverted puts the maximum at the left end, so the left words mark maxValue().
    gtk_range_set_inverted(range, inverted);
    if (!GTK_IS_SCALE(range)) return;
    GtkScale* scale = GTK_SCALE(range);
    // Old marks are cleared so that repeated calls do not pile them up.
    gtk_scale_clear_marks(scale);
    gtk_scale_add_mark(scale, inverted ? maxValue() : minValue(), GTK_POS_BOTTOM, left.c_str());
    gtk_scale_add_mark(scale, inverted ? minValue() : maxValue(), GTK_POS_BOTTOM, right.c_str());
}

void IntegerField::showValue(std::string zeroText, std::string format) {
    zeroText_ = std::move(zeroText);
    format_ = std::move(format);
    // The texts are stored even for a non-scale, so valueText still works there.
    if (!GTK_IS_SCALE(widget())) return;
    gtk_scale_set_draw_value(GTK_SCALE(widget()), TRUE);
    // The field itself is the signal's data, so it must stay alive while the widget can emit. Each
    // call adds one more format-value handler.
    g_signal_connect(
        widget(), "format-value", G_CALLBACK(+[](GtkScale*, gdouble value, gpointer field) {
            // The + turns the captureless lambda into a plain function pointer, as G_CALLBACK
            // needs. GTK frees the g_strdup copy.
            return g_strdup(static_cast<IntegerField*>(field)->valueText(static_cast<int>(std::lround(value))).c_str());
        }),
        this);
}

std::string IntegerField::valueText(int value) const {
    // With zeroText "Off", 0 shows "Off". Otherwise format_ gets the value, so "%d fps" gives "30
    // fps". The text is cut at 63 bytes, and format_ must take exactly one int.
    if (value == 0 && !zeroText_.empty()) return zeroText_;
    char text[64];
    std::snprintf(text, sizeof text, format_.c_str(), value);
    return text;
}

int ChoiceBox::itemCount() const {
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(widget()));
    // A combo box with no model counts as empty.
    return model ? gtk_tree_model_iter_n_children(model, nullptr) : 0;
}

void ChoiceBox::select(int index) {
    // Any index outside the items, −1 included, clears the selection.
    gtk_combo_box_set_active(GTK_COMBO_BOX(widget()), index >= 0 && index < itemCount() ? index : -1);
}

int ChoiceBox::selectedIndex() const { return gtk_combo_box_get_active(GTK_COMBO_BOX(widget())); }

void ChoiceBox::setItems(const std::vector<std::string>& items) {
    GtkComboBoxText* box = GTK_COMBO_BOX_TEXT(widget());
    // The selection is kept by position, not by text. With item 3 selected and a new list of 2
    // items, nothing stays selected.
    const int selected = selectedIndex();
    gtk_combo_box_text_remove_all(box);
    for (const std::string& item : items) gtk_combo_box_text_append_text(box, item.c_str());
    select(selected);
}

std::string ChoiceBox::itemText(int index) const {
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(widget()));
    GtkTreeIter iter;
    // An index past the end, or a missing model, gives "".
    if (!model || !gtk_tree_model_iter_nth_child(model, &iter, nullptr, index)) return "";
    gchar* text = nullptr;
    // gtk_tree_model_get hands back a copy of the string, which is freed below.
    gtk_tree_model_get(model, &iter, gtk_combo_box_get_entry_text_column(GTK_COMBO_BOX(widget())), &text, -1);
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

void ColourButton::setColor(const SheetColour& color) {
    const GdkRGBA rgba{color.red, color.green, color.blue, color.alpha};
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(widget()), &rgba);
}

SheetColour ColourButton::color() const {
    GdkRGBA rgba{};
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(widget()), &rgba);
    return SheetColour{rgba.red, rgba.green, rgba.blue, rgba.alpha};
}

void TextEntry::setText(const std::string& text) { gtk_entry_set_text(GTK_ENTRY(widget()), text.c_str()); }

std::string TextEntry::text() const { return gtk_entry_get_text(GTK_ENTRY(widget())); }

void TextEntry::setMostBytes(size_t bytes, std::string refusal) {
    // The signals are connected only while no limit has been set yet. Later calls change only the
    // limit and the message.
    const bool connected = mostBytes_ != 0;
    mostBytes_ = bytes;
    refusal_ = std::move(refusal);
    if (connected) return;
    g_signal_connect(widget(), "insert-text",
                     G_CALLBACK(+[](GtkEditable*, gchar* added, gint addedBytes, gint*, gpointer entry) {
                         static_cast<TextEntry*>(entry)->refuseLongerThanMost(added, addedBytes);
                     }),
                     this);
    // A change taken (an edit, a deletion, the sheet filling it) ends the refusal shown.
    g_signal_connect(widget(), "changed", G_CALLBACK(+[](GtkEditable* editable, gpointer) {
                         gtk_entry_set_icon_from_icon_name(GTK_ENTRY(editable), GTK_ENTRY_ICON_SECONDARY, nullptr);
                     }),
                     nullptr);
}

void TextEntry::refuseLongerThanMost(const char* added, int addedBytes) {
    // A negative byte count means the added text ends with a NUL.
    const size_t adding = addedBytes < 0 ? std::strlen(added) : static_cast<size_t>(addedBytes);
    // The limit counts bytes, not characters. With a limit of 4 and text "abc", typing "é" (2
    // bytes) makes 5 and is refused. A long paste is refused whole, not cut.
    if (std::strlen(gtk_entry_get_text(GTK_ENTRY(widget()))) + adding <= mostBytes_) return;
    g_signal_stop_emission_by_name(widget(), "insert-text");
    gtk_widget_error_bell(widget());
    GtkEntry* entry = GTK_ENTRY(widget());
    // The warning icon stays until the next change clears it.
    gtk_entry_set_icon_from_icon_name(entry, GTK_ENTRY_ICON_SECONDARY, "dialog-warning");
    gtk_entry_set_icon_tooltip_text(entry, GTK_ENTRY_ICON_SECONDARY, refusal_.c_str());
}

std::string TextEntry::refusalShown() const {
    GtkEntry* entry = GTK_ENTRY(widget());
    // With no icon shown, this returns "" even if a tooltip text remains.
    if (gtk_entry_get_icon_storage_type(entry, GTK_ENTRY_ICON_SECONDARY) == GTK_IMAGE_EMPTY) return "";
    gchar* tip = gtk_entry_get_icon_tooltip_text(entry, GTK_ENTRY_ICON_SECONDARY);
    std::string shown = tip ? tip : "";
    g_free(tip);
    return shown;
}

FontButton::FontButton(_GtkWidget* widget) : Control(widget) {
    // The chooser offers families only, and the button neither uses nor shows a size.
    gtk_font_chooser_set_level(GTK_FONT_CHOOSER(widget), GTK_FONT_CHOOSER_LEVEL_FAMILY);
    gtk_font_button_set_use_size(GTK_FONT_BUTTON(widget), FALSE);
    gtk_font_button_set_show_size(GTK_FONT_BUTTON(widget), FALSE);
}

void FontButton::setFamily(const std::string& family) {
    // Set as a family, not parsed as a font's name: a trailing word such as "Bold" or "12"
    // stays part of it.
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, family.c_str());
    gtk_font_chooser_set_font_desc(GTK_FONT_CHOOSER(widget()), font);
    pango_font_description_free(font);
}

std::string FontButton::family() const {
    // gtk_font_chooser_get_font_desc returns a new description that the caller must free; it is
    // null when nothing is chosen.
    PangoFontDescription* font = gtk_font_chooser_get_font_desc(GTK_FONT_CHOOSER(widget()));
    const char* family = font ? pango_font_description_get_family(font) : nullptr;
    std::string text = family ? family : "";
    if (font) pango_font_description_free(font);
    return text;
}

namespace {

// GTK paints nothing over the pane: the saver's frames are all it shows.
gboolean KeepFrame(GtkWidget*, cairo_t*, gpointer) { return TRUE; }

}  // namespace

PreviewPane::PreviewPane(_GtkWidget* widget) : Control(widget) {
    // A draw handler returning TRUE stops further handlers, so GTK's own painting never covers the
    // frames.
    gtk_widget_set_app_paintable(widget, TRUE);
    g_signal_connect(widget, "draw", G_CALLBACK(KeepFrame), nullptr);
}

bool PreviewPane::useVisual(unsigned long visualId) {
#ifdef GDK_WINDOWING_X11
    GdkScreen* screen = gtk_widget_get_screen(widget());
    // GTK applies a visual only to windows created after it is set, so this must come before the
    // pane is realized. Off X11 there is no visual to look up.
    if (!GDK_IS_X11_SCREEN(screen)) return false;
    GdkVisual* visual = gdk_x11_screen_lookup_visual(GDK_X11_SCREEN(screen), visualId);
    if (!visual) return false;
    gtk_widget_set_visual(widget(), visual);
    return true;
#else
    (void)visualId;
    return false;
#endif
}

unsigned long PreviewPane::nativeWindow() {
#ifdef GDK_WINDOWING_X11
    GtkWidget* pane = widget();
    // Off X11 the pane has no XID to give, and 0 is returned.
    if (!GDK_IS_X11_DISPLAY(gtk_widget_get_display(pane))) return 0;
    // The toplevel first: a child is realized only inside a realized window.
    gtk_widget_realize(gtk_widget_get_toplevel(pane));
    gtk_widget_realize(pane);
    GdkWindow* window = gtk_widget_get_window(pane);
    // The pane must own a GdkWindow and that window must be native, or it has no XID.
    if (!window || !gtk_widget_get_has_window(pane) || !gdk_window_ensure_native(window)) return 0;
    // The window system reaches it on a connection of its own: the server must have made it by then.
    gdk_display_sync(gtk_widget_get_display(pane));
    return GDK_WINDOW_XID(window);
#else
    return 0;
#endif
}

int PreviewPane::scaleFactor() const { return gtk_widget_get_scale_factor(widget()); }

void PreviewPane::setMinimumSize(int width, int height) { gtk_widget_set_size_request(widget(), width, height); }

// ---- the window ----

namespace {

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<SheetWindow*>(data)->close();
    return TRUE;  // the window is kept for the next opening
}

}  // namespace

SheetWindow::SheetWindow(_GtkWidget* window) : window_(window) {
    // The handler id is kept so that the destructor can disconnect exactly this handler.
    deleteHandler_ = g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
}

// The interface file that made the window destroys it.
SheetWindow::~SheetWindow() { g_signal_handler_disconnect(window_, deleteHandler_); }

namespace {

// A window manager's frame and panels take some of the work area: a margin keeps the
// window's own edges (and its buttons) on the screen.
constexpr double kShareOfWorkArea = 0.9;

void FitToWorkArea(GtkWindow* window) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    // Without a primary monitor the first one is used; with no monitor the size is left alone.
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return;
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    GtkRequisition least{};
    gtk_widget_get_preferred_size(GTK_WIDGET(window), &least, nullptr);
    int width = 0, height = 0;
    gtk_window_get_default_size(window, &width, &height);
    // A window with no default size in its file is left as GTK sizes it.
    if (width <= 0 || height <= 0) return;
    // Each side is the default capped at 90% of the work area, but never below the preferred size.
    // A default of 1200 on a 1280-wide work area gives 1152, unless the preferred width is above
    // that.
    width = std::max(least.width, std::min(width, static_cast<int>(area.width * kShareOfWorkArea)));
    height = std::max(least.height, std::min(height, static_cast<int>(area.height * kShareOfWorkArea)));
    gtk_window_set_default_size(window, width, height);
}

}  // namespace

void SheetWindow::present() {
    // Fitting happens only on the first present, so sizes the user chooses later are not
    // overridden.
    if (!fitted_) {
        FitToWorkArea(GTK_WINDOW(window_));
        fitted_ = true;
    }
    gtk_window_present(GTK_WINDOW(window_));
}

bool SheetWindow::isVisible() const { return gtk_widget_get_visible(window_); }

void SheetWindow::end(Response response) {
    // Hiding comes first, so the end handler sees a hidden window and may present it again.
    gtk_widget_hide(window_);
    if (endHandler_) endHandler_(response);
}

void SheetWindow::close() {
    // A close action decides everything on close; without one the window is only hidden and the
    // end handler is not called.
    if (closeAction_)
        closeAction_();
    else
        gtk_widget_hide(window_);
}

// ---- the interface file ----

namespace {

template <int I>
void FireAction(GtkWidget* sender, gpointer data) {
    static_cast<InterfaceFile*>(data)->fire(I, sender);
}

template <int... I>
std::array<GCallback, sizeof...(I)> Trampolines(std::integer_sequence<int, I...>) {
    // Entry i of the array is FireAction<i>.
    return {G_CALLBACK(FireAction<I>)...};
}

// The kind of control a member holds, for one the file lacks; none for a window or a pane.
std::optional<MadeKind> KindOf(const InterfaceFile::Member& member) {
    // Each member is a pointer to the owner's pointer, so both pointer levels are stripped to
    // reach the wrapped type.
    return std::visit(
        [](auto pointer) -> std::optional<MadeKind> {
            using Held = std::remove_pointer_t<std::remove_pointer_t<decltype(pointer)>>;
            if constexpr (std::is_same_v<Held, CheckBox>)
                return MadeKind::Check;
            else if constexpr (std::is_same_v<Held, IntegerField>)
                return MadeKind::Slider;
            else if constexpr (std::is_same_v<Held, ChoiceBox>)
                return MadeKind::Choice;
            else if constexpr (std::is_same_v<Held, ColourButton>)
                return MadeKind::Colour;
            else if constexpr (std::is_same_v<Held, TextEntry>)
                return MadeKind::Text;
            else if constexpr (std::is_same_v<Held, FontButton>)
                return MadeKind::Font;
            else
                return std::nullopt;
        },
        member);
}

struct Connecting {
    InterfaceFile* file;
    std::string missing;  // the first handler that names no action
};

void ConnectByName(GtkBuilder* builder, GObject* object, const gchar* signal, const gchar* handler, GObject*,
                   GConnectFlags flags, gpointer data) {
    auto* connecting = static_cast<Connecting*>(data);
    GCallback callback = gtk_builder_lookup_callback_symbol(builder, handler);
    // Only the first unknown handler name is kept. Its signal is left unconnected, and load then
    // fails.
    if (!callback) {
        if (connecting->missing.empty()) connecting->missing = handler;
        return;
    }
    // Every file handler gets the InterfaceFile as its data, and the file's connect flags are
    // passed on.
    g_signal_connect_data(object, signal, callback, connecting->file, nullptr, flags);
}

void Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
}

// Top-level windows stay alive until destroyed, beyond their builder.
void DestroyWindows(GtkBuilder* builder) {
    // The list must be freed, but the objects in it belong to the builder.
    GSList* objects = gtk_builder_get_objects(builder);
    for (GSList* i = objects; i; i = i->next)
        if (GTK_IS_WINDOW(i->data) && !gtk_widget_get_parent(GTK_WIDGET(i->data)))
            gtk_widget_destroy(GTK_WIDGET(i->data));
    g_slist_free(objects);
}

}  // namespace

InterfaceFile::~InterfaceFile() {
    // The wrappers go first, so SheetWindow's destructor disconnects delete-event while its window
    // still exists.
    controls_.clear();
    windows_.clear();
    if (builder_) {
        DestroyWindows(builder_);
        g_object_unref(builder_);
    }
}

void InterfaceFile::fire(int index, void* sender) {
    // An index out of range, or an empty action, does nothing.
    if (index >= 0 && index < static_cast<int>(actions_.size()) && actions_[index]) actions_[index](sender);
}

void* InterfaceFile::object(const std::string& id) const {
    return builder_ ? gtk_builder_get_object(builder_, id.c_str()) : nullptr;
}

std::unique_ptr<InterfaceFile> InterfaceFile::load(const std::string& name, const Owner& owner, std::string* error) {
    // gtk_init_check returns false when no display can be opened.
    if (!gtk_init_check(nullptr, nullptr)) {
        Fail(error, "no display for the interface file " + name);
        return nullptr;
    }
    // Only kMaxActions trampolines exist, so more actions than that cannot be bound.
    if (owner.actions.size() > static_cast<size_t>(kMaxActions)) {
        Fail(error, "too many actions for the interface file " + name);
        return nullptr;
    }
    const std::string path = DataFilePath(name + ".ui");
    if (path.empty()) {
        Fail(error, "the interface file " + name + ".ui is not installed");
        return nullptr;
    }

    std::unique_ptr<InterfaceFile> file(new InterfaceFile);
    file->path_ = path;
    file->builder_ = gtk_builder_new();
    GError* gerror = nullptr;
    // builder_ already belongs to file, so returning here releases it through the destructor.
    if (!gtk_builder_add_from_file(file->builder_, path.c_str(), &gerror)) {
        Fail(error, path + ": " + (gerror ? gerror->message : "cannot be read"));
        g_clear_error(&gerror);
        return nullptr;
    }

    // Every member must be in the file with the right kind before any member is set.
    struct Found {
        const std::pair<std::string, Member>* member;
        GObject* object;
    };
    std::vector<Found> found;
    struct Made {
        GObject* object;
        MadeKind kind;
        std::string action;
    };
    std::vector<Made> made;
    for (const auto& member : owner.members) {
        GObject* object = gtk_builder_get_object(file->builder_, member.first.c_str());
        const auto how = std::find_if(owner.madeIfAbsent.begin(), owner.madeIfAbsent.end(),
                                      [&](const auto& entry) { return entry.first == member.first; });
        // A control is made only when the file lacks the id and madeIfAbsent lists it. An absent
        // member that is not listed fails the kind check below.
        if (!object && how != owner.madeIfAbsent.end()) {
            const std::optional<MadeKind> kind = KindOf(member.second);
            std::string why;
            // A window or a preview pane has no MadeKind, so it cannot be made.
            GtkWidget* control = kind ? MakeControl(file->builder_, *kind, member.first, how->second.group,
                                                    how->second.label, how->second.tooltip, &why)
                                      : nullptr;
            if (!control) {
                Fail(error, path + ": " + (kind ? why : "no control can be made for \"" + member.first + "\""));
                return nullptr;
            }
            object = G_OBJECT(control);
            // Made controls are remembered so that their change signal can be connected once the
            // actions are bound.
            made.push_back({object, *kind, how->second.action});
        }
        // The widget's GTK type must match the wrapper the member points to, and the last branch
        // takes colour buttons.
        const bool fits = object && std::visit(
                                        [object](auto member) {
                                            using Member =
                                                std::remove_pointer_t<std::remove_pointer_t<decltype(member)>>;
                                            if constexpr (std::is_same_v<Member, SheetWindow>)
                                                return GTK_IS_WINDOW(object) != 0;
                                            else if constexpr (std::is_same_v<Member, CheckBox>)
                                                return GTK_IS_TOGGLE_BUTTON(object) != 0;
                                            else if constexpr (std::is_same_v<Member, IntegerField>)
                                                return GTK_IS_SCALE(object) != 0;
                                            else if constexpr (std::is_same_v<Member, ChoiceBox>)
                                                return GTK_IS_COMBO_BOX_TEXT(object) != 0;
                                            else if constexpr (std::is_same_v<Member, PreviewPane>)
                                                return GTK_IS_DRAWING_AREA(object) != 0;
                                            else if constexpr (std::is_same_v<Member, TextEntry>)
                                                return GTK_IS_ENTRY(object) != 0;
                                            else if constexpr (std::is_same_v<Member, FontButton>)
                                                return GTK_IS_FONT_BUTTON(object) != 0;
                                            else
                                                return GTK_IS_COLOR_CHOOSER(object) && GTK_IS_WIDGET(object);
                                        },
                                        member.second);
        if (!fits) {
            Fail(error, path + ": no object \"" + member.first + "\" of the kind its member holds");
            return nullptr;
        }
        // The member's address in owner.members is kept and used only within this call.
        found.push_back({&member, object});
    }

    // Built once for the process; slot i calls fire(i).
    static const auto trampolines = Trampolines(std::make_integer_sequence<int, kMaxActions>());
    for (size_t i = 0; i < owner.actions.size(); ++i) {
        // Registering the name lets the file's handler of that name resolve to trampoline i, and
        // actions_[i] lines up with it.
        gtk_builder_add_callback_symbol(file->builder_, owner.actions[i].first.c_str(), trampolines[i]);
        file->actions_.push_back(owner.actions[i].second);
    }
    for (const Made& control : made) {
        const auto action = std::find_if(owner.actions.begin(), owner.actions.end(),
                                         [&](const auto& named) { return named.first == control.action; });
        // A made control's action must be one of the owner's named actions.
        if (action == owner.actions.end()) {
            Fail(error, path + ": the handler \"" + control.action + "\" names no action");
            return nullptr;
        }
        // The action's position in owner.actions picks its trampoline.
        g_signal_connect(control.object, ChangedSignal(control.kind), trampolines[action - owner.actions.begin()],
                         file.get());
    }
    Connecting connecting{file.get(), {}};
    // This must follow the callback symbols above, or every handler in the file would be reported
    // missing.
    gtk_builder_connect_signals_full(file->builder_, ConnectByName, &connecting);
    if (!connecting.missing.empty()) {
        Fail(error, path + ": the handler \"" + connecting.missing + "\" names no action");
        return nullptr;
    }

    // Pointers are filled only after every check has passed, so a failed load leaves the owner's
    // members as they were.
    for (const Found& f : found) {
        GtkWidget* widget = GTK_WIDGET(f.object);
        std::visit(
            [&](auto member) {
                using Member = std::remove_pointer_t<std::remove_pointer_t<decltype(member)>>;
                if constexpr (std::is_same_v<Member, SheetWindow>) {
                    file->windows_.push_back(std::make_unique<SheetWindow>(widget));
                    *member = file->windows_.back().get();
                } else {
                    // Wrappers whose constructors set up their widget, such as FontButton and
                    // PreviewPane, do so here.
                    auto control = std::make_unique<Member>(widget);
                    *member = control.get();
                    file->controls_.push_back(std::move(control));
                }
            },
            f.member->second);
    }
    return file;
}
