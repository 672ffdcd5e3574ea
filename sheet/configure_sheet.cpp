/*
 * Binds each preference-table row that names a control to a control of the loaded interface file,
 * fills those controls from a saver view's settings, and reads them back. configureSheetWindow
 * loads the file once: it gives each row a typed slot by its value's kind, lets the load fill the
 * slots by id, then turns the slots into bindings and labels them. Each call also refills the
 * controls from the view and keeps the record as openedWith_. A control's change reaches
 * configureSheet_update, which recomputes enabling and then passes live rows to the view. Cancel
 * puts openedWith_ back, and Save takes every row and writes it.
 */
#include "sheet/configure_sheet.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/alert.h"
#include "base/log.h"
#include "front/default_settings.h"
#include "front/preference_table.h"
#include "front/preferences.h"
#include "platform/gtk/sheet_controls.h"

namespace {

int State(bool on) { return on ? 1 : 0; }
// Only state 1 counts as ticked; any other state reads as off.
bool On(const CheckBox* box) { return box->state() == 1; }

// The well always shows an opaque colour; the record's alpha is not shown and is not taken back.
SheetColour DeviceColour(const colour4d& colour) { return SheetColour{colour.r, colour.g, colour.b, 1.0}; }

// Red, green and blue from the well; the record's alpha is left as it is.
colour4d TakeColour(const ColourButton* well, colour4d colour) {
    const SheetColour chosen = well->color();
    colour.r = static_cast<float>(chosen.red);
    colour.g = static_cast<float>(chosen.green);
    colour.b = static_cast<float>(chosen.blue);
    return colour;
}

// An integer field's value, unsigned ones as they are.
long long WholeValue(const PreferenceEntry& entry, bool flag, const SETTINGS& settings) {
    // bool counts as integral, so a flag gives 0 or 1; colour and text fields give 0. For example,
    // MODE 3 gives 3.
    return VisitField(entry, flag, settings, [](const auto& field) -> long long {
        if constexpr (std::is_integral_v<std::decay_t<decltype(field)>>)
            return static_cast<long long>(field);
        else
            return 0;
    });
}

// A choice's place among the row's choices; an unknown name shows as the default, the first.
int ChoiceIndex(const PreferenceEntry& entry, const std::string& name) {
    // The first choice with this name wins.
    for (size_t i = 0; i < entry.choices.size(); ++i)
        if (name == entry.choices[i].name) return static_cast<int>(i);
    return 0;
}

// The option's help as a sentence, for a control the interface file does not describe.
std::string Tooltip(const PreferenceEntry& entry) {
    // A null help text is treated as empty, and an empty text gives no tooltip.
    std::string text = entry.option.help ? entry.option.help : "";
    if (text.empty()) return text;
    // The cast through unsigned char keeps std::toupper defined for bytes above 127. For example,
    // "fall speed" becomes "Fall speed.".
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text + ".";
}

}  // namespace

// Bindings are searched in order, matching either a row's control id or its empty-text toggle's
// id; before the load, bindings_ is empty and the result is null.
Control* ConfigureSheet::findControl(const std::string& id) const {
    for (const Binding& binding : bindings_) {
        if (binding.entry->control.id == id) return binding.control;
        // A binding has a toggle only when its row names one, so a row without a toggle name is
        // never compared here.
        if (binding.emptyToggle && binding.entry->control.emptyToggle == id) return binding.emptyToggle;
    }
    return nullptr;
}

// The controls as one set of values: what fill and the defaults action both put in.
void ConfigureSheet::fillControls(bool mainMonitorOnly, const SETTINGS& settings) {
    for (const Binding& binding : bindings_) {
        const PreferenceEntry& entry = *binding.entry;
        const PreferenceValue value = ValueOf(entry, mainMonitorOnly, settings);
        if (auto* box = dynamic_cast<CheckBox*>(binding.control)) {
            box->setState(State(std::get<bool>(value)));
        } else if (auto* slider = dynamic_cast<IntegerField*>(binding.control)) {
            const long long whole = WholeValue(entry, mainMonitorOnly, settings);
            // The slider shows the stored value clamped to the table's offered range. For example,
            // a stored 900 with a maximum of 500 shows 500; the record changes only if the
            // controls are taken.
            slider->setValue(static_cast<int>(std::clamp<long long>(whole, entry.offered->min, entry.offered->max)));
        } else if (auto* choice = dynamic_cast<ChoiceBox*>(binding.control)) {
            // An integer past the last choice means what the last one does (every mode from 2 up: random).
            const int last = static_cast<int>(entry.choices.size()) - 1;
            // A Whole row gets a pop-up only when it has choices, so last is at least 0. For
            // example, MODE 5 with three choices selects index 2.
            choice->select(
                entry.kind() == PreferenceKind::Whole
                    ? static_cast<int>(std::clamp<long long>(WholeValue(entry, mainMonitorOnly, settings), 0, last))
                    : ChoiceIndex(entry, std::get<std::string>(value)));
        } else if (auto* well = dynamic_cast<ColourButton*>(binding.control)) {
            well->setColor(DeviceColour(std::get<colour4d>(value)));
        } else if (auto* font = dynamic_cast<FontButton*>(binding.control)) {
            const std::string& family = std::get<std::string>(value);
            // The toggle is ticked exactly when the stored family is empty.
            if (binding.emptyToggle) binding.emptyToggle->setState(State(family.empty()));
            // The button keeps the last family chosen while the empty text is ticked.
            if (!family.empty()) font->setFamily(family);
        } else if (auto* text = dynamic_cast<TextEntry*>(binding.control)) {
            text->setText(std::get<std::string>(value));
        }
    }
}

void ConfigureSheet::takeControls(bool& mainMonitorOnly, SETTINGS& settings, bool liveOnly) const {
    // fields refers to the caller's flag and record, so each SetValue writes into them; rows that
    // are skipped keep the values they came in with.
    const PreferenceFields fields{mainMonitorOnly, settings};
    for (const Binding& binding : bindings_) {
        const PreferenceEntry& entry = *binding.entry;
        // With liveOnly, rows the preview does not follow live are left as they were in the
        // record.
        if (liveOnly && !entry.control.live) continue;
        if (auto* box = dynamic_cast<CheckBox*>(binding.control)) {
            SetValue(entry, fields, On(box));
        } else if (auto* slider = dynamic_cast<IntegerField*>(binding.control)) {
            SetValue(entry, fields, static_cast<int32_t>(slider->value()));
        } else if (auto* choice = dynamic_cast<ChoiceBox*>(binding.control)) {
            // A pop-up with no item selected keeps the value it had.
            const int index = choice->selectedIndex();
            if (index < 0 || index >= static_cast<int>(entry.choices.size())) continue;
            // A Whole pop-up stores its index. For example, picking the third item stores 2.
            if (entry.kind() == PreferenceKind::Whole)
                SetValue(entry, fields, static_cast<int32_t>(index));
            else
                SetValue(entry, fields, std::string(entry.choices[index].name));
        } else if (auto* well = dynamic_cast<ColourButton*>(binding.control)) {
            // The current colour is read first so that TakeColour replaces only red, green and
            // blue and keeps its alpha.
            SetValue(entry, fields, TakeColour(well, std::get<colour4d>(ValueOf(entry, mainMonitorOnly, settings))));
        } else if (auto* font = dynamic_cast<FontButton*>(binding.control)) {
            // A ticked empty-text toggle stores an empty family, whatever the button still shows.
            SetValue(entry, fields, binding.emptyToggle && On(binding.emptyToggle) ? std::string() : font->family());
        } else if (auto* text = dynamic_cast<TextEntry*>(binding.control)) {
            SetValue(entry, fields, text->text());
        }
    }
}

void ConfigureSheet::previewLive() {
    // Filling sets controls, and their signals can arrive here; without this guard, a refill would
    // be pushed to the view halfway through.
    if (filling_) return;
    bool flag = view_.MainMonitorOnly;
    // The changes go into a copy, so they can be compared with the view's record before anything
    // changes.
    SETTINGS shown = view_.mySettings;
    takeControls(flag, shown, true);
    // When nothing differs, settingsChanged is not called for this signal.
    if (SameSettings(shown, view_.mySettings)) return;
    view_.mySettings = shown;
    view_.settingsChanged();
}

// filling_ starts true, so signals raised while the file makes the controls change nothing.
ConfigureSheet::ConfigureSheet(Korvel3DSSView& view) : view_(view) {}
ConfigureSheet::~ConfigureSheet() = default;

SheetWindow* ConfigureSheet::configureSheetWindow() {
    // The file is loaded only while configureSheet is null; after a failed load, the next call
    // tries again.
    if (!configureSheet) {
        // Every row with a control, each bound by the kind its value takes; the vector is
        // whole before the file fills the bindings' slots.
        struct Slots {
            CheckBox* check = nullptr;
            IntegerField* slider = nullptr;
            ChoiceBox* choice = nullptr;
            ColourButton* colour = nullptr;
            TextEntry* text = nullptr;
            FontButton* font = nullptr;
            CheckBox* emptyToggle = nullptr;
        };
        std::vector<const PreferenceEntry*> rows;
        for (const PreferenceEntry& entry : PreferenceTable())
            if (entry.control.id) rows.push_back(&entry);
        std::vector<Slots> slots(rows.size());

        // The actions receive the sending control, which they ignore.
        InterfaceFile::Owner owner;
        owner.members = {{"configureSheet", &configureSheet}, {"oPreview", &oPreview}};
        for (size_t i = 0; i < rows.size(); ++i) {
            const PreferenceEntry& entry = *rows[i];
            Slots& slot = slots[i];
            // A Text row with no choices and no empty toggle keeps this default slot, a plain text
            // entry.
            InterfaceFile::Member member = &slot.text;
            switch (entry.kind()) {
                case PreferenceKind::Flag: member = &slot.check; break;
                case PreferenceKind::Whole:
                    member = entry.choices.empty() ? InterfaceFile::Member(&slot.slider) : &slot.choice;
                    break;
                case PreferenceKind::Colour: member = &slot.colour; break;
                case PreferenceKind::Text:
                    // Text rows with choices become pop-ups selected by name; those with an empty
                    // toggle become font buttons.
                    if (!entry.choices.empty())
                        member = &slot.choice;
                    else if (entry.control.emptyToggle)
                        member = &slot.font;
                    break;
            }
            owner.members.push_back({entry.control.id, member});
            // A control the file lacks is made in its row's group, with the row's label and help,
            // and reports changes through configureSheet_update.
            owner.madeIfAbsent.push_back({entry.control.id,
                                          {entry.control.group, entry.label.text ? entry.label.text : "",
                                           Tooltip(entry), "configureSheet_update"}});
            if (entry.control.emptyToggle) owner.members.push_back({entry.control.emptyToggle, &slot.emptyToggle});
        }
        owner.actions = {
            {"configureSheet_save", [this](void* sender) { configureSheet_save(sender); }},
            {"configureSheet_cancel", [this](void* sender) { configureSheet_cancel(sender); }},
            {"configureSheet_update", [this](void* sender) { configureSheet_update(sender); }},
            {"configureSheet_defaults", [this](void* sender) { configureSheet_defaults(sender); }},
        };
        std::string error;
        // The load stores the controls it finds or makes through the member pointers, including
        // configureSheet and oPreview.
        interfaceFile_ = InterfaceFile::load("Korvel3DSS", owner, &error);
        if (!interfaceFile_) {
            // No sheet this time; the next request tries again.
            Log(LogLevel::Error, "the configuration sheet cannot be loaded: %s", error.c_str());
            return nullptr;
        }
        // Cleared first so that a later successful load does not add a second set of bindings.
        bindings_.clear();
        for (size_t i = 0; i < rows.size(); ++i) {
            const Slots& slot = slots[i];
            Control* control = nullptr;
            // Each row registered a single control member, so at most one of these slots is set.
            for (Control* held : std::initializer_list<Control*>{slot.check, slot.slider, slot.choice, slot.colour,
                                                                 slot.text, slot.font})
                if (held) control = held;
            bindings_.push_back({rows[i], control, slot.emptyToggle});
        }
        labelControls();
        // Closing the window is a cancel.
        configureSheet->setCloseAction([this] { configureSheet_cancel(nullptr); });
    }
    // The snapshot is taken at every call, so Cancel goes back to the record as it was when this
    // fill happened.
    openedWith_ = view_.mySettings;
    filling_ = true;
    fillControls(view_.MainMonitorOnly, view_.mySettings);
    filling_ = false;
    // Enabling is worked out from the controls just filled.
    configureSheet_updatestates();
    return configureSheet;
}

void ConfigureSheet::labelControls() {
    for (const Binding& binding : bindings_) {
        const PreferenceEntry& entry = *binding.entry;
        // A row without label text keeps the file's own label.
        if (entry.label.text) binding.control->setLabel(entry.label.text);
        if (auto* slider = dynamic_cast<IntegerField*>(binding.control)) {
            // The sliders offer the table's ranges, whatever the file says.
            slider->setRange(entry.offered->min, entry.offered->max);
            slider->setEnds(entry.label.low ? entry.label.low : "", entry.label.high ? entry.label.high : "",
                            entry.label.inverted);
            if (entry.label.valueFormat)
                slider->showValue(entry.label.low ? entry.label.low : "", entry.label.valueFormat);
        } else if (auto* choice = dynamic_cast<ChoiceBox*>(binding.control)) {
            std::vector<std::string> items;
            // The items follow the table's order, so an item's index is the index fillControls
            // selects and takeControls reads back.
            for (const PreferenceChoice& item : entry.choices) items.push_back(item.label);
            choice->setItems(items);
        } else if (auto* text = dynamic_cast<TextEntry*>(binding.control)) {
            // The store's one limit, in bytes: whatever it holds shows whole, and an edit past it
            // is refused rather than cut.
            text->setMostBytes(kMostTextBytes, "At most " + std::to_string(kMostTextBytes) +
                                                   " bytes of text fit here; what was typed or pasted would "
                                                   "go past that, so it was not taken.");
        }
    }
}

void ConfigureSheet::configureSheet_updatestates() {
    if (!configureSheet) return;
    // Enabling follows what the controls show, not the view's record, so a rule reacts to an
    // unsaved change; the copy leaves the view untouched.
    bool flag = view_.MainMonitorOnly;
    SETTINGS shown = view_.mySettings;
    takeControls(flag, shown, false);
    for (const Binding& binding : bindings_) {
        // A rule is optional; a control whose row has none keeps its current enabled state.
        if (binding.entry->control.enabled) binding.control->setEnabled(binding.entry->control.enabled(shown));
        // This runs after the row's rule, so a ticked empty toggle disables its control whatever
        // the rule returned.
        if (binding.emptyToggle) binding.control->setEnabled(!On(binding.emptyToggle));
    }
}

void ConfigureSheet::configureSheet_update(void*) {
    // Enabling is updated before the preview, and both use what the controls show.
    configureSheet_updatestates();
    previewLive();
}

// Defaults change only the controls and, through previewLive, the live rows of the view; the store
// and any other rows change only on Save.
void ConfigureSheet::configureSheet_defaults(void*) {
    if (!configureSheet) return;
    const DefaultPreferences defaults = Defaults();
    filling_ = true;
    fillControls(defaults.MainMonitorOnly, defaults.settings);
    filling_ = false;
    configureSheet_updatestates();
    previewLive();
}

void ConfigureSheet::configureSheet_cancel(void*) {
    if (!configureSheet) return;
    // The view is rebuilt only if the live preview moved away from what the sheet opened with.
    if (!SameSettings(view_.mySettings, openedWith_)) {
        view_.mySettings = openedWith_;
        view_.settingsChanged();
    }
    configureSheet->end(SheetWindow::Response::Cancel);
}

void ConfigureSheet::configureSheet_save(void*) {
    if (!configureSheet) return;

    // Every row is taken, not only live ones, straight into the view's own flag and record.
    takeControls(view_.MainMonitorOnly, view_.mySettings, false);
    // A failed save is the user's to know, not the log's: their settings would be gone next time.
    if (!WritePreferences(view_.MainMonitorOnly, view_.mySettings))
        ShowCriticalAlert(
            "The settings could not be saved",
            "They apply to this run only.\n\n" + PreferenceStore::sharedStore(kPreferencesModule).problem());
    // The view applies the taken settings even when writing them failed, so they still hold for
    // this run.
    view_.settingsChanged();

    configureSheet->end(SheetWindow::Response::Save);
}
