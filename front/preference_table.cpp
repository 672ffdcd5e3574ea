#include "front/preference_table.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

using BoolField = bool* (*)(PreferenceFields);
using IntField = int32_t* (*)(PreferenceFields);
using UnsignedField = uint32_t* (*)(PreferenceFields);
using FloatField = float* (*)(PreferenceFields);
using TextField = std::string* (*)(PreferenceFields);

PreferenceEntry Flag(const char* key, bool initial, BoolField field, const char* label) {
    return {key, initial, field, std::nullopt, std::nullopt, {label}};
}

PreferenceEntry Whole(const char* key, int32_t initial, IntField field, PreferenceBounds offered, PreferenceBounds safe,
                      PreferenceLabel label) {
    return {key, initial, field, safe, offered, label};
}

PreferenceEntry Whole(const char* key, int32_t initial, UnsignedField field, PreferenceBounds offered,
                      PreferenceBounds safe, PreferenceLabel label) {
    return {key, initial, field, safe, offered, label};
}

PreferenceEntry Decimal(const char* key, float initial, FloatField field, const char* label = nullptr) {
    return {key, initial, field, std::nullopt, std::nullopt, {label}};
}

PreferenceEntry Text(const char* key, const char* initial, TextField field, const char* label,
                     std::vector<PreferenceChoice> choices = {}) {
    return {key, initial, field, std::nullopt, std::nullopt, {label}, std::move(choices)};
}

// The only values that break the saver: a glyph size below 1 divides by zero, a fall speed
// below -29 takes a remainder by zero or a negative number, a negative line count cannot be
// allocated. The upper limits keep a mistyped huge value from breaking it the other way:
// above 500 the flat view is less than one glyph high and shows nothing; a huge fall speed
// makes millions of cell steps a frame; a huge count exhausts memory.
constexpr PreferenceBounds kGlyphSizeBounds{1, 500};
constexpr PreferenceBounds kLineCountBounds{0, 100000};
constexpr PreferenceBounds kFallSpeedBounds{-29, 10000};
// The columns fly forward speed/10 units a second and wrap at most once a frame across the
// field's depth of 50: within +-1000 a frame of up to half a second stays within one wrap;
// far beyond it every frame carries them out of the field for good. Negative speeds fly
// backward, as the random speeds do.
constexpr PreferenceBounds kForwardSpeedBounds{-1000, 1000};
// The clock's characters are this many units high in the 1024 x 768 overlay: at 768 one
// character is the whole view's height; 0 draws nothing.
constexpr PreferenceBounds kClockSizeBounds{1, 768};
// 0 the 3-D field, 1 flat, 2 a random choice of them, as any larger value would also be.
constexpr PreferenceBounds kModeBounds{0, 2};
// The least microseconds from one frame to the next, as XScreenSaver's -delay: 0 is the
// display's rate; up to ten seconds. The sheet and the dialog offer up to 0.1 s (10 frames a
// second), as XScreenSaver's hacks do.
constexpr PreferenceBounds kFrameDelayBounds{0, 10000000};
// Frames a second on battery or in a power-saving profile; 0 is no cap, 240 past any display's rate.
constexpr PreferenceBounds kBatteryMaxFpsBounds{0, 240};

std::vector<PreferenceEntry> BuildTable() {
    using F = PreferenceFields;
    return {
        {kVersionKey, kVersionMark, std::monostate{}, std::nullopt},
        Flag(
            "MainMonitorOnly", false, [](F f) { return &f.MainMonitorOnly; }, "Main monitor only"),
        Whole("GlyphSize", 15, [](F f) { return &f.settings.GLYPHSIZE; }, {5, 60}, kGlyphSizeBounds,
              {"Glyph size", "Small", "Large"}),
        Whole("LineDensity", 600, [](F f) { return &f.settings.TOT_NUM_LINES; }, {50, 5000}, kLineCountBounds,
              {"Number of lines", "Few", "Many"}),
        Whole("FallSpeed", 80, [](F f) { return &f.settings.FALLSPEED; }, {0, 300}, kFallSpeedBounds,
              {"Fall speed", "Slow", "Fast"}),
        Whole("ForwardSpeed", 20, [](F f) { return &f.settings.FORWARDSPEED; }, {0, 100}, kForwardSpeedBounds,
              {"Forward speed", "Slow", "Fast"}),
        Whole("ClockSize", 90, [](F f) { return &f.settings.CLOCKSIZE; }, {20, 300}, kClockSizeBounds,
              {"Clock size", "Small", "Large"}),
        Whole("3DMode", 0, [](F f) { return &f.settings.MODE; }, {0, 2}, kModeBounds,
              {"Display mode"}),  // 3-D, flat, random
        Whole("FrameDelay", 0, [](F f) { return &f.settings.FRAMEDELAY; }, {0, 100000}, kFrameDelayBounds,
              {"Frame rate", "Low", "High", true}),
        Whole("BatteryMaxFPS", 20, [](F f) { return &f.settings.BATTERYMAXFPS; }, kBatteryMaxFpsBounds,
              kBatteryMaxFpsBounds, {"Frame rate on battery", "No cap", "240 fps"}),
        Flag(
            "MoveForward", true, [](F f) { return &f.settings.FORWARDMOTION; }, "Fly forward"),
        Flag(
            "MoveSideways", false, [](F f) { return &f.settings.SIDEWAYSMOTION; }, "Sideways drift"),
        Flag(
            "RandomForward", true, [](F f) { return &f.settings.RANDFORWARDSPEED; }, "Random forward speed"),
        Flag(
            "ShowClock", false, [](F f) { return &f.settings.SHOWCLOCK; }, "Show the clock"),
        Flag(
            "Clock12Hr", false, [](F f) { return &f.settings.CLOCK12HR; }, "12-hour clock"),
        Flag(
            "CamRotation", true, [](F f) { return &f.settings.CAMROTATION; }, "Rotate the camera"),
        Flag(
            "Shaded2D", true, [](F f) { return &f.settings.SHADED2D; }, "Shaded columns (2-D)"),
        Flag(
            "Banners", true, [](F f) { return &f.settings.BANNERS; }, "Show the intro and banners"),
        Decimal(
            "Col1R", 0.0f, [](F f) { return &f.settings.Col1.r; }, "Code colour"),
        Decimal("Col1G", 0.7f, [](F f) { return &f.settings.Col1.g; }),
        Decimal("Col1B", 0.0f, [](F f) { return &f.settings.Col1.b; }),
        Decimal(
            "Col2R", 0.4f, [](F f) { return &f.settings.Col2.r; }, "Highlight colour"),
        Decimal("Col2G", 1.0f, [](F f) { return &f.settings.Col2.g; }),
        Decimal("Col2B", 0.8f, [](F f) { return &f.settings.Col2.b; }),
        Decimal(
            "BGColR", 0.0f, [](F f) { return &f.settings.BGCol.r; }, "Background colour"),
        Decimal("BGColG", 0.0f, [](F f) { return &f.settings.BGCol.g; }),
        Decimal("BGColB", 0.0f, [](F f) { return &f.settings.BGCol.b; }),
        Text("GlyphSet", "design", [](F f) { return &f.settings.GLYPHSET; }, "Glyph set",
             {std::begin(kGlyphSets), std::end(kGlyphSets)}),
        Text(
            "CustomGlyphs", "", [](F f) { return &f.settings.CUSTOMGLYPHS; }, "Your own characters"),
        Text(
            "GlyphFont", "", [](F f) { return &f.settings.GLYPHFONT; }, "Font"),
        Text(
            "Message", "", [](F f) { return &f.settings.MESSAGE; }, "Your message"),
    };
}

}  // namespace

const std::vector<PreferenceEntry>& PreferenceTable() {
    static const std::vector<PreferenceEntry> table = BuildTable();
    return table;
}

const std::vector<const PreferenceEntry*>& PreferenceReadOrder() {
    // The table's order without the version mark, except that the mode is read first of the integers.
    static const std::vector<const PreferenceEntry*> order = [] {
        std::vector<const PreferenceEntry*> keys;
        for (const PreferenceEntry& entry : PreferenceTable())
            if (!std::holds_alternative<std::monostate>(entry.field)) keys.push_back(&entry);
        auto mode = std::find(keys.begin(), keys.end(), FindPreference("3DMode"));
        std::rotate(keys.begin() + 1, mode, mode + 1);
        return keys;
    }();
    return order;
}

const PreferenceEntry* FindPreference(std::string_view key) {
    for (const PreferenceEntry& entry : PreferenceTable())
        if (key == entry.key) return &entry;
    return nullptr;
}

std::string ChoiceNames(const PreferenceEntry& entry) {
    std::string names;
    for (size_t i = 0; i < entry.choices.size(); ++i) {
        if (i > 0) names += i + 1 == entry.choices.size() ? " or " : ", ";
        names += entry.choices[i].name;
    }
    return names;
}
