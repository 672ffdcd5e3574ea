/*
 * Tests the preference layer that maps a key file onto SETTINGS and the MainMonitorOnly flag.
 * ReadPreferences checks the version mark first. A file without exactly the text 1.0, or one that
 * cannot be parsed, is moved aside and every default is written. A marked file is read key by key:
 * missing or unreadable values take their defaults, and numbers, colours and texts the saver
 * cannot use are bounded or replaced with one stderr line each, without rewriting the file.
 * WritePreferences saves every value but leaves the mark alone. The table tests walk
 * PreferenceTable to check that each row is one setting with its own keys and its own round trip.
 */
#include "front/preferences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <set>
#include <type_traits>
#include <string>

#include "front/default_settings.h"
#include "front/preference_table.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace {

// The stored defaults, written out here on their own so that a slip in the table shows.
SETTINGS StoredDefaults() {
    // Fields not set here, FRAMEDELAY and the four texts, keep SETTINGS's own initial values; the
    // empty-store test shows that these equal what reading gives.
    SETTINGS s;
    s.MODE = 0;
    s.GLYPHSIZE = 15;
    s.TOT_NUM_LINES = 600;
    s.FORWARDMOTION = true;
    s.SIDEWAYSMOTION = false;
    s.FALLSPEED = 80;
    s.FORWARDSPEED = 20;
    s.Col1 = {0.0f, 0.7f, 0.0f, 0.0f};
    s.Col2 = {0.4f, 1.0f, 0.8f, 0.0f};
    s.BGCol = {0.0f, 0.0f, 0.0f, 0.0f};
    s.SHADED2D = true;
    s.RANDFORWARDSPEED = true;
    s.SHOWCLOCK = false;
    s.CLOCK12HR = false;
    s.CLOCKSIZE = 90;
    s.CAMROTATION = true;
    s.BANNERS = true;
    s.BATTERYMAXFPS = 20;
    return s;
}

// Every key with its default is in the file itself: a 0 or a false is written, not merely absent.
void ExpectFileHoldsDefaults(const std::string& file) {
    const PreferenceStore store(file);
    const std::string text = ReadWholeFile(file);
    // Looks for the key at the start of a line, just before '='. The parsed store then supplies
    // the value, so presence in the text and correctness of the value are checked separately.
    auto written = [&text](const char* key) { return text.find("\n" + std::string(key) + "=") != std::string::npos; };
    EXPECT_TRUE(written("version"));
    EXPECT_TRUE(written("MainMonitorOnly"));
    EXPECT_EQ(store.getString("version"), "1.0");
    EXPECT_FALSE(store.getBool("MainMonitorOnly"));
    const std::pair<const char*, int32_t> integers[] = {{"GlyphSize", 15},    {"LineDensity", 600}, {"FallSpeed", 80},
                                                        {"ForwardSpeed", 20}, {"ClockSize", 90},    {"3DMode", 0},
                                                        {"FrameDelay", 0},    {"BatteryMaxFPS", 20}};
    for (const auto& [key, value] : integers) EXPECT_TRUE(written(key) && store.getInteger(key) == value) << key;
    const std::pair<const char*, bool> booleans[] = {
        {"MoveForward", true}, {"MoveSideways", false}, {"RandomForward", true}, {"ShowClock", false},
        {"Clock12Hr", false},  {"CamRotation", true},   {"Shaded2D", true},      {"Banners", true}};
    for (const auto& [key, value] : booleans) EXPECT_TRUE(written(key) && store.getBool(key) == value) << key;
    const std::pair<const char*, float> floats[] = {{"Col1R", 0.0f},  {"Col1G", 0.7f},  {"Col1B", 0.0f},
                                                    {"Col2R", 0.4f},  {"Col2G", 1.0f},  {"Col2B", 0.8f},
                                                    {"BGColR", 0.0f}, {"BGColG", 0.0f}, {"BGColB", 0.0f}};
    // Floats are compared with ==, so each default must read back exactly as written.
    for (const auto& [key, value] : floats) EXPECT_TRUE(written(key) && store.getFloat(key) == value) << key;
    const std::pair<const char*, const char*> texts[] = {
        {"GlyphSet", "design"}, {"CustomGlyphs", ""}, {"GlyphFont", ""}, {"Message", ""}};
    for (const auto& [key, value] : texts) EXPECT_TRUE(written(key) && store.getString(key) == value) << key;
}

class PreferencesTest : public ::testing::Test {
protected:
    TempFolder folder;
    // Most tests use this one file; the loops use files named per case in the same folder.
    const std::string path = folder / "zqKorvel3D";

    // A store of version "1.0" holding one integer, as a hand edit would leave it.
    std::string MarkedStoreWith(const std::string& key, int32_t value) {
        // The file is named after the key and the value, so each case in a loop gets a fresh file.
        const std::string file = folder / (key + std::to_string(value));
        PreferenceStore store(file);
        // The setters take the value first and the key second.
        store.setString("1.0", "version");
        store.setInteger(value, key);
        // synchronize writes the store out, so ReadPreferences later finds the mark 1.0 and reads
        // the value through the bounds.
        EXPECT_TRUE(store.synchronize());
        return file;
    }
};

TEST_F(PreferencesTest, AnEmptyStoreGetsEveryDefaultAndTheRecordEqualsThem) {
    PreferenceStore store(path);
    // Starts true so that reading must set it to the default false.
    bool mainMonitorOnly = true;
    SETTINGS settings;
    ReadPreferences(store, mainMonitorOnly, settings);
    EXPECT_FALSE(mainMonitorOnly);
    EXPECT_EQ(settings, StoredDefaults());  // alphas 0.0 included
    ExpectFileHoldsDefaults(path);
}

TEST_F(PreferencesTest, AnyMarkButExactly10KeepsTheFileAsideAndWritesEveryDefault) {
    // Each mark differs from the text 1.0 in one way: missing, another version, empty, extra
    // digits, or stored as a float and not as text.
    const std::pair<const char*, std::function<void(PreferenceStore&)>> marks[] = {
        {"absent", [](PreferenceStore&) {}},
        {"later", [](PreferenceStore& s) { s.setString("2.0", "version"); }},
        {"empty", [](PreferenceStore& s) { s.setString("", "version"); }},
        {"more digits", [](PreferenceStore& s) { s.setString("1.00", "version"); }},
        {"a number, not text", [](PreferenceStore& s) { s.setFloat(1.0f, "version"); }},
    };
    for (const auto& [name, mark] : marks) {
        SCOPED_TRACE(name);
        const std::string file = folder / name;
        {
            PreferenceStore user(file);
            mark(user);
            user.setBool(true, "MainMonitorOnly");
            user.setInteger(40, "GlyphSize");
            user.setInteger(2, "3DMode");
            user.setBool(true, "ShowClock");
            user.setFloat(0.5f, "Col1R");
            ASSERT_TRUE(user.synchronize());
        }
        const std::string written = ReadWholeFile(file);
        PreferenceStore store(file);
        bool mainMonitorOnly = true;
        SETTINGS settings;
        testing::internal::CaptureStderr();
        ReadPreferences(store, mainMonitorOnly, settings);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(mainMonitorOnly);
        // The user's values, such as GlyphSize 40 and MainMonitorOnly true, are discarded along
        // with the unmarked file.
        EXPECT_EQ(settings, StoredDefaults());
        ExpectFileHoldsDefaults(file);
        // What it replaced is kept whole beside it, and one line names both files.
        EXPECT_EQ(ReadWholeFile(file + ".old"), written);
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        // The path followed by a blank names the replaced file itself, apart from the match on the
        // .old copy.
        EXPECT_NE(said.find(file + " "), std::string::npos) << said;
        EXPECT_NE(said.find(file + ".old"), std::string::npos) << said;
    }
}

TEST_F(PreferencesTest, AnEarlierOldCopyIsNeverReplaced) {
    // Neither text has a mark: each holds only an Integers group.
    const std::string first = "[Integers]\nGlyphSize=31\n", second = "[Integers]\nLineDensity=1234\n";
    testing::internal::CaptureStderr();
    // Each pass writes an unmarked file over the defaults the previous pass wrote, so the second
    // pass finds .old taken and uses .old.1.
    for (const std::string& text : {first, second}) {
        WriteWholeFile(path, text);
        PreferenceStore store(path);
        bool mainMonitorOnly = false;
        SETTINGS settings;
        ReadPreferences(store, mainMonitorOnly, settings);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadWholeFile(path + ".old"), first);
    EXPECT_EQ(ReadWholeFile(path + ".old.1"), second);
    EXPECT_NE(said.find(path + ".old.1"), std::string::npos) << said;
    ExpectFileHoldsDefaults(path);
}

TEST_F(PreferencesTest, MissingOrUnreadableValuesReadAsTheirDefaultsAndNothingIsWritten) {
    // Marked, so the file is read in place: GlyphSize 40 is kept, while LineDensity lots and
    // ShowClock maybe cannot be read and take 600 and false.
    WriteWholeFile(path,
                   "[Strings]\nversion=1.0\n"
                   "[Integers]\nGlyphSize=40\nLineDensity=lots\n"
                   "[Booleans]\nShowClock=maybe\n");
    const std::string before = ReadWholeFile(path);
    PreferenceStore store(path);
    bool mainMonitorOnly = true;
    SETTINGS settings;
    ReadPreferences(store, mainMonitorOnly, settings);

    EXPECT_EQ(ReadWholeFile(path), before) << "nothing is written";
    SETTINGS expected = StoredDefaults();
    expected.GLYPHSIZE = 40;
    // MainMonitorOnly is absent, so it reads false although it started true.
    EXPECT_FALSE(mainMonitorOnly);
    EXPECT_EQ(settings, expected);
}

TEST_F(PreferencesTest, ColourComponentsThatAreNotNumbersOrOutside0To1AreRefusedWithOneLineEach) {
    const struct {
        const char* stored;
        float read;
    } cases[] = {{"nan", 0.7f}, {"inf", 0.7f}, {"-inf", 0.7f}, {"1.5", 1.0f}, {"-0.25", 0.0f}, {"0.5", 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const std::string file = folder / (std::string("colour") + c.stored);
        // Col1G is the only colour key in the file, so every other component reads as its default.
        WriteWholeFile(file, std::string("[Strings]\nversion=1.0\n[Floats]\nCol1G=") + c.stored + "\n");
        PreferenceStore store(file);
        bool mainMonitorOnly = false;
        SETTINGS settings;
        testing::internal::CaptureStderr();
        ReadPreferences(store, mainMonitorOnly, settings);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(settings.Col1.g, c.read);
        const bool refused = std::string(c.stored) != "0.5";
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), refused ? 1 : 0) << said;
        if (refused) {
            EXPECT_NE(said.find("Col1G"), std::string::npos) << said;
        }
    }
}

// One bounded-integer case: the key, the value stored, the value reading should give, and a getter
// for the field. The last two are int64_t so that clamped values, and fields read as unsigned,
// compare without overflow.
struct ReadCase {
    const char* key;
    int32_t stored;
    int64_t expected;
    int64_t (*field)(const SETTINGS&);
};

// Each key read as stored when it is within bounds, else clamped with one line naming the key,
// the stored value and the one used.
// A file saved before the battery's cap existed: still version 1.0, every value it holds kept,
// the new key read as its default, and nothing written by reading it.
TEST_F(PreferencesTest, AFileFromBeforeTheBatteryCapKeepsEveryValueAndReadsTheCapAs20) {
    // FrameDelay 50000 is kept as stored; BatteryMaxFPS is missing and reads as 20 without a line
    // or a write.
    WriteWholeFile(path,
                   "[Strings]\nversion=1.0\n"
                   "[Integers]\nGlyphSize=40\nFrameDelay=50000\n3DMode=1\n"
                   "[Booleans]\nBanners=false\nMainMonitorOnly=true\n"
                   "[Floats]\nCol1G=0.25\n");
    const std::string before = ReadWholeFile(path);
    PreferenceStore store(path);
    bool mainMonitorOnly = false;
    SETTINGS settings;
    ReadPreferences(store, mainMonitorOnly, settings);

    EXPECT_EQ(ReadWholeFile(path), before);
    SETTINGS expected = StoredDefaults();
    expected.GLYPHSIZE = 40;
    expected.FRAMEDELAY = 50000;
    expected.MODE = 1;
    expected.BANNERS = false;
    expected.Col1.g = 0.25f;
    EXPECT_TRUE(mainMonitorOnly);
    EXPECT_EQ(settings, expected);
    EXPECT_EQ(settings.BATTERYMAXFPS, 20);
}

TEST_F(PreferencesTest, ReadingBoundsTheIntegersThatBreakTheSaverWithOneLineEach) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    auto glyph = [](const SETTINGS& s) -> int64_t { return s.GLYPHSIZE; };
    auto fall = [](const SETTINGS& s) -> int64_t { return s.FALLSPEED; };
    auto lines = [](const SETTINGS& s) -> int64_t { return s.TOT_NUM_LINES; };
    auto forward = [](const SETTINGS& s) -> int64_t { return s.FORWARDSPEED; };
    auto clock = [](const SETTINGS& s) -> int64_t { return s.CLOCKSIZE; };
    auto mode = [](const SETTINGS& s) -> int64_t { return s.MODE; };
    auto battery = [](const SETTINGS& s) -> int64_t { return s.BATTERYMAXFPS; };
    // The cases pin these bounds: GlyphSize 1 to 500, FallSpeed −29 to 10000, LineDensity 0 to
    // 100000, ForwardSpeed −1000 to 1000, ClockSize 1 to 768, 3DMode at most 2, BatteryMaxFPS 0 to
    // 240. A stored BatteryMaxFPS of −1 goes to the lower end 0, unlike ClockSize's −1.
    const ReadCase cases[] = {
        {"GlyphSize", 0, 1, glyph},
        {"GlyphSize", -7, 1, glyph},
        {"GlyphSize", kMin, 1, glyph},
        {"GlyphSize", 1, 1, glyph},
        {"GlyphSize", 500, 500, glyph},
        {"GlyphSize", 5000, 500, glyph},
        {"FallSpeed", -100, -29, fall},
        {"FallSpeed", -30, -29, fall},
        {"FallSpeed", -29, -29, fall},
        {"FallSpeed", 500, 500, fall},
        {"FallSpeed", 10000, 10000, fall},
        {"FallSpeed", kMax, 10000, fall},  // adding 30 must not overflow, nor the steps stall
        {"LineDensity", -5, 0, lines},
        {"LineDensity", 0, 0, lines},
        {"LineDensity", 100000, 100000, lines},
        {"LineDensity", 1000000000, 100000, lines},
        // Backward flight is as good as forward, as the random speeds have it.
        {"ForwardSpeed", -60, -60, forward},
        {"ForwardSpeed", -1000, -1000, forward},
        {"ForwardSpeed", 1000, 1000, forward},
        {"ForwardSpeed", -1001, -1000, forward},
        {"ForwardSpeed", kMax, 1000, forward},
        {"ForwardSpeed", kMin, -1000, forward},
        {"ClockSize", 1, 1, clock},
        {"ClockSize", 768, 768, clock},
        {"ClockSize", 0, 1, clock},
        {"ClockSize", 769, 768, clock},
        {"ClockSize", -1, 768, clock},  // the field is unsigned: its bits say 4294967295
        {"3DMode", 0, 0, mode},
        {"3DMode", 1, 1, mode},
        {"3DMode", 2, 2, mode},
        {"3DMode", 5, 2, mode},            // 2 or more: the code field picks a mode at random, as at 2
        {"3DMode", -1, 2, mode},           // 4294967295 unsigned: random, and still random
        {"BatteryMaxFPS", 0, 0, battery},  // no cap
        {"BatteryMaxFPS", -1, 0, battery},
        {"BatteryMaxFPS", 240, 240, battery},
        {"BatteryMaxFPS", 100000, 240, battery},
    };
    // Each case has its own marked file, and stderr is captured around the read alone.
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " stored as " + std::to_string(c.stored));
        PreferenceStore store(MarkedStoreWith(c.key, c.stored));
        bool mainMonitorOnly = false;
        SETTINGS settings;
        testing::internal::CaptureStderr();
        ReadPreferences(store, mainMonitorOnly, settings);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.field(settings), c.expected);
        EXPECT_EQ(store.getInteger(c.key), c.stored) << "reading leaves the stored value as it is";
        // A value already within bounds is read silently.
        if (c.expected == c.stored) {
            EXPECT_EQ(said, "");
        } else {
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            // For GlyphSize stored as 0, the line holds GlyphSize=0 in the store's path and ends
            // with using 1.
            const std::string named = std::string(c.key) + "=" + std::to_string(c.stored) + " in " + store.path();
            EXPECT_NE(said.find(named), std::string::npos) << said;
            EXPECT_NE(said.find("using " + std::to_string(c.expected) + "\n"), std::string::npos) << said;
        }
    }
}

// What the sheet and the command line offer is read back as it is: within the safe bounds.
TEST_F(PreferencesTest, EveryOfferedRangeLiesWithinTheSafeBounds) {
    // Only rows with an offered range are checked, and each of them must also carry a safe range.
    for (const PreferenceEntry& entry : PreferenceTable()) {
        if (!entry.offered) continue;
        SCOPED_TRACE(entry.key());
        ASSERT_TRUE(entry.safe);
        EXPECT_GE(entry.offered->min, entry.safe->min);
        EXPECT_LE(entry.offered->max, entry.safe->max);
    }
}

// One row is one setting everywhere: no key, option name or control is another row's, and
// the row's field alone decides equality, its value and its store round trip.
TEST_F(PreferencesTest, EachRowIsOneSettingWithKeysOptionsAndControlsOfItsOwn) {
    std::set<std::string> keys, options, controls;
    for (const PreferenceEntry& entry : PreferenceTable()) {
        SCOPED_TRACE(entry.key());
        // Each key, option, alias and control id may belong to one row only; insert's second is
        // false for a repeat.
        for (const char* key : entry.keys) EXPECT_TRUE(keys.insert(key).second) << key;
        // Colour rows store three keys, one per component; every other row stores one.
        EXPECT_EQ(entry.keys.size(), entry.kind() == PreferenceKind::Colour ? 3u : 1u);
        if (entry.option.name) {
            EXPECT_TRUE(options.insert(entry.option.name).second);
            for (const char* alias : entry.option.aliases) {
                EXPECT_TRUE(options.insert(alias).second) << alias;
            }
            // Every command-line option must have help text.
            EXPECT_TRUE(entry.option.help);
        }
        if (entry.control.id) {
            EXPECT_TRUE(controls.insert(entry.control.id).second);
        }
        EXPECT_TRUE(entry.label.text) << "the sheet and the dialog name every setting";

        // A value other than the default, of the row's kind.
        PreferenceValue other = entry.defaultValue;
        // Builds a value of the row's own kind that differs from its default. A bool is flipped,
        // an integer moves to the offered maximum (or to the minimum when the default is the
        // maximum), a colour's green moves between 0.25 and 0.5, and a text becomes the last
        // choice or gains an x. Integer rows must have an offered range, since it is dereferenced
        // here.
        std::visit(
            [&](auto& value) {
                using Value = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<Value, bool>)
                    value = !value;
                else if constexpr (std::is_same_v<Value, int32_t>)
                    value = value == entry.offered->max ? entry.offered->min : entry.offered->max;
                else if constexpr (std::is_same_v<Value, colour4d>)
                    value.g = value.g == 0.25f ? 0.5f : 0.25f;
                else
                    value = entry.choices.empty() ? value + "x" : std::string(entry.choices.back().name);
            },
            other);
        // changed receives the new value, while defaults stays as the comparison.
        DefaultPreferences changed = Defaults();
        const DefaultPreferences defaults = Defaults();
        // SetValue writes through the pair of references, and ValueOf must give back the same
        // alternative and value.
        SetValue(entry, {changed.MainMonitorOnly, changed.settings}, other);
        const PreferenceValue value = ValueOf(entry, changed.MainMonitorOnly, changed.settings);
        // The alternatives match first, so the std::get below cannot throw.
        ASSERT_EQ(value.index(), other.index());
        std::visit(
            [&](const auto& got) {
                const auto& wanted = std::get<std::decay_t<decltype(got)>>(other);
                // Colours compare only r, g and b, since alphas are never stored.
                if constexpr (std::is_same_v<std::decay_t<decltype(got)>, colour4d>)
                    EXPECT_TRUE(got.r == wanted.r && got.g == wanted.g && got.b == wanted.b);
                else
                    EXPECT_EQ(got, wanted);
            },
            value);
        // The view-flag row changes only MainMonitorOnly, and every other row changes only
        // SETTINGS, so SETTINGS equality must see each of those rows' fields.
        const bool viewFlag = std::holds_alternative<ViewFlag>(entry.member);
        EXPECT_EQ(changed.settings == defaults.settings, viewFlag) << "equality is every row's field";
        EXPECT_NE(changed.MainMonitorOnly == defaults.MainMonitorOnly, viewFlag);

        PreferenceStore store(path);
        ASSERT_TRUE(WritePreferences(store, changed.MainMonitorOnly, changed.settings));
        // WritePreferences leaves the mark alone, so it is set by hand before reading back.
        store.setString(kVersionMark, kVersionKey);
        DefaultPreferences read;
        ReadStoredPreferences(store, read.MainMonitorOnly, read.settings);
        EXPECT_EQ(read.settings, changed.settings);
        EXPECT_EQ(read.MainMonitorOnly, changed.MainMonitorOnly);
    }
}

// Key files held as the program wrote and read them before its settings became one table:
// a new store's defaults are written byte for byte as then, and a user's file is read into
// the same values, left as it is, and saved unchanged when nothing changed.
TEST_F(PreferencesTest, HeldKeyFilesAreReadAndWrittenByteForByte) {
    const std::string held = KORVEL_SOURCE_DIR "/tests/front/held/";
    {
        // An empty store's first read must write exactly the held defaults file.
        PreferenceStore store(path);
        DefaultPreferences read;
        ReadPreferences(store, read.MainMonitorOnly, read.settings);
        EXPECT_EQ(ReadWholeFile(path), ReadWholeFile(held + "defaults.zqKorvel3D"));
    }
    const std::string user = ReadWholeFile(held + "user.zqKorvel3D");
    const std::string file = folder / "user";
    WriteWholeFile(file, user);
    SETTINGS expected = StoredDefaults();
    expected.MODE = 1;
    expected.GLYPHSIZE = 22;
    expected.TOT_NUM_LINES = 900;
    expected.FALLSPEED = 120;
    expected.FORWARDSPEED = 35;
    expected.CLOCKSIZE = 150;
    expected.FRAMEDELAY = 33333;
    expected.BATTERYMAXFPS = 0;
    expected.FORWARDMOTION = expected.RANDFORWARDSPEED = expected.CAMROTATION = expected.SHADED2D = false;
    expected.BANNERS = false;
    expected.SIDEWAYSMOTION = expected.SHOWCLOCK = expected.CLOCK12HR = true;
    expected.Col1 = {0.1f, 0.2f, 0.3f, 0.0f};
    expected.Col2 = {0.9f, 0.8f, 0.7f, 0.0f};
    expected.BGCol = {0.05f, 0.0f, 0.25f, 0.0f};
    expected.GLYPHSET = "katakana";
    // Non-ASCII text must come back as the same UTF-8 bytes.
    expected.CUSTOMGLYPHS = "ⲀⲂⲄ αβγ";
    expected.GLYPHFONT = "DejaVu Sans Mono";
    expected.MESSAGE = "Wake up";
    PreferenceStore store(file);
    DefaultPreferences read;
    ReadPreferences(store, read.MainMonitorOnly, read.settings);
    EXPECT_TRUE(read.MainMonitorOnly);
    EXPECT_EQ(read.settings, expected);
    EXPECT_EQ(ReadWholeFile(file), user) << "reading changes nothing";
    ASSERT_TRUE(WritePreferences(store, read.MainMonitorOnly, read.settings));
    EXPECT_EQ(ReadWholeFile(file), user) << "a save of the same values writes the same bytes";
}

TEST_F(PreferencesTest, ASaveWritesEveryValueAndReadsBackTheSame) {
    PreferenceStore store(path);
    bool mainMonitorOnly = false;
    SETTINGS settings;
    ReadPreferences(store, mainMonitorOnly, settings);

    SETTINGS saved;
    saved.MODE = 2;
    saved.GLYPHSIZE = 33;
    saved.TOT_NUM_LINES = 1234;
    saved.FORWARDMOTION = false;
    saved.SIDEWAYSMOTION = true;
    saved.FALLSPEED = -20;
    saved.FORWARDSPEED = -7;
    saved.Col1 = {0.1f, 0.2f, 0.3f, 0.9f};  // alphas are never stored
    saved.Col2 = {0.25f, 0.5f, 0.75f, 0.9f};
    saved.BGCol = {0.01f, 0.02f, 0.03f, 0.9f};
    saved.SHADED2D = false;
    saved.RANDFORWARDSPEED = false;
    saved.SHOWCLOCK = true;
    saved.CLOCK12HR = true;
    saved.CLOCKSIZE = 120;
    saved.CAMROTATION = false;
    // Any UTF-8 comes back byte for byte through the key file's escapes.
    saved.GLYPHSET = "custom";
    saved.CUSTOMGLYPHS = "ⲀⲂⲄⲆ αβγδ";
    saved.GLYPHFONT = " /home/u/fonts/a\\b #1.ttf";
    saved.MESSAGE = "line one\nline two\t\\ [end] ";
    saved.BATTERYMAXFPS = 45;
    ASSERT_TRUE(WritePreferences(store, true, saved));
    const std::string text = ReadWholeFile(path);
    // In the file the newline becomes \n and the backslash \\, while the tab and the trailing
    // blank stay as raw bytes.
    EXPECT_NE(text.find("\nMessage=line one\\nline two\t\\\\ [end] \n"), std::string::npos) << text;
    // The leading blank is written as \s, the backslash is doubled, and the # is kept as it is.
    EXPECT_NE(text.find("\nGlyphFont=\\s/home/u/fonts/a\\\\b #1.ttf\n"), std::string::npos) << text;

    PreferenceStore reader(path);
    EXPECT_EQ(reader.getString("version"), "1.0");
    bool readFlag = false;
    SETTINGS read;
    ReadPreferences(reader, readFlag, read);
    SETTINGS expected = saved;
    // Alphas read back as 0, whatever was saved.
    expected.Col1.a = expected.Col2.a = expected.BGCol.a = 0.0f;
    EXPECT_TRUE(readFlag);
    EXPECT_EQ(read, expected);
}

// A text too long, not UTF-8, or a glyph set of no name the saver knows reads as its default
// with one line naming the key and the file, in a read-write store and a read-only one alike.
TEST_F(PreferencesTest, TextsTheSaverCannotUseReadAsTheirDefaultsWithOneLineEach) {
    struct Case {
        const char* name;
        std::string line;  // as the file holds it
        const char* key;
        std::string read;
        bool refused;
    };
    auto repeated = [](const std::string& text, size_t count) {
        std::string out;
        for (size_t i = 0; i < count; ++i) out += text;
        return out;
    };
    const std::string longest(kMostTextBytes, 'm');
    // 1365 characters of three bytes and one of one: the limit exactly; 1366 of three bytes are
    // fewer characters than the limit but more bytes.
    const std::string coptic = repeated("ⲁ", 1365) + "x", moreCoptic = repeated("ⲁ", 1366);
    // A set name that is unknown, a known name in capitals, an empty name or one with an escaped
    // leading blank all read as design. The read column is the text expected after reading.
    const Case cases[] = {
        {"longest", "Message=" + longest, "Message", longest, false},
        {"too long", "Message=" + longest + "m", "Message", "", true},
        {"longest in characters of three bytes", "CustomGlyphs=" + coptic, "CustomGlyphs", coptic, false},
        {"too long in bytes", "CustomGlyphs=" + moreCoptic, "CustomGlyphs", "", true},
        {"not UTF-8", "GlyphFont=Deja\xff\xfeVu", "GlyphFont", "", true},
        {"a lone continuation byte", "CustomGlyphs=ab\x80", "CustomGlyphs", "", true},
        {"an encoded surrogate", "Message=\xed\xa0\x80", "Message", "", true},
        {"a set", "GlyphSet=hexadecimal", "GlyphSet", "hexadecimal", false},
        {"the custom set", "GlyphSet=custom", "GlyphSet", "custom", false},
        {"no set's name", "GlyphSet=matrix", "GlyphSet", "design", true},
        {"a set's name in capitals", "GlyphSet=Katakana", "GlyphSet", "design", true},
        {"an empty set", "GlyphSet=", "GlyphSet", "design", true},
        {"an escaped blank before the name", "GlyphSet=\\sdna", "GlyphSet", "design", true},
    };
    // Each case runs twice, through ReadPreferences on a writable store and through
    // ReadStoredPreferences on a read-only one; both must give the same values and the same line.
    for (const Case& c : cases) {
        for (const PreferenceStore::Access access :
             {PreferenceStore::Access::ReadWrite, PreferenceStore::Access::ReadOnly}) {
            const bool readOnly = access == PreferenceStore::Access::ReadOnly;
            SCOPED_TRACE(std::string(c.name) + (readOnly ? ", read only" : ""));
            const std::string file = folder / (std::string(c.name) + (readOnly ? " ro" : " rw"));
            // Every file is marked, so the one key alone decides what is read.
            WriteWholeFile(file, "[Strings]\nversion=1.0\n" + c.line + "\n");
            const std::string before = ReadWholeFile(file);
            PreferenceStore store(file, access);
            bool mainMonitorOnly = false;
            SETTINGS settings;
            testing::internal::CaptureStderr();
            if (readOnly)
                ReadStoredPreferences(store, mainMonitorOnly, settings);
            else
                ReadPreferences(store, mainMonitorOnly, settings);
            const std::string said = testing::internal::GetCapturedStderr();
            SETTINGS expected = StoredDefaults();
            // The expected record is built by writing c.read into the defaults through the row
            // found for c.key.
            const PreferenceFields fields{mainMonitorOnly, expected};
            SetValue(*FindPreference(c.key), fields, c.read);
            EXPECT_EQ(settings, expected);
            EXPECT_EQ(ReadWholeFile(file), before) << "reading changes nothing";
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), c.refused ? 1 : 0) << said;
            if (c.refused) {
                // The line names the key and the file and quotes the value used, for example using
                // 'design'.
                EXPECT_NE(said.find(std::string("preference ") + c.key + " in " + file), std::string::npos) << said;
                EXPECT_NE(said.find("using '" + c.read + "'"), std::string::npos) << said;
            }
        }
    }
}

// A file the last version wrote (version=1.0, none of the glyph keys) keeps every value it has
// and reads the new keys as their defaults, without a line; a save then adds them.
TEST_F(PreferencesTest, AFileWithoutTheGlyphKeysKeepsItsValuesAndGetsTheirDefaults) {
    const std::string old =
        "# Korvel 3D preferences: one group per kind of value (text, true/false, whole numbers,\n"
        "# decimals). Without the line version=1.0 the whole file is kept aside as zqKorvel3D.old\n"
        "# and the defaults are written; a missing or unreadable value reads as its default.\n"
        "[Strings]\nversion=1.0\n\n"
        "[Booleans]\nMainMonitorOnly=true\nMoveForward=false\nMoveSideways=true\nRandomForward=true\n"
        "ShowClock=true\nClock12Hr=false\nCamRotation=true\nShaded2D=false\nBanners=false\n\n"
        "[Integers]\nGlyphSize=31\nLineDensity=1500\nFallSpeed=120\nForwardSpeed=40\nClockSize=200\n"
        "3DMode=1\nFrameDelay=20000\n\n"
        "[Floats]\nCol1R=0.25\nCol1G=0.5\nCol1B=0.75\nCol2R=1\nCol2G=0\nCol2B=0.5\nBGColR=0.125\n"
        "BGColG=0\nBGColB=0.25\n";
    SETTINGS expected = StoredDefaults();
    expected.MODE = 1;
    expected.GLYPHSIZE = 31;
    expected.TOT_NUM_LINES = 1500;
    expected.FALLSPEED = 120;
    expected.FORWARDSPEED = 40;
    expected.CLOCKSIZE = 200;
    expected.FRAMEDELAY = 20000;
    expected.FORWARDMOTION = false;
    expected.SIDEWAYSMOTION = true;
    expected.SHOWCLOCK = true;
    expected.SHADED2D = false;
    expected.BANNERS = false;
    expected.Col1 = {0.25f, 0.5f, 0.75f, 0.0f};
    expected.Col2 = {1.0f, 0.0f, 0.5f, 0.0f};
    expected.BGCol = {0.125f, 0.0f, 0.25f, 0.0f};
    // Read-only first, then read-write; the file is written again before each pass, so both passes
    // see the same old text.
    for (const PreferenceStore::Access access :
         {PreferenceStore::Access::ReadOnly, PreferenceStore::Access::ReadWrite}) {
        WriteWholeFile(path, old);
        PreferenceStore store(path, access);
        bool mainMonitorOnly = false;
        SETTINGS settings;
        testing::internal::CaptureStderr();
        if (access == PreferenceStore::Access::ReadOnly)
            ReadStoredPreferences(store, mainMonitorOnly, settings);
        else
            ReadPreferences(store, mainMonitorOnly, settings);
        // No stderr line: missing glyph keys are not an error.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(mainMonitorOnly);
        EXPECT_EQ(settings, expected);
        EXPECT_EQ(settings.GLYPHSET, "design");
        EXPECT_EQ(ReadWholeFile(path), old) << "reading changes nothing";
    }
    PreferenceStore store(path);
    // Saving a changed GlyphSet adds the glyph keys, and reading back must equal what was saved.
    SETTINGS changed = expected;
    changed.GLYPHSET = "katakana";
    ASSERT_TRUE(WritePreferences(store, true, changed));
    PreferenceStore reader(path);
    bool mainMonitorOnly = false;
    SETTINGS read;
    ReadPreferences(reader, mainMonitorOnly, read);
    EXPECT_EQ(read, changed);
    EXPECT_EQ(reader.getString("version"), "1.0");
    // After the save the Message key is present, holding its empty default.
    EXPECT_EQ(reader.getString("Message"), "");
}

TEST_F(PreferencesTest, ASaveNeverTouchesTheMark) {
    {
        PreferenceStore store(path);
        // A mark other than 1.0, so a save that rewrote it would show.
        store.setString("0.9", "version");
        ASSERT_TRUE(store.synchronize());
    }
    PreferenceStore store(path);
    // The defaults are saved, but 1.0 must not replace the 0.9 mark.
    ASSERT_TRUE(WritePreferences(store, false, StoredDefaults()));
    EXPECT_EQ(PreferenceStore(path).getString("version"), "0.9");
}

TEST_F(PreferencesTest, ACorruptFileIsKeptAsideAndTheDefaultsWritten) {
    const std::string garbage =
        "\x7f"
        "ELF garbage\nno groups here\n";
    WriteWholeFile(path, garbage);
    // Capture starts before the store is built, so a line printed while the file is parsed also
    // counts toward the one allowed.
    testing::internal::CaptureStderr();
    PreferenceStore store(path);
    bool mainMonitorOnly = true;
    SETTINGS settings;
    ReadPreferences(store, mainMonitorOnly, settings);
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    // The unparsable file is kept as zqKorvel3D.corrupt, not .old.
    EXPECT_EQ(ReadWholeFile(folder / "zqKorvel3D.corrupt"), garbage);
    EXPECT_EQ(settings, StoredDefaults());
    ExpectFileHoldsDefaults(path);
}

TEST_F(PreferencesTest, TheViewsShareTheModuleStoreInTheConfigFolder) {
    {
        // The overloads without a store use the shared store in KORVEL3D_CONFIG_DIR, named
        // zqKorvel3D.
        ScopedEnvironment environment{{"KORVEL3D_CONFIG_DIR", folder.path()}};
        bool mainMonitorOnly = true;
        SETTINGS settings;
        ReadPreferences(mainMonitorOnly, settings);
        SETTINGS changed = settings;
        changed.GLYPHSIZE = 25;
        EXPECT_TRUE(WritePreferences(false, changed));
        // The shared store's path is the fixture's path in this folder.
        EXPECT_EQ(PreferenceStore::sharedStore("zqKorvel3D").path(), path);
    }

    // Outside the scope the variable is restored, and a fresh store on the path still reads 25, so
    // the save reached the file.
    EXPECT_EQ(PreferenceStore(path).getInteger("GlyphSize"), 25);
}

}  // namespace
