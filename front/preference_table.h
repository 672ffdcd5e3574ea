#pragma once
// The stored preferences in one table, one entry per key in the store's order: the key, its
// default (whose type is the key's kind), the field it binds, and, where a value would break
// the saver, the bounds that reading keeps it in. The defaults, both preference procedures and
// the configuration sheet all read this table, so none of them can drift from the others.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "scene/settings.h"

inline constexpr char kVersionKey[] = "version";
inline constexpr char kVersionMark[] = "1.0";

// What the keys bind: the view's main-display flag and its settings record.
struct PreferenceFields {
    bool& MainMonitorOnly;
    SETTINGS& settings;
};

enum class PreferenceKind { String, Boolean, Integer, Float };

// The default value; which alternative it holds is the key's kind (PreferenceKind's order).
using PreferenceDefault = std::variant<const char*, bool, int32_t, float>;

// Where a key's value lives. The store's integers are signed; an unsigned field takes the
// stored value's bits unchanged.
using PreferenceField =
    std::variant<std::monostate, bool* (*)(PreferenceFields), int32_t* (*)(PreferenceFields),
                 uint32_t* (*)(PreferenceFields), float* (*)(PreferenceFields), std::string* (*)(PreferenceFields)>;

// The longest text a string preference holds, in bytes: a font file's path fits (PATH_MAX),
// and a mistyped huge value cannot make an atlas of millions of glyphs.
inline constexpr size_t kMostTextBytes = 4096;

// One of the values a text preference is limited to, and its words in the sheet and the dialog.
struct PreferenceChoice {
    const char* name;
    const char* label;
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

// The closed range a value must keep for the saver to run at all.
struct PreferenceBounds {
    int32_t min;
    int32_t max;
};

// What the settings sheet and XScreenSaver's dialog call a key, in the same words: its
// label and, for an integer shown as a slider, the words at the slider's two ends. A colour
// is labelled on its red component; its green and blue, and the version mark, have none.
struct PreferenceLabel {
    const char* text = nullptr;
    const char* low = nullptr;
    const char* high = nullptr;
    // The slider runs from max at its left to min at its right (a delay shown as a rate).
    bool inverted = false;
};

// The display modes' names in the order of their stored values (0, 1, 2).
inline constexpr const char* kModeLabels[] = {"3-D field", "Flat columns", "Either, at random"};

struct PreferenceEntry {
    const char* key;
    PreferenceDefault defaultValue;
    PreferenceField field;                 // none for the version mark
    std::optional<PreferenceBounds> safe;  // none: every value runs
    // The range the configuration sheet and the command line offer: friendly values
    // well inside the safe bounds (integers only; none for the others).
    std::optional<PreferenceBounds> offered = std::nullopt;
    PreferenceLabel label = {};
    // A text limited to these values (the first of them its default); empty: any text.
    std::vector<PreferenceChoice> choices = {};

    PreferenceKind kind() const { return static_cast<PreferenceKind>(defaultValue.index()); }
};

// Every stored key in the store's order: "version", "MainMonitorOnly", the eight integers,
// the eight booleans, the nine colour components, the four texts (what falls).
const std::vector<PreferenceEntry>& PreferenceTable();
// The bound keys in reading order: "MainMonitorOnly", "3DMode", the other seven integers,
// the booleans, the colour components, the texts.
const std::vector<const PreferenceEntry*>& PreferenceReadOrder();
// The entry of a key, or null.
const PreferenceEntry* FindPreference(std::string_view key);
// A limited text's values as a list for people: "design, katakana, ... or custom".
std::string ChoiceNames(const PreferenceEntry& entry);
