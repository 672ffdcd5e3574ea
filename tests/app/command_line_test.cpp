// The command line: host modes, one option per preference, and the errors for bad values.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/option_table.h"
#include "front/default_settings.h"
#include "tests/support/scoped_environment.h"

namespace {

// The parser's result next to the error text it writes; the tests read error only when line is
// empty.
struct Parsed {
    std::optional<CommandLine> line;
    std::string error;
};

// Builds an argv as main receives it: the program name first so that argc counts it, one pointer
// into each string's own buffer, and a closing null. args is taken by value, so data() yields
// writable characters that outlive the parse.
Parsed Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "korvel3d");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    Parsed parsed;
    parsed.line = ParseCommandLine(static_cast<int>(args.size()), argv.data(), &parsed.error);
    return parsed;
}

// The stored defaults with the command line's overrides on top.
DefaultPreferences Applied(const std::vector<std::string>& args) {
    const Parsed parsed = Parse(args);
    // A refused line is recorded as a failure here, yet the defaults are still returned, so the
    // caller's comparison fails too.
    EXPECT_TRUE(parsed.line) << parsed.error;
    DefaultPreferences record = Defaults();
    // applyOverrides writes MainMonitorOnly as well as the settings, which is why the whole record
    // comes back.
    if (parsed.line) parsed.line->applyOverrides(record.MainMonitorOnly, record.settings);
    return record;
}

// Keeps XScreenSaver's variable out of the tests that do not set it.
class CommandLineTest : public ::testing::Test {
protected:
    // XSCREENSAVER_WINDOW starts unset in every test, because its value alone turns an empty
    // command line into hack mode; tests that need it set or unset it through this member.
    ScopedEnvironment environment{{"XSCREENSAVER_WINDOW", std::nullopt}};
};

TEST_F(CommandLineTest, HostModesAndTheirValues) {
    struct Case {
        std::vector<std::string> args;
        HostMode mode;
        int width, height;
        unsigned long windowId;
    };
    // Zero width, height or window id means none was given. An empty line means full screen, and a
    // leading 0 in a decimal id is not octal: 010 gives 10.
    const Case cases[] = {
        {{}, HostMode::FullScreen, 0, 0, 0},
        {{"--window"}, HostMode::Window, 0, 0, 0},
        {{"--window", "800x600"}, HostMode::Window, 800, 600, 0},
        {{"-window", "--size", "640x480"}, HostMode::Window, 640, 480, 0},
        {{"--window=320x200"}, HostMode::Window, 320, 200, 0},
        {{"--window-id", "0x2a00007"}, HostMode::Hack, 0, 0, 0x2a00007},
        {{"-window-id", "12345"}, HostMode::Hack, 0, 0, 12345},
        {{"--window-id", "010"}, HostMode::Hack, 0, 0, 10},  // decimal, never octal
        {{"--window-id=0X1F"}, HostMode::Hack, 0, 0, 0x1f},
        {{"-root"}, HostMode::Hack, 0, 0, 0},
        {{"--configure"}, HostMode::Configure, 0, 0, 0},
        {{"--gl-info"}, HostMode::GLInfo, 0, 0, 0},
        {{"--version"}, HostMode::Version, 0, 0, 0},
        {{"-V"}, HostMode::Version, 0, 0, 0},
        {{"-h"}, HostMode::Help, 0, 0, 0},
        // --help and --version win over every other mode, the first of them over the other.
        {{"--render", "d", "--help"}, HostMode::Help, 0, 0, 0},
        {{"--version", "--help"}, HostMode::Version, 0, 0, 0},
        {{"--help", "--frames", "3"}, HostMode::Help, 0, 0, 0},
    };
    // Every case must parse, and width, height and window id are checked in all of them, so a mode
    // that picked up a stray size or id would fail.
    for (const Case& c : cases) {
        const Parsed parsed = Parse(c.args);
        ASSERT_TRUE(parsed.line) << ::testing::PrintToString(c.args) << ": " << parsed.error;
        EXPECT_EQ(parsed.line->mode, c.mode) << ::testing::PrintToString(c.args);
        EXPECT_EQ(parsed.line->width, c.width) << ::testing::PrintToString(c.args);
        EXPECT_EQ(parsed.line->height, c.height) << ::testing::PrintToString(c.args);
        EXPECT_EQ(parsed.line->windowId, c.windowId) << ::testing::PrintToString(c.args);
    }
    // -root chooses hack mode with window id 0 and also marks root; --preview sets its own flag
    // beside --window.
    EXPECT_TRUE(Parse({"-root"}).line->root);
    EXPECT_TRUE(Parse({"--preview", "--window"}).line->preview);
    // --preview is one of the modes --size may go with, so the size is taken with no --window.
    const Parsed preview = Parse({"--preview", "--size", "200x150"});
    ASSERT_TRUE(preview.line) << preview.error;
    EXPECT_EQ(preview.line->width, 200);
}

TEST_F(CommandLineTest, RenderOptions) {
    const Parsed parsed =
        Parse({"--fps", "30", "--render", "out", "--frames", "12", "--size", "160x90", "--seed", "7"});
    ASSERT_TRUE(parsed.line) << parsed.error;
    EXPECT_EQ(parsed.line->mode, HostMode::Render);
    EXPECT_EQ(parsed.line->renderFolder, "out");
    EXPECT_EQ(parsed.line->frames, 12);
    EXPECT_EQ(parsed.line->width, 160);
    EXPECT_EQ(parsed.line->height, 90);
    EXPECT_DOUBLE_EQ(parsed.line->fps, 30.0);
    EXPECT_EQ(parsed.line->seed, 7u);
    // With --render, --fps gives the frame times and does not turn on the shown rate.
    EXPECT_FALSE(parsed.line->showFrameRate);

    // Single dashes are accepted here too; without --fps or --seed, render runs at 60 frames a
    // second with no seed.
    const Parsed defaults = Parse({"-render", "out", "-frames", "1"});
    ASSERT_TRUE(defaults.line) << defaults.error;
    EXPECT_DOUBLE_EQ(defaults.line->fps, 60.0);
    EXPECT_FALSE(defaults.line->seed);

    // Without --render, --fps prints the frame rate, as XScreenSaver's -fps asks.
    const Parsed shown = Parse({"-root", "-fps"});
    ASSERT_TRUE(shown.line) << shown.error;
    EXPECT_TRUE(shown.line->showFrameRate);
}

TEST_F(CommandLineTest, XScreenSaverWindowFromTheEnvironment) {
    environment.set("XSCREENSAVER_WINDOW", "0x1e00003");
    // An empty line and -root both take their window id from the variable, 0x1e00003 read as hex.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"-root"}}) {
        const Parsed parsed = Parse(args);
        ASSERT_TRUE(parsed.line) << parsed.error;
        EXPECT_EQ(parsed.line->mode, HostMode::Hack);
        EXPECT_EQ(parsed.line->windowId, 0x1e00003u);
    }
    // An explicit mode is not overruled by the variable.
    EXPECT_EQ(Parse({"--window"}).line->mode, HostMode::Window);
    // A --window-id given on the line wins over the variable's id.
    EXPECT_EQ(Parse({"--window-id", "99"}).line->windowId, 99u);

    environment.set("XSCREENSAVER_WINDOW", "garbage");
    const Parsed bad = Parse({});
    EXPECT_FALSE(bad.line);
    // A variable that holds no id refuses the whole line, even one that asks for nothing, and the
    // error quotes its value.
    EXPECT_EQ(bad.error,
              "XSCREENSAVER_WINDOW holds 'garbage', not an X window id (decimal or 0x hex, 1 to 0x1fffffff)");
    // 0x100000000 is above the 0x1fffffff bound the message names, so -root cannot save the line
    // either.
    setenv("XSCREENSAVER_WINDOW", "0x100000000", 1);
    EXPECT_FALSE(Parse({"-root"}).line);
}

// One option of each kind, by name, changes exactly its own field.
TEST_F(CommandLineTest, EachKindOfOptionChangesItsField) {
    // Each case restarts from Defaults, so a field the option should not touch shows up as a
    // mismatch.
    DefaultPreferences expected = Defaults();
    expected.settings.GLYPHSIZE = 42;
    EXPECT_EQ(Applied({"--glyph-size", "42"}).settings, expected.settings);

    expected = Defaults();
    // 0x80 is 128, hence 128/255 for the green; the fourth component stays 0 for a colour given as
    // text.
    expected.settings.Col1 = {1.0f, 128 / 255.0f, 0.0f, 0.0f};
    EXPECT_EQ(Applied({"--code-colour", "#FF8000"}).settings, expected.settings);
    // Six digits are taken without '#', and with one dash as with two.
    EXPECT_EQ(Applied({"-code-colour", "ff8000"}).settings, expected.settings);

    expected = Defaults();
    expected.settings.BGCol = {16 / 255.0f, 32 / 255.0f, 48 / 255.0f, 0.0f};
    EXPECT_EQ(Applied({"--background-colour=#102030"}).settings, expected.settings);
    // The short form and an X colour name, as a user types them.
    expected.settings.BGCol = {1.0f, 1.0f, 0.0f, 0.0f};
    // #ff0 doubles each digit to ff ff 00, which is 1, 1, 0; Yellow, looked up among X's colour
    // names, gives the same.
    EXPECT_EQ(Applied({"--background-colour", "#ff0"}).settings, expected.settings);
    EXPECT_EQ(Applied({"--background-colour", "Yellow"}).settings, expected.settings);

    expected = Defaults();
    expected.settings.SHOWCLOCK = true;
    expected.settings.CAMROTATION = false;
    // Flags are negated with a no- prefix, and one dash works like two.
    EXPECT_EQ(Applied({"--clock", "-no-rotate"}).settings, expected.settings);

    EXPECT_TRUE(Applied({"-main-monitor-only"}).MainMonitorOnly);
    // -main-monitor-only changes the record's other field and leaves every setting at its default.
    EXPECT_EQ(Applied({"-main-monitor-only"}).settings, Defaults().settings);

    expected = Defaults();
    // --mode stores the index of its choice: 3d is 0, 2d is 1 and random is 2, in the order its
    // error lists them; case does not matter, as 3D shows.
    expected.settings.MODE = 1;
    EXPECT_EQ(Applied({"--mode", "2d"}).settings, expected.settings);
    EXPECT_EQ(Applied({"--mode", "random"}).settings.MODE, 2u);
    EXPECT_EQ(Applied({"--mode", "2d", "--mode", "3D"}).settings.MODE, 0u);  // the last one wins

    EXPECT_EQ(Applied({"--clock-size", "300"}).settings.CLOCKSIZE, 300u);
    EXPECT_EQ(Applied({"--lines", "50"}).settings.TOT_NUM_LINES, 50);
    EXPECT_EQ(Applied({"--battery-max-fps", "0"}).settings.BATTERYMAXFPS, 0);  // no cap
    // 240 is the top of the range that the error for 241 names, spelled here with one dash.
    EXPECT_EQ(Applied({"-battery-max-fps", "240"}).settings.BATTERYMAXFPS, 240);
}

// Every option in the table, in both spellings and by each of its names, sets its own
// setting and nothing else, typed as its row is.
TEST_F(CommandLineTest, EveryOptionSetsItsKeysOnly) {
    // For each row, expected is changed through SetValue with the value the typed option should
    // give, then compared with what parsing and applying produce.
    for (const PreferenceEntry& entry : PreferenceTable()) {
        // Rows without an option name are preferences with no command-line form.
        if (!entry.option.name) continue;
        std::vector<std::string> value;
        DefaultPreferences expected = Defaults();
        const PreferenceFields fields{expected.MainMonitorOnly, expected.settings};
        bool negated = false;
        switch (entry.kind()) {
            case PreferenceKind::Whole: {
                if (!entry.choices.empty()) {
                    // A whole number with named choices is typed as the second choice's name and
                    // stored as index 1.
                    value = {entry.choices[1].name};
                    SetValue(entry, fields, int32_t{1});
                    break;
                }
                // Typed as whichever bound differs from the default, so that the field changes:
                // for a row offering 5 to 60, a default of 5 is tested with 60 and a default of 20
                // with 5.
                const int32_t number = std::get<int32_t>(entry.defaultValue) == entry.offered->min ? entry.offered->max
                                                                                                   : entry.offered->min;
                value = {std::to_string(number)};
                SetValue(entry, fields, number);
                break;
            }
            case PreferenceKind::Flag:
                // A flag that is on by default is tested in its no- form, which sets it to false;
                // a flag that is off by default is typed plainly. No value follows either.
                negated = std::get<bool>(entry.defaultValue);
                SetValue(entry, fields, !negated);
                break;
            case PreferenceKind::Colour:
                // The expected colour is built from the same three bytes, 0x33, 0x66 and 0x99,
                // each over 255.
                value = {"#336699"};
                SetValue(entry, fields, colour4d{0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f});
                break;
            case PreferenceKind::Text:
                if (!entry.choices.empty()) {
                    // A text row with choices is given dna, one of the glyph set names.
                    value = {"dna"};
                    SetValue(entry, fields, std::string("dna"));
                } else {
                    // Free text begins with a space and holds non-ASCII letters, a backslash and a
                    // second space, so the value must come through untouched.
                    value = {" ⲁβ\\ x"};
                    SetValue(entry, fields, value[0]);
                }
                break;
        }
        // The main name comes first, then each alias; every one is tried with one dash and with
        // two, so each row is parsed at least twice.
        std::vector<const char*> names = entry.option.aliases;
        names.insert(names.begin(), entry.option.name);
        for (const char* name : names)
            for (const char* dashes : {"-", "--"}) {
                // The no- goes between the dashes and the name, as in --no-clock.
                std::vector<std::string> spelled = {dashes + std::string(negated ? "no-" : "") + name};
                spelled.insert(spelled.end(), value.begin(), value.end());
                const DefaultPreferences applied = Applied(spelled);
                // Both the settings and MainMonitorOnly are compared, so an option that also
                // touched the other field would fail.
                EXPECT_EQ(applied.settings, expected.settings) << spelled[0];
                EXPECT_EQ(applied.MainMonitorOnly, expected.MainMonitorOnly) << spelled[0];
            }
    }
}

TEST_F(CommandLineTest, BadValuesGiveOneLineNamingTheOptionAndItsRange) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // Each message is one line naming the option as it was typed, one dash or two, and quoting the
    // refused value; a missing value says needs instead. A bad argument fails the line even beside
    // --help or --version, unlike the mode cases where --help wins. UTF-8 errors give a byte's
    // position counted from 1: in 'ok ' followed by two bad bytes, the first bad one is byte 4.
    const Case cases[] = {
        {{"--glyph-size", "4"}, "--glyph-size takes a whole number from 5 to 60, not '4'"},
        {{"--configure", "--mode", "2d"},
         "--mode sets a value for one run and cannot be combined with --configure, which edits the stored settings"},
        {{"-no-clock", "-configure"},
         "-no-clock sets a value for one run and cannot be combined with -configure, which edits the stored settings"},
        {{"-glyph-size", "61"}, "-glyph-size takes a whole number from 5 to 60, not '61'"},
        {{"--lines", "many"}, "--lines takes a whole number from 50 to 5000, not 'many'"},
        {{"--fall-speed", "12.5"}, "--fall-speed takes a whole number from 0 to 300, not '12.5'"},
        {{"--forward-speed", "101"}, "--forward-speed takes a whole number from 0 to 100, not '101'"},
        {{"--clock-size=19"}, "--clock-size takes a whole number from 20 to 300, not '19'"},
        {{"--clock-size"}, "--clock-size needs a whole number from 20 to 300"},
        {{"--battery-max-fps", "241"}, "--battery-max-fps takes a whole number from 0 to 240, not '241'"},
        {{"--code-colour", "#12345"}, "--code-colour takes a colour (#rgb, #rrggbb or an X colour name), not '#12345'"},
        {{"--highlight-colour", "greeen"},
         "--highlight-colour takes a colour (#rgb, #rrggbb or an X colour name), not 'greeen'"},
        {{"--background-colour"}, "--background-colour needs a colour (#rgb, #rrggbb or an X colour name)"},
        {{"--mode", "4d"}, "--mode takes one of 3d, 2d, random, not '4d'"},
        {{"--clock=yes"}, "--clock takes no value"},
        {{"--window", "0x10"}, "--window takes a size WxH, each side 1 to 16384, not '0x10'"},
        {{"--render", "d", "--frames", "1", "--size", "100x"},
         "--size takes a size WxH, each side 1 to 16384, not '100x'"},
        {{"--render", "d"}, "--render needs --frames N"},
        {{"--render", "d", "--frames", "0"}, "--frames takes a whole number from 1 to 1000000, not '0'"},
        {{"--render", "d", "--frames", "1", "--fps=0"},
         "--fps takes a frame rate from 0.1 to 1000 (a frame over 10 s is skipped as a pause), not '0'"},
        // Below 0.1 every frame would be skipped as a pause and every PNG blank.
        {{"--render", "d", "--frames", "1", "--fps", "0.09"},
         "--fps takes a frame rate from 0.1 to 1000 (a frame over 10 s is skipped as a pause), not '0.09'"},
        {{"--fps", "abc"},
         "--fps takes a frame rate from 0.1 to 1000 (a frame over 10 s is skipped as a pause), not 'abc'"},
        {{"--window-id", "0x"}, "--window-id takes an X window id (decimal or 0x hex, 1 to 0x1fffffff), not '0x'"},
        {{"--window-id", "12a"}, "--window-id takes an X window id (decimal or 0x hex, 1 to 0x1fffffff), not '12a'"},
        {{"--window-id", "-5"}, "--window-id takes an X window id (decimal or 0x hex, 1 to 0x1fffffff), not '-5'"},
        {{"--window-id", "4294967297"},
         "--window-id takes an X window id (decimal or 0x hex, 1 to 0x1fffffff), not '4294967297'"},
        {{"--window-id", "0x20000000"},
         "--window-id takes an X window id (decimal or 0x hex, 1 to 0x1fffffff), not '0x20000000'"},
        {{"--frames", "3"}, "--frames applies only to --render"},
        {{"--fps", "30"}, "--fps takes a frame rate only with --render"},
        {{"--size", "10x10"}, "--size applies only to --render, --window and --preview"},
        {{"-root", "--size", "10x10"}, "--size applies only to --render, --window and --preview"},
        {{"--render", "d", "--window"}, "--window cannot be combined with --render"},
        {{"--window-id", "0xZZ"}, "--window-id takes an X window id (decimal or 0x hex, 1 to 0x1fffffff), not '0xZZ'"},
        {{"--seed", "-1"}, "--seed takes a whole number from 0 to 4294967295, not '-1'"},
        {{"--glitter"}, "unknown option '--glitter' (try --help)"},
        {{"--no-mode"}, "unknown option '--no-mode' (try --help)"},
        {{"stray"}, "unexpected argument 'stray' (try --help)"},
        // A bad argument is refused whatever else the line asks for.
        {{"--window", "--help", "--no-such-option"}, "unknown option '--no-such-option' (try --help)"},
        {{"--version", "extra"}, "unexpected argument 'extra' (try --help)"},
        {{"--help", "--lines", "many"}, "--lines takes a whole number from 50 to 5000, not 'many'"},
        {{"--glyphs", ""},
         "--glyphs takes a glyph set (design, katakana, latin, digits, binary, hexadecimal, dna or custom) or "
         "characters, not ''"},
        {{"--glyphs"}, "--glyphs needs a text"},
        // The bytes themselves are not echoed: only where they go wrong.
        {{"--message", "ok \xff\xfe"}, "--message takes UTF-8 text, and byte 4 of its value is not"},
        {{"-glyphs", "\xce"}, "-glyphs takes UTF-8 text, and byte 1 of its value is not"},
        {{"--custom-glyphs", "a\xed\xa0\x80"}, "--custom-glyphs takes UTF-8 text, and byte 2 of its value is not"},
        {{"--font", std::string(4097, 'x')}, "--font takes at most 4096 bytes of text, not 4097"},
    };
    for (const Case& c : cases) {
        const Parsed parsed = Parse(c.args);
        // No line comes back once any argument is refused.
        EXPECT_FALSE(parsed.line) << ::testing::PrintToString(c.args);
        EXPECT_EQ(parsed.error, c.error) << ::testing::PrintToString(c.args);
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
    }
}

// A set's name, in any case, chooses it; any other text is the custom set's characters,
// taken byte for byte; --custom-glyphs sets the characters only, even to a set's name.
TEST_F(CommandLineTest, GlyphsFontAndMessageTakeAnyUtf8Text) {
    struct Case {
        std::vector<std::string> args;
        std::string set, characters, font, message;
    };
    // 4096 bytes is the most a text takes, as the --font case of 4097 in the errors test shows.
    const std::string longest(4096, 'y');
    // A set's name in any case chooses that set in lower case; any other text selects custom and
    // becomes its characters. --custom-glyphs sets only the characters, so a set given later still
    // wins, and characters from an earlier --glyphs stay when a later one names a set. Without
    // --glyphs the set stays design.
    const Case cases[] = {
        {{"--glyphs", "katakana"}, "katakana", "", "", ""},
        {{"-glyphs", "DNA"}, "dna", "", "", ""},
        {{"--glyphs=Hexadecimal"}, "hexadecimal", "", "", ""},
        {{"--glyphs", "custom"}, "custom", "", "", ""},
        {{"--glyphs", "ⲀⲂⲄ αβγ"}, "custom", "ⲀⲂⲄ αβγ", "", ""},
        {{"--glyphs", "01"}, "custom", "01", "", ""},
        {{"--glyphs", "latin1"}, "custom", "latin1", "", ""},
        {{"--glyphs", "custom", "--custom-glyphs", "dna"}, "custom", "dna", "", ""},
        {{"--custom-glyphs", "<>", "--glyphs", "binary"}, "binary", "<>", "", ""},
        {{"--glyphs", "ab", "--glyphs", "digits"}, "digits", "ab", "", ""},  // the last set given wins
        {{"--font", "DejaVu Sans Mono Bold 12"}, "design", "", "DejaVu Sans Mono Bold 12", ""},
        {{"--font=/usr/share/fonts/a b.ttf"}, "design", "", "/usr/share/fonts/a b.ttf", ""},
        {{"--message", " line\none \\ two"}, "design", "", "", " line\none \\ two"},
        {{"--message", longest}, "design", "", "", longest},
        {{"--message", ""}, "design", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const SETTINGS applied = Applied(c.args).settings;
        EXPECT_EQ(applied.GLYPHSET, c.set);
        EXPECT_EQ(applied.CUSTOMGLYPHS, c.characters);
        EXPECT_EQ(applied.GLYPHFONT, c.font);
        EXPECT_EQ(applied.MESSAGE, c.message);
    }
}

// Under XScreenSaver a text that is not UTF-8 is set aside like any bad value: the saver runs
// with the default and one notice.
TEST_F(CommandLineTest, TheHackRunsWithTheDefaultForTextThatIsNotUtf8) {
    // -root makes this hack mode, so the bad -glyphs is set aside with one notice while -message
    // still applies.
    const Parsed parsed = Parse({"-root", "-glyphs", "\xff", "-message", "hi"});
    ASSERT_TRUE(parsed.line) << parsed.error;
    ASSERT_EQ(parsed.line->notices.size(), 1u);
    EXPECT_EQ(parsed.line->notices[0], "-glyphs takes UTF-8 text, and byte 1 of its value is not; its default is used");
    DefaultPreferences record = Defaults();
    // Stored values are put in first, to show that the set-aside option's default replaces them
    // rather than leaving them in place.
    record.settings.GLYPHSET = "katakana";
    record.settings.CUSTOMGLYPHS = "stored";
    parsed.line->applyOverrides(record.MainMonitorOnly, record.settings);
    EXPECT_EQ(record.settings.GLYPHSET, "design");
    // The custom characters fall back too, since the refused text would have set both the set and
    // the characters.
    EXPECT_EQ(record.settings.CUSTOMGLYPHS, "");
    EXPECT_EQ(record.settings.MESSAGE, "hi");
}

// The help text is written from the tables; every option in them is one the parser takes.
TEST_F(CommandLineTest, HelpListsEveryOptionAndTheParserTakesThem) {
    const std::string help = HelpText();
    // Each line of the help stays within 79 bytes, counted between newlines.
    for (size_t start = 0, end; start < help.size(); start = end + 1) {
        end = help.find('\n', start);
        EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
    }
    // Every place the settings file may be, and the atlas cache.
    for (const char* place : {"~/.config/korvel3d/zqKorvel3D", "$XDG_CONFIG_HOME/korvel3d", "$KORVEL3D_CONFIG_DIR",
                              "~/.cache/korvel3d", "$XDG_CACHE_HOME/korvel3d", "~/.xscreensaver"})
        EXPECT_NE(help.find(place), std::string::npos) << place;
    for (const PreferenceEntry& entry : PreferenceTable()) {
        if (!entry.option.name) continue;
        const std::string name = entry.option.name;
        // Builds the start of the line as the help prints it: --name, each alias after a comma,
        // then --no-name for a flag or a space and the Metavar for a value, indented two spaces.
        std::string shown = "--" + name;
        for (const char* alias : entry.option.aliases) shown += std::string(", --") + alias;
        shown += entry.kind() == PreferenceKind::Flag ? ", --no-" + name : " " + Metavar(entry);
        EXPECT_NE(help.find("  " + shown), std::string::npos) << name;
        // Whole numbers with no named choices also show their range, as in (5 to 60).
        if (entry.kind() == PreferenceKind::Whole && entry.choices.empty()) {
            const PreferenceBounds range = *entry.offered;
            EXPECT_NE(help.find("(" + std::to_string(range.min) + " to " + std::to_string(range.max) + ")"),
                      std::string::npos)
                << name;
        }
    }
    // A working command line for each host option; a new option needs one here.
    const std::map<std::string, std::vector<std::string>> samples = {
        {"window", {"--window"}},
        {"window-id", {"--window-id", "0x400001"}},
        {"background", {"--background"}},
        {"backend", {"--backend", "wayland"}},
        {"root", {"-root"}},
        {"preview", {"--preview"}},
        {"background", {"--background"}},
        {"backend", {"--backend", "wayland"}},
        {"render", {"--render", "d", "--frames", "1"}},
        {"frames", {"--frames", "2", "--render", "d"}},
        {"size", {"--size", "20x10", "--window"}},
        {"fps", {"--fps"}},
        {"seed", {"--seed", "3"}},
        {"configure", {"--configure"}},
        {"gl-info", {"--gl-info"}},
        {"help", {"--help"}},
        {"version", {"--version"}},
        {"max-fps", {"--max-fps", "30"}},
        {"delay", {"-delay", "20000"}},
        {"showfps", {"-showfps"}},
        {"verbose", {"--verbose"}},
        {"stored-settings", {"-root", "--stored-settings"}},
    };
    // Each host option must appear in the help by its spellings and have a sample above that
    // parses; a new host option without a sample stops the test at the ASSERT.
    for (const HostOption& option : HostOptions()) {
        EXPECT_NE(help.find(option.spellings), std::string::npos) << option.name;
        const auto sample = samples.find(option.name);
        ASSERT_NE(sample, samples.end()) << option.name;
        const Parsed parsed = Parse(sample->second);
        EXPECT_TRUE(parsed.line) << option.name << ": " << parsed.error;
    }
}

// Under XScreenSaver a preference option's unusable value gives that preference's default
// and one notice, whichever way hack mode is chosen and wherever the option stands; other
// options' bad values, and a bad value beside --help, are still errors.
TEST_F(CommandLineTest, TheHackSetsABadPreferenceValueAsideForItsDefault) {
    struct Case {
        std::vector<std::string> args;
        const char* environmentWindow;  // XSCREENSAVER_WINDOW, or null
        const char* option;             // the one option its one notice names
    };
    // Hack mode comes from --window-id, from -root in any position, or from the environment
    // variable; each case has exactly one bad preference value.
    const Case cases[] = {
        {{"--window-id", "0x400001", "--background-colour", "reed"}, nullptr, "--background-colour"},
        {{"--background-colour", "reed", "-root"}, nullptr, "--background-colour"},
        {{"-root", "--glyph-size", "4"}, "0x400001", "--glyph-size"},
        {{"--mode", "4d"}, "0x400001", "--mode"},
        {{"-root", "--clock=yes", "--stored-settings"}, "0x400001", "--clock"},
        {{"-root", "--lines"}, nullptr, "--lines"},
        // A good value before a bad one of the same option: the default, not the first value.
        {{"-root", "--code-colour", "#f00", "--code-colour", "#ff"}, nullptr, "--code-colour"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // Set or unset every time, because the previous case may have left the variable set.
        if (c.environmentWindow)
            environment.set("XSCREENSAVER_WINDOW", c.environmentWindow);
        else
            environment.unset("XSCREENSAVER_WINDOW");
        const Parsed parsed = Parse(c.args);
        ASSERT_TRUE(parsed.line) << parsed.error;
        EXPECT_EQ(parsed.line->mode, HostMode::Hack);
        ASSERT_EQ(parsed.line->notices.size(), 1u);
        const std::string& notice = parsed.line->notices[0];
        // rfind at position 0 succeeds only when the notice starts with the option's name.
        EXPECT_EQ(notice.rfind(c.option, 0), 0u) << notice;
        EXPECT_NE(notice.find("default"), std::string::npos) << notice;
        EXPECT_EQ(notice.find('\n'), std::string::npos) << notice;
        DefaultPreferences record = Defaults();
        parsed.line->applyOverrides(record.MainMonitorOnly, record.settings);
        // After applying, every setting equals its default: in the #f00 then #ff case the earlier
        // good colour is dropped too.
        EXPECT_EQ(record.settings, Defaults().settings);
    }
    environment.unset("XSCREENSAVER_WINDOW");
    // With the variable gone, -root still parses, and --stored-settings sets its flag.
    EXPECT_TRUE(Parse({"-root", "--stored-settings"}).line->storedSettings);
    // No notice is made when every value is usable.
    EXPECT_TRUE(Parse({"-root"}).line->notices.empty());
    // These still fail in hack mode: a bad value beside --help, a bad -delay, which is no
    // preference, and an unknown option beside a bad preference value; a bad preference value
    // outside hack mode fails too.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-root", "--help", "--lines", "many"},
                                                 {"-root", "-delay", "-1"},
                                                 {"-root", "--glyph-size", "4", "--bogus"},
                                                 {"--window", "--glyph-size", "4"}}) {
        const Parsed parsed = Parse(args);
        EXPECT_FALSE(parsed.line) << ::testing::PrintToString(args);
    }
}

// The frame-rate cap is one setting, the least time between frames, however it is spelled,
// and it and -showfps are taken in every mode (XScreenSaver passes them with -root; a cap
// has nothing to slow in --render, whose frame times --fps sets). The frame rate is shown
// with -showfps or --fps without a rate, --render included; --fps F there only sets frame times.
TEST_F(CommandLineTest, FrameRateCapAndShowFpsInEveryMode) {
    struct Case {
        std::vector<std::string> args;
        double interval;  // the cap's least seconds between frames; 0: none
        bool showRate;
    };
    // -delay is in microseconds: 50000 is 0.05 s, and 20000 is 0.02 s until the later --max-fps 10
    // makes it 0.1 s. --max-fps 12.5 gives 1/12.5 = 0.08 s, -delay 0 gives no cap, and -delay is
    // taken even with --configure, which refuses preference options.
    const Case cases[] = {
        {{"--max-fps", "30"}, 1.0 / 30, false},
        {{"--max-fps=12.5", "--window"}, 0.08, false},
        {{"-delay", "50000", "-root", "-showfps"}, 0.05, true},
        {{"--delay", "0", "--preview"}, 0, false},
        {{"-delay", "20000", "--max-fps", "10"}, 0.1, false},  // the later one wins
        {{"-showfps", "--window-id", "0x400001"}, 0, true},
        {{"--max-fps", "30", "-showfps", "--render", "d", "--frames", "1"}, 1.0 / 30, true},
        {{"--render", "d", "--frames", "1", "-fps"}, 0, true},
        {{"--render", "d", "--fps", "30", "--frames", "1"}, 0, false},
        {{"--render", "d", "--fps", "30", "--frames", "1", "-showfps"}, 0, true},
        {{"-delay", "10000", "--configure"}, 0.01, false},
    };
    for (const Case& c : cases) {
        const Parsed parsed = Parse(c.args);
        ASSERT_TRUE(parsed.line) << c.args[0] << ": " << parsed.error;
        // Compared within 1e-12 because 1/30 is not exact in binary.
        EXPECT_NEAR(parsed.line->frameInterval, c.interval, 1e-12) << c.args[0];
        EXPECT_EQ(parsed.line->showFrameRate, c.showRate) << c.args[0];
    }
    struct Bad {
        std::vector<std::string> args;
        const char* says;
    };
    // --max-fps 0 is refused, though -delay 0 above is accepted as no cap.
    const Bad bad[] = {
        {{"--max-fps", "0"}, "--max-fps takes a frame rate above 0 and up to 1000, not '0'"},
        {{"--max-fps", "fast"}, "--max-fps takes a frame rate above 0 and up to 1000, not 'fast'"},
        {{"--max-fps"}, "--max-fps needs a frame rate"},
        {{"-delay", "-1"}, "-delay takes a whole number of microseconds from 0 to 10000000, not '-1'"},
        {{"-delay", "1.5"}, "-delay takes a whole number of microseconds from 0 to 10000000, not '1.5'"},
        {{"-delay", "10000001"}, "-delay takes a whole number of microseconds from 0 to 10000000, not '10000001'"},
        {{"-showfps=1"}, "-showfps takes no value"},
    };
    for (const Bad& b : bad) {
        const Parsed parsed = Parse(b.args);
        EXPECT_FALSE(parsed.line) << b.args[0];
        EXPECT_EQ(parsed.error, b.says);
    }
}

}  // namespace
