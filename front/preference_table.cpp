#include "front/preference_table.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

PreferenceEntry Flag(const char* key, ViewFlag member, bool initial, const char* label) {
    return {{key}, member, initial, std::nullopt, std::nullopt, {label}};
}

PreferenceEntry Flag(const char* key, bool SETTINGS::*member, bool initial, const char* label) {
    return {{key}, member, initial, std::nullopt, std::nullopt, {label}};
}

template <typename Integer>
PreferenceEntry Whole(const char* key, Integer SETTINGS::*member, int32_t initial, PreferenceBounds offered,
                      PreferenceBounds safe, PreferenceLabel label, std::vector<PreferenceChoice> names = {}) {
    return {{key}, member, initial, safe, offered, label, std::move(names)};
}

PreferenceEntry Colour(std::vector<const char*> keys, colour4d SETTINGS::*member, colour4d initial, const char* label) {
    return {std::move(keys), member, initial, std::nullopt, std::nullopt, {label}};
}

PreferenceEntry Text(const char* key, std::string SETTINGS::*member, const char* initial, const char* label,
                     std::vector<PreferenceChoice> choices = {}) {
    return {{key}, member, std::string(initial), std::nullopt, std::nullopt, {label}, std::move(choices)};
}

// The sheet's rules, on what its controls show: the flat mode has no camera motion, the 3-D
// mode no shading; the forward speed is the user's only when the flight is steady.
bool NotFlat(const SETTINGS& s) { return s.MODE != 1; }
bool NotThreeD(const SETTINGS& s) { return s.MODE != 0; }
bool FliesForward(const SETTINGS& s) { return NotFlat(s) && s.FORWARDMOTION; }
bool SteadyFlight(const SETTINGS& s) { return FliesForward(s) && !s.RANDFORWARDSPEED; }
bool ClockShown(const SETTINGS& s) { return s.SHOWCLOCK; }
bool OwnGlyphs(const SETTINGS& s) { return s.GLYPHSET == kCustomGlyphSet; }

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
    using S = SETTINGS;
    return {
        Flag("MainMonitorOnly", ViewFlag{}, false, "Main monitor only")
            .named("main-monitor-only", "animate on the main monitor only")
            .inSheet("oMainMonitorOnly"),
        Whole("GlyphSize", &S::GLYPHSIZE, 15, {5, 60}, kGlyphSizeBounds, {"Glyph size", "Small", "Large"})
            .named("glyph-size", "size of the glyphs")
            .inSheet("oGlyphSize"),
        Whole("LineDensity", &S::TOT_NUM_LINES, 600, {50, 5000}, kLineCountBounds, {"Number of lines", "Few", "Many"})
            .named("lines", "number of glyph columns")
            .inSheet("oLineDensity"),
        Whole("FallSpeed", &S::FALLSPEED, 80, {0, 300}, kFallSpeedBounds, {"Fall speed", "Slow", "Fast"})
            .named("fall-speed", "how fast the columns fall")
            .inSheet("oFallSpeed"),
        Whole("ForwardSpeed", &S::FORWARDSPEED, 20, {0, 100}, kForwardSpeedBounds, {"Forward speed", "Slow", "Fast"})
            .named("forward-speed", "speed of the forward flight")
            .inSheet("oForwardSpeed", SteadyFlight),
        Whole("ClockSize", &S::CLOCKSIZE, 90, {20, 300}, kClockSizeBounds, {"Clock size", "Small", "Large"})
            .named("clock-size", "size of the clock's characters")
            .inSheet("oClockSize", ClockShown),
        Whole("3DMode", &S::MODE, 0, kModeBounds, kModeBounds, {"Display mode"}, {std::begin(kModes), std::end(kModes)})
            .named("mode", "3d: the 3-D field; 2d: flat columns; random: either, each start")
            .inSheet("o2DMode"),
        // Its options are --max-fps and -delay, which also take effect without the store.
        Whole("FrameDelay", &S::FRAMEDELAY, 0, {0, 100000}, kFrameDelayBounds, {"Frame rate", "Low", "High", true})
            .inSheet("oFrameRate"),
        Whole("BatteryMaxFPS", &S::BATTERYMAXFPS, 20, kBatteryMaxFpsBounds, kBatteryMaxFpsBounds,
              {"Frame rate on battery", "No cap", "240 fps", false, "%d fps"})
            .named("battery-max-fps",
                   "at most N frames per second on battery or in the power-saver profile (0: no cap)")
            .inSheet("oBatteryMaxFps"),
        Flag("MoveForward", &S::FORWARDMOTION, true, "Fly forward")
            .named("forward", "fly forward through the field (3-D mode)")
            .inSheet("oForwardMove", NotFlat),
        Flag("MoveSideways", &S::SIDEWAYSMOTION, false, "Sideways drift")
            .named("sideways", "drift the columns sideways (3-D mode)")
            .inSheet("oSideMove", NotFlat),
        Flag("RandomForward", &S::RANDFORWARDSPEED, true, "Random forward speed")
            .named("random-forward", "vary the forward speed at random")
            .inSheet("oRandomMove", FliesForward),
        Flag("ShowClock", &S::SHOWCLOCK, false, "Show the clock")
            .named("clock", "show the time as a clock of glyphs")
            .inSheet("oShowClock"),
        Flag("Clock12Hr", &S::CLOCK12HR, false, "12-hour clock")
            .named("clock-12h", "show 12-hour time")
            .inSheet("o12HrClock", ClockShown),
        Flag("CamRotation", &S::CAMROTATION, true, "Rotate the camera")
            .named("rotate", "swing the camera about the field (3-D mode)")
            .inSheet("oCodeRotation", NotFlat),
        Flag("Shaded2D", &S::SHADED2D, true, "Shaded columns (2-D)")
            .named("shaded", "give each column a brightness of its own (2-D mode)")
            .inSheet("oShadedLines", NotThreeD),
        Flag("Banners", &S::BANNERS, true, "Show the intro and banners")
            .named("banners", "show the intro and the sliding banners (the clock is its own switch)")
            .inSheet("oBanners"),
        Colour({"Col1R", "Col1G", "Col1B"}, &S::Col1, {0.0f, 0.7f, 0.0f}, "Code colour")
            .named("code-colour", "colour of the glyphs")
            .alsoNamed({"code-color"})
            .inSheet("oCodeColour"),
        Colour({"Col2R", "Col2G", "Col2B"}, &S::Col2, {0.4f, 1.0f, 0.8f}, "Highlight colour")
            .named("highlight-colour", "colour of each column's leading glyph and of the clock")
            .alsoNamed({"highlight-color"})
            .inSheet("oHighlightColour"),
        Colour({"BGColR", "BGColG", "BGColB"}, &S::BGCol, {0.0f, 0.0f, 0.0f}, "Background colour")
            .named("background-colour", "background colour")
            .alsoNamed({"background-color"})
            .inSheet("oBGColour"),
        Text("GlyphSet", &S::GLYPHSET, "design", "Glyph set", {std::begin(kGlyphSets), std::end(kGlyphSets)})
            .named("glyphs",
                   "what falls: a glyph set by name, or any other text, whose characters then make your "
                   "own set")
            .shownAs(nullptr, "--glyphs katakana")
            .otherTextGoesTo("CustomGlyphs")
            .inSheet("oGlyphSet")
            .followedLive(),
        Text("CustomGlyphs", &S::CUSTOMGLYPHS, "", "Your own characters")
            .named("custom-glyphs",
                   "the characters of your own set, taken as they are (even a set's name); --glyphs custom chooses "
                   "that set")
            .shownAs("TEXT", "--glyphs custom --custom-glyphs '<>{}[]'")
            .inSheet("oCustomGlyphs", OwnGlyphs)
            .followedLive(),
        Text("GlyphFont", &S::GLYPHFONT, "", "Font")
            .named("font",
                   "the glyphs' font: a font's name as fontconfig knows it ('Sans', 'DejaVu Sans Bold') "
                   "or a font file ('' the program's own fonts)")
            .shownAs("NAME", "--font 'DejaVu Sans Mono'")
            .inSheet("oGlyphFont")
            .emptyWhenTicked("oDefaultFont")
            .followedLive(),
        Text("Message", &S::MESSAGE, "", "Your message")
            .named("message", "a text that a column spells now and then ('' none)")
            .shownAs("TEXT", "--message 'Wake up'")
            .inSheet("oMessage")
            .followedLive(),
    };
}

}  // namespace

PreferenceKind PreferenceEntry::kind() const {
    switch (member.index()) {
        case 0:
        case 1: return PreferenceKind::Flag;
        case 2:
        case 3: return PreferenceKind::Whole;
        case 4: return PreferenceKind::Colour;
        default: return PreferenceKind::Text;
    }
}

PreferenceEntry PreferenceEntry::named(const char* name, const char* help) && {
    option.name = name;
    option.help = help;
    return std::move(*this);
}

PreferenceEntry PreferenceEntry::alsoNamed(std::vector<const char*> names) && {
    option.aliases = std::move(names);
    return std::move(*this);
}

PreferenceEntry PreferenceEntry::shownAs(const char* metavar, const char* example) && {
    option.metavar = metavar;
    option.example = example;
    return std::move(*this);
}

PreferenceEntry PreferenceEntry::otherTextGoesTo(const char* key) && {
    option.otherTextKey = key;
    return std::move(*this);
}

PreferenceEntry PreferenceEntry::inSheet(const char* id, bool (*enabled)(const SETTINGS&)) && {
    control.id = id;
    control.enabled = enabled;
    return std::move(*this);
}

PreferenceEntry PreferenceEntry::emptyWhenTicked(const char* toggle) && {
    control.emptyToggle = toggle;
    return std::move(*this);
}

PreferenceEntry PreferenceEntry::followedLive() && {
    control.live = true;
    return std::move(*this);
}

const std::vector<PreferenceEntry>& PreferenceTable() {
    static const std::vector<PreferenceEntry> table = BuildTable();
    return table;
}

const std::vector<const PreferenceEntry*>& PreferenceReadOrder() {
    // The table's order, except that the mode is read first of the integers.
    static const std::vector<const PreferenceEntry*> order = [] {
        std::vector<const PreferenceEntry*> rows;
        for (const PreferenceEntry& entry : PreferenceTable()) rows.push_back(&entry);
        auto mode = std::find(rows.begin(), rows.end(), FindPreference("3DMode"));
        std::rotate(rows.begin() + 1, mode, mode + 1);
        return rows;
    }();
    return order;
}

const PreferenceEntry* FindPreference(std::string_view key) {
    for (const PreferenceEntry& entry : PreferenceTable())
        for (const char* stored : entry.keys)
            if (key == stored) return &entry;
    return nullptr;
}

const PreferenceEntry* FindPreferenceOption(std::string_view name, bool* negated) {
    // A flag also answers to its "no-" name.
    const bool no = name.substr(0, 3) == "no-";
    auto answers = [&](const PreferenceEntry& entry, std::string_view known) {
        if (name == known) return true;
        return no && entry.kind() == PreferenceKind::Flag && name.substr(3) == known;
    };
    for (const PreferenceEntry& entry : PreferenceTable()) {
        if (!entry.option.name) continue;
        bool found = answers(entry, entry.option.name);
        for (const char* alias : entry.option.aliases) found = found || answers(entry, alias);
        if (!found) continue;
        if (negated) *negated = no && name != entry.option.name;
        return &entry;
    }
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

std::string Metavar(const PreferenceEntry& entry) {
    switch (entry.kind()) {
        case PreferenceKind::Flag: return "";
        case PreferenceKind::Colour: return "COLOUR";
        case PreferenceKind::Whole: {
            if (entry.choices.empty()) return "N";
            std::string names;
            for (const PreferenceChoice& choice : entry.choices)
                names += (names.empty() ? "" : "|") + std::string(choice.name);
            return names;
        }
        case PreferenceKind::Text:
            if (entry.option.otherTextKey) return "SET|TEXT";
            return entry.option.metavar ? entry.option.metavar : "TEXT";
    }
    return "";
}

PreferenceValue ValueOf(const PreferenceEntry& entry, bool mainMonitorOnly, const SETTINGS& settings) {
    return VisitField(entry, mainMonitorOnly, settings, [](const auto& field) -> PreferenceValue {
        using Field = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<Field, uint32_t>)
            return static_cast<int32_t>(field);
        else
            return field;
    });
}

void SetValue(const PreferenceEntry& entry, PreferenceFields fields, const PreferenceValue& value) {
    VisitField(entry, fields.MainMonitorOnly, fields.settings, [&](auto& field) {
        using Field = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<Field, bool> || std::is_same_v<Field, std::string>) {
            field = std::get<Field>(value);
        } else if constexpr (std::is_same_v<Field, colour4d>) {
            const colour4d& colour = std::get<colour4d>(value);
            field.r = colour.r;
            field.g = colour.g;
            field.b = colour.b;
        } else {
            field = static_cast<Field>(std::get<int32_t>(value));
        }
    });
}

bool SameSettings(const SETTINGS& a, const SETTINGS& b) {
    for (const PreferenceEntry& entry : PreferenceTable()) {
        const bool same = std::visit(
            [&](auto member) {
                if constexpr (std::is_same_v<decltype(member), ViewFlag>) {
                    return true;
                } else {
                    const auto& x = a.*member;
                    const auto& y = b.*member;
                    if constexpr (std::is_same_v<std::decay_t<decltype(x)>, colour4d>)
                        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
                    else
                        return x == y;
                }
            },
            entry.member);
        if (!same) return false;
    }
    return true;
}
