#pragma once
// Every setting in one table, a row each, in the store's order: its stored key(s), the field it
// binds (whose type is its kind), its default, the bounds reading keeps it in and the range the
// sheet and the command line offer, its words in the sheet and XScreenSaver's dialog, the values
// it is limited to, its command-line option and its control in the sheet. The store, the
// defaults, the command line, --help, the man page, XScreenSaver's settings file, equality and
// the sheet are all derived from the rows, so none of them can drift from another, and a new
// setting is a new row.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "geometry/colour4d.h"
#include "scene/settings.h"

inline constexpr char kVersionKey[] = "version";
inline constexpr char kVersionMark[] = "1.0";

// What the rows bind: the view's main-display flag and its settings record.
struct PreferenceFields {
    bool& MainMonitorOnly;
    SETTINGS& settings;
};

// The view's own flag, which is no field of the settings record.
struct ViewFlag {};

// Where a row's value lives. The store's integers are signed; an unsigned field takes the
// stored value's bits unchanged.
using PreferenceMember = std::variant<ViewFlag, bool SETTINGS::*, int32_t SETTINGS::*, uint32_t SETTINGS::*,
                                      colour4d SETTINGS::*, std::string SETTINGS::*>;

// The store's kinds: a boolean, a 32-bit integer, a colour as three floats, a text.
enum class PreferenceKind { Flag, Whole, Colour, Text };

// A value of a row's kind: a colour's alpha is never stored or set, so only r, g and b count.
using PreferenceValue = std::variant<bool, int32_t, colour4d, std::string>;

// The longest text a string preference holds, in bytes: a font file's path fits (PATH_MAX),
// and a mistyped huge value cannot make an atlas of millions of glyphs.
inline constexpr size_t kMostTextBytes = 4096;

// One of the values a setting is limited to: its name (stored, or typed after its option) and
// its words in the sheet and the dialog.
struct PreferenceChoice {
    const char* name;
    const char* label;
};

// The display modes in the order of their stored values (0, 1, 2).
inline constexpr PreferenceChoice kModes[] = {
    {"3d", "3-D field"},
    {"2d", "Flat columns"},
    {"random", "Either, at random"},
};

// The glyph sets "GlyphSet" takes, in the order the sheet, the dialog and --help offer them.
inline constexpr PreferenceChoice kGlyphSets[] = {
    {"design", "The design's glyphs"},
    {"katakana", "Katakana"},
    {"latin", "Latin letters"},
    {"digits", "Digits"},
    {"binary", "Binary"},
    {"hexadecimal", "Hexadecimal"},
    {"dna", "DNA (ACGT)"},
    {"custom", "My own characters"},
};
// The set whose characters are "CustomGlyphs".
inline constexpr char kCustomGlyphSet[] = "custom";

// The closed range a value must keep for the saver to run at all, or that is offered.
struct PreferenceBounds {
    int32_t min;
    int32_t max;
};

// What the settings sheet and XScreenSaver's dialog call a setting, in the same words: its
// label and, for an integer shown as a slider, the words at the slider's two ends.
struct PreferenceLabel {
    const char* text = nullptr;
    const char* low = nullptr;
    const char* high = nullptr;
    // The slider runs from max at its left to min at its right (a delay shown as a rate).
    bool inverted = false;
    // The slider shows its value in these words ("%d fps"), and 0 as its low end's word.
    const char* valueFormat = nullptr;
};

// The setting's option for one run, derived into the parser, --help, the man page and the dialog.
struct PreferenceOption {
    const char* name = nullptr;        // without dashes: "glyph-size"; none: the setting has no option
    const char* help = nullptr;        // one line for --help and the man page
    std::vector<const char*> aliases;  // other names it answers to (a flag's "no-" too)
    const char* metavar = nullptr;     // a text's value as --help names it; none: the kind's
    const char* example = nullptr;     // the whole option as typed, for the man page
    // A text that names none of the choices goes to the row of this key, and the choice
    // kCustomGlyphSet is taken: --glyphs 'ABC' is the custom set of A, B and C.
    const char* otherTextKey = nullptr;
};

// The setting's control in the configuration sheet.
struct SheetControl {
    // The control's id in the interface file ("oGlyphSize"); none: not in the sheet.
    const char* id = nullptr;
    // The grid of the interface file the control is made in, at its foot, when the file has
    // no control of that id: a new setting needs no change to the file.
    const char* group = "displaysGroup";
    // Whether the control can be changed, given what the sheet's controls show now; none: always.
    bool (*enabled)(const SETTINGS& shown) = nullptr;
    // A check box that stands for the empty text: "The program's own font".
    const char* emptyToggle = nullptr;
    // The preview draws what the control says as soon as it changes, not only on Save.
    bool live = false;
};

struct PreferenceEntry {
    // The stored key, and a colour's green and blue keys after its red one.
    std::vector<const char*> keys;
    PreferenceMember member;
    PreferenceValue defaultValue;
    std::optional<PreferenceBounds> safe;     // integers: none, every value runs
    std::optional<PreferenceBounds> offered;  // integers: the friendly range of the sheet and the options
    PreferenceLabel label = {};
    // A value limited to these: a text to their names (the first of them its default), an
    // integer to their indices (named on the command line, a pop-up in the sheet). Empty: any.
    std::vector<PreferenceChoice> choices = {};
    PreferenceOption option = {};
    SheetControl control = {};

    const char* key() const { return keys.front(); }
    PreferenceKind kind() const;

    // Rows are written as Flag(...).named(...).inSheet(...).
    PreferenceEntry named(const char* name, const char* help) &&;
    PreferenceEntry alsoNamed(std::vector<const char*> names) &&;
    PreferenceEntry shownAs(const char* metavar, const char* example) &&;
    PreferenceEntry otherTextGoesTo(const char* key) &&;
    PreferenceEntry inSheet(const char* id, bool (*enabled)(const SETTINGS&) = nullptr) &&;
    PreferenceEntry emptyWhenTicked(const char* toggle) &&;
    PreferenceEntry followedLive() &&;
};

// Every row in the store's order: "MainMonitorOnly", the eight integers, the eight booleans, the
// three colours (nine components), the four texts (what falls). The version mark is no row.
const std::vector<PreferenceEntry>& PreferenceTable();
// The rows in reading order: "MainMonitorOnly", "3DMode", then the table's order.
const std::vector<const PreferenceEntry*>& PreferenceReadOrder();
// The row that stores this key (a colour's component keys name their colour's row), or null.
const PreferenceEntry* FindPreference(std::string_view key);
// The row whose option has this name, an alias or a flag's "no-" name, or null; *negated tells which.
const PreferenceEntry* FindPreferenceOption(std::string_view name, bool* negated = nullptr);
// A limited value's names as a list for people: "design, katakana, ... or custom".
std::string ChoiceNames(const PreferenceEntry& entry);
// The metavariable shown after the option: "N", "COLOUR", "3d|2d|random", "SET|TEXT", a text's
// own, or "" for a flag.
std::string Metavar(const PreferenceEntry& entry);

// Calls visit(field) with the row's field in the flag or the record, typed as it is.
template <typename Flag, typename Settings, typename Visit>
decltype(auto) VisitField(const PreferenceEntry& entry, Flag& flag, Settings& settings, Visit&& visit) {
    return std::visit(
        [&](auto member) -> decltype(auto) {
            if constexpr (std::is_same_v<decltype(member), ViewFlag>)
                return visit(flag);
            else
                return visit(settings.*member);
        },
        entry.member);
}

// The row's value in the flag and record, as the store keeps it (an unsigned field's bits as signed).
PreferenceValue ValueOf(const PreferenceEntry& entry, bool mainMonitorOnly, const SETTINGS& settings);
// Puts a value of the row's kind into its field; a colour's alpha stays as it is.
void SetValue(const PreferenceEntry& entry, PreferenceFields fields, const PreferenceValue& value);
// Whether two records agree in every field a row binds (colours in all four components).
bool SameSettings(const SETTINGS& a, const SETTINGS& b);
// Settings records are equal when the rows say so.
inline bool operator==(const SETTINGS& a, const SETTINGS& b) { return SameSettings(a, b); }
inline bool operator!=(const SETTINGS& a, const SETTINGS& b) { return !SameSettings(a, b); }
