// XScreenSaver's settings file and the man page, as built: well-formed, and every option they
// name is one the program accepts, with the range and default they give.
#include "app/xscreensaver_xml.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/man_page.h"
#include "app/option_table.h"
#include "front/default_settings.h"
#include "tests/support/environment.h"
#include "tests/support/temp_folder.h"

namespace {

struct Element {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string parent;
};

struct Document {
    std::vector<Element> elements;
    std::vector<std::string> open;
    std::string description;
};

void StartElement(GMarkupParseContext*, const gchar* name, const gchar** names, const gchar** values, gpointer data,
                  GError**) {
    auto* document = static_cast<Document*>(data);
    Element element{name, {}, document->open.empty() ? "" : document->open.back()};
    for (int i = 0; names[i]; ++i) element.attributes[names[i]] = values[i];
    document->elements.push_back(element);
    document->open.push_back(name);
}

void EndElement(GMarkupParseContext*, const gchar*, gpointer data, GError**) {
    static_cast<Document*>(data)->open.pop_back();
}

void Text(GMarkupParseContext*, const gchar* text, gsize length, gpointer data, GError**) {
    auto* document = static_cast<Document*>(data);
    if (!document->open.empty() && document->open.back() == "_description") document->description.append(text, length);
}

// Parses with GLib's markup parser; false with the parser's message on malformed text.
bool ParseXml(const std::string& text, Document* document, std::string* error) {
    GMarkupParser parser{StartElement, EndElement, Text, nullptr, nullptr};
    GMarkupParseContext* context =
        g_markup_parse_context_new(&parser, G_MARKUP_PREFIX_ERROR_POSITION, document, nullptr);
    GError* failure = nullptr;
    const bool ok = g_markup_parse_context_parse(context, text.data(), static_cast<gssize>(text.size()), &failure) &&
                    g_markup_parse_context_end_parse(context, &failure);
    if (!ok) *error = failure->message;
    if (failure) g_error_free(failure);
    g_markup_parse_context_free(context);
    return ok;
}

// XScreenSaver splits an arg on blanks after putting the value in place of %.
std::vector<std::string> Words(const std::string& arg, const std::string& value = "") {
    std::vector<std::string> words;
    std::string word;
    for (char c : arg + " ") {
        if (c == ' ') {
            if (!word.empty()) words.push_back(word == "%" ? value : word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

struct Result {
    bool accepted;
    std::string error;
    DefaultPreferences record;
};

Result Apply(std::vector<std::string> args) {
    args.insert(args.begin(), "korvel3d");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    Result result{false, "", Defaults()};
    const std::optional<CommandLine> line = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), &result.error);
    result.accepted = line.has_value();
    if (line) line->applyOverrides(result.record.MainMonitorOnly, result.record.settings);
    return result;
}

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        text_ = ReadWholeFile(std::string(KORVEL_BUILD_DIR) + "/app/korvel3d.xml");
        ASSERT_FALSE(text_.empty()) << "the build writes app/korvel3d.xml";
        std::string error;
        ASSERT_TRUE(ParseXml(text_, &document_, &error)) << error;
    }

    std::vector<const Element*> all(const std::string& name) const {
        std::vector<const Element*> found;
        for (const Element& element : document_.elements)
            if (element.name == name) found.push_back(&element);
        return found;
    }

    // The <string> fields of options of this kind.
    std::vector<const Element*> strings(PreferenceKind kind) const {
        std::vector<const Element*> found;
        for (const Element* string : all("string")) {
            const PreferenceEntry* entry = FindPreferenceOption(Words(string->attributes.at("arg")).front().substr(1));
            if (entry && entry->kind() == kind) found.push_back(string);
        }
        return found;
    }

    std::string text_;
    Document document_;
};

TEST_F(SettingsFileTest, IsTheTableWrittenOutAndNamesTheHack) {
    EXPECT_EQ(text_, XScreenSaverXml()) << "the built file is stale";
    ASSERT_FALSE(document_.elements.empty());
    const Element& root = document_.elements.front();
    EXPECT_EQ(root.name, "screensaver");
    EXPECT_EQ(root.attributes.at("name"), "korvel3d");
    EXPECT_EQ(root.attributes.at("_label"), "Korvel 3D");
    const auto commands = all("command");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0]->attributes.at("arg"), "-root");
    EXPECT_TRUE(Apply({"-root"}).accepted);
    EXPECT_NE(document_.description.find("glyphs"), std::string::npos);
}

// Each number's arg takes its low and high ends and refuses one step beyond them, and its
// default is the stored one; leaving it out gives the same value.
TEST_F(SettingsFileTest, NumbersTakeExactlyTheirRange) {
    const auto numbers = all("number");
    ASSERT_FALSE(numbers.empty());
    for (const Element* number : numbers) {
        const std::string arg = number->attributes.at("arg");
        // The frame-rate slider is not a preference (FrameRateSliderIsXScreenSaversDelay).
        if (number->attributes.at("id") == "delay") continue;
        const int low = std::stoi(number->attributes.at("low"));
        const int high = std::stoi(number->attributes.at("high"));
        const int initial = std::stoi(number->attributes.at("default"));
        for (int value : {low, high, initial})
            EXPECT_TRUE(Apply(Words(arg, std::to_string(value))).accepted) << arg << value;
        for (int value : {low - 1, high + 1}) {
            const Result refused = Apply(Words(arg, std::to_string(value)));
            EXPECT_FALSE(refused.accepted) << arg << " " << value;
            EXPECT_NE(refused.error.find("from " + std::to_string(low) + " to " + std::to_string(high)),
                      std::string::npos)
                << refused.error;
        }
        EXPECT_EQ(Apply(Words(arg, std::to_string(initial))).record.settings, Defaults().settings) << arg;
    }
}

// The battery's cap: a number from no cap (0) to 240, default 20, passed as --battery-max-fps.
TEST_F(SettingsFileTest, TheBatteryCapIsANumberFromNoCapTo240) {
    const auto numbers = all("number");
    const auto battery = std::find_if(numbers.begin(), numbers.end(), [](const Element* e) {
        return e->attributes.at("arg").find("battery-max-fps") != std::string::npos;
    });
    ASSERT_NE(battery, numbers.end());
    const Element& number = **battery;
    EXPECT_EQ(number.attributes.at("_label"), "Frame rate on battery");
    EXPECT_EQ(number.attributes.at("low"), "0");
    EXPECT_EQ(number.attributes.at("_low-label"), "No cap");
    EXPECT_EQ(number.attributes.at("high"), "240");
    EXPECT_EQ(number.attributes.at("default"), "20");
    EXPECT_EQ(Apply(Words(number.attributes.at("arg"), "0")).record.settings.BATTERYMAXFPS, 0);
    EXPECT_EQ(Apply(Words(number.attributes.at("arg"), "30")).record.settings.BATTERYMAXFPS, 30);
}

// A boolean's arg moves its key away from the default; the select's options give their modes.
TEST_F(SettingsFileTest, SwitchesAndModesChangeWhatTheySay) {
    const auto booleans = all("boolean");
    ASSERT_FALSE(booleans.empty());
    for (const Element* boolean : booleans) {
        // Showing the frame rate is not a preference (LaidOutAsTheShippedHacksDialogs).
        if (boolean->attributes.at("id") == "showfps") continue;
        const bool set = boolean->attributes.count("arg-set") != 0;
        const std::string arg = set ? boolean->attributes.at("arg-set") : boolean->attributes.at("arg-unset");
        const Result result = Apply(Words(arg));
        ASSERT_TRUE(result.accepted) << arg << ": " << result.error;
        EXPECT_FALSE(result.record.settings == Defaults().settings &&
                     result.record.MainMonitorOnly == Defaults().MainMonitorOnly)
            << arg;
    }
    // Two selects: the modes and the glyph sets, each with one option (its default) that passes nothing.
    const auto options = all("option");
    ASSERT_EQ(options.size(), std::size(kModes) + std::size(kGlyphSets));
    int modesWithoutArg = 0, setsWithoutArg = 0;
    for (const Element* option : options) {
        EXPECT_EQ(option->parent, "select");
        const std::string id = option->attributes.at("id");
        unsigned mode = 0;
        while (mode < std::size(kModes) && id != kModes[mode].name) ++mode;
        const bool isMode = mode < std::size(kModes);
        if (!option->attributes.count("arg-set")) {
            ++(isMode ? modesWithoutArg : setsWithoutArg);
            if (isMode)
                EXPECT_EQ(Defaults().settings.MODE, mode) << "the option without an arg is the default";
            else
                EXPECT_EQ(Defaults().settings.GLYPHSET, id) << "the option without an arg is the default";
            continue;
        }
        const Result result = Apply(Words(option->attributes.at("arg-set")));
        ASSERT_TRUE(result.accepted) << result.error;
        if (isMode) {
            EXPECT_EQ(result.record.settings.MODE, mode) << id;
        } else {
            EXPECT_EQ(result.record.settings.GLYPHSET, id);
            const auto set = std::find_if(std::begin(kGlyphSets), std::end(kGlyphSets),
                                          [&](const PreferenceChoice& choice) { return id == choice.name; });
            ASSERT_NE(set, std::end(kGlyphSets)) << id;
            EXPECT_EQ(option->attributes.at("_label"), set->label) << "the sheet's words";
        }
    }
    EXPECT_EQ(modesWithoutArg, 1);
    EXPECT_EQ(setsWithoutArg, 1);
}

TEST_F(SettingsFileTest, ColoursTakeTheDialogsTextAndEveryOptionIsOffered) {
    for (const Element* string : strings(PreferenceKind::Colour)) {
        const std::string arg = string->attributes.at("arg");
        EXPECT_TRUE(Apply(Words(arg, "00FF80")).accepted) << arg;
        EXPECT_FALSE(Apply(Words(arg, "lime")).accepted) << arg;
    }
    // Every preference option is reachable from the dialog.
    std::set<std::string> named;
    for (const Element& element : document_.elements)
        for (const char* attribute : {"arg", "arg-set", "arg-unset"})
            if (element.attributes.count(attribute)) {
                std::string option = Words(element.attributes.at(attribute)).front().substr(1);
                if (option.rfind("no-", 0) == 0) option = option.substr(3);
                named.insert(option);
            }
    for (const PreferenceEntry& entry : PreferenceTable()) {
        if (entry.option.name) {
            EXPECT_TRUE(named.count(entry.option.name)) << entry.option.name << " is missing from korvel3d.xml";
        }
    }
}

// As the shipped hacks' dialogs: every number a slider with words at both ends, the widgets
// in rows (hgroups) and three columns (vgroups), the frame rate shown, and a description whose
// first line is one short sentence (the dialog grows to its longest line).
TEST_F(SettingsFileTest, LaidOutAsTheShippedHacksDialogs) {
    for (const Element* number : all("number")) {
        SCOPED_TRACE(number->attributes.at("id"));
        EXPECT_EQ(number->attributes.at("type"), "slider");
        EXPECT_NE(number->attributes.count("_low-label"), 0u);
        EXPECT_NE(number->attributes.count("_high-label"), 0u);
    }
    // Nothing stands alone at the top level but the command: a widget alone in its row makes the
    // dialog taller (XScreenSaverDialogTest measures it).
    for (const Element& element : document_.elements) {
        if (element.parent != "screensaver") continue;
        EXPECT_TRUE(element.name == "command" || element.name == "hgroup" || element.name == "_description")
            << element.name << " stands alone";
    }
    EXPECT_EQ(all("vgroup").size(), 3u);
    int rows = 0;
    for (const Element* group : all("hgroup")) rows += group->parent == "screensaver";
    EXPECT_LE(rows, 4);
    size_t switchesInRows = 0;
    for (const Element* boolean : all("boolean")) switchesInRows += boolean->parent == "hgroup";
    EXPECT_EQ(switchesInRows, all("boolean").size());

    const auto showfps = std::find_if(document_.elements.begin(), document_.elements.end(), [](const Element& e) {
        return e.attributes.count("id") && e.attributes.at("id") == "showfps";
    });
    ASSERT_NE(showfps, document_.elements.end());
    EXPECT_EQ(showfps->name, "boolean");
    const Result fps = Apply(Words(showfps->attributes.at("arg-set")));
    EXPECT_TRUE(fps.accepted) << fps.error;

    std::string description = document_.description;
    description.erase(0, description.find_first_not_of("\n "));
    const std::string first = description.substr(0, description.find('\n'));
    EXPECT_LE(first.size(), 90u) << first;
    EXPECT_EQ(first.back(), '.') << first;
    EXPECT_EQ(first.find(". "), std::string::npos) << "one sentence: " << first;
    size_t longest = 0;
    for (size_t at = 0; at < description.size();) {
        const size_t end = std::min(description.find('\n', at), description.size());
        longest = std::max(longest, end - at);
        at = end + 1;
    }
    EXPECT_LE(longest, 90u);
}

// Each colour field shows the stored default in its label, as RRGGBB that its arg takes.
TEST_F(SettingsFileTest, ColourFieldsShowTheirDefault) {
    const auto colours = strings(PreferenceKind::Colour);
    ASSERT_EQ(colours.size(), 3u);
    for (const Element* string : colours) {
        const std::string label = string->attributes.at("_label");
        const std::smatch shown = [&] {
            std::smatch match;
            std::regex_search(label, match, std::regex("default ([0-9A-F]{6})"));
            return match;
        }();
        ASSERT_EQ(shown.size(), 2u) << label;
        // Typing the shown default gives the stored one, to the nearest of RRGGBB's steps.
        const Result result = Apply(Words(string->attributes.at("arg"), shown[1]));
        ASSERT_TRUE(result.accepted) << result.error;
        const SETTINGS& got = result.record.settings;
        const SETTINGS& stored = Defaults().settings;
        for (auto colour : {&SETTINGS::Col1, &SETTINGS::Col2, &SETTINGS::BGCol}) {
            EXPECT_NEAR((got.*colour).r, (stored.*colour).r, 0.51 / 255) << label;
            EXPECT_NEAR((got.*colour).g, (stored.*colour).g, 0.51 / 255) << label;
            EXPECT_NEAR((got.*colour).b, (stored.*colour).b, 0.51 / 255) << label;
        }
    }
}

// XScreenSaver puts what is typed in a text field in place of % as one shell-quoted word: each
// text field's arg gives its key exactly that text, blanks, scripts and backslashes kept.
TEST_F(SettingsFileTest, TextFieldsPassWhatIsTypedAsItIs) {
    const auto texts = strings(PreferenceKind::Text);
    std::set<std::string> keys;
    const std::string typed = " ⲀⲂ αβ \\ end";
    for (const Element* string : texts) {
        const std::string arg = string->attributes.at("arg");
        const PreferenceEntry* found = FindPreferenceOption(Words(arg).front().substr(1));
        ASSERT_NE(found, nullptr) << arg;
        const PreferenceEntry& entry = *found;
        keys.insert(entry.key());
        EXPECT_EQ(string->attributes.at("_label"), entry.label.text) << "the sheet's words";
        const Result result = Apply(Words(arg, typed));
        ASSERT_TRUE(result.accepted) << arg << ": " << result.error;
        DefaultPreferences expected = Defaults();
        SetValue(entry, PreferenceFields{expected.MainMonitorOnly, expected.settings}, typed);
        EXPECT_EQ(result.record.settings, expected.settings) << arg;
    }
    EXPECT_EQ(keys, (std::set<std::string>{"CustomGlyphs", "GlyphFont", "Message"}));
}

// The frame-rate slider is XScreenSaver's -delay in microseconds, inverted so that "High" is
// fast; its default passes no option (the display's rate) and every other value is a cap.
TEST_F(SettingsFileTest, FrameRateSliderIsXScreenSaversDelay) {
    const auto delay = std::find_if(document_.elements.begin(), document_.elements.end(), [](const Element& e) {
        return e.attributes.count("id") && e.attributes.at("id") == "delay";
    });
    ASSERT_NE(delay, document_.elements.end());
    EXPECT_EQ(delay->attributes.at("convert"), "invert");
    EXPECT_EQ(delay->attributes.at("default"), "0");
    const std::string arg = delay->attributes.at("arg");
    EXPECT_EQ(Words(arg, "1").front(), "-delay");
    struct Case {
        std::string value;
        bool accepted;
        double interval;
    };
    for (const Case& c : std::vector<Case>{{"0", true, 0},
                                           {delay->attributes.at("high"), true, 0.1},
                                           {"33333", true, 0.033333},
                                           {"-1", false, 0},
                                           {"fast", false, 0}}) {
        std::vector<std::string> args = Words(arg, c.value);
        args.insert(args.begin(), "korvel3d");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        std::string error;
        const std::optional<CommandLine> line = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), &error);
        ASSERT_EQ(line.has_value(), c.accepted) << c.value << ": " << error;
        if (line) {
            EXPECT_NEAR(line->frameInterval, c.interval, 1e-9) << c.value;
        }
    }
}

// The man page names every option, the files the program uses and leaves behind, what it reads
// from the environment, and groff finds no fault in it.
TEST(ManPageTest, NamesEveryOptionAndFile) {
    const std::string path = std::string(KORVEL_BUILD_DIR) + "/app/korvel3d.6";
    const std::string page = ReadWholeFile(path);
    ASSERT_FALSE(page.empty()) << "the build writes app/korvel3d.6";
    // Section 6, with what a user looks for, and no install prefix in it.
    EXPECT_EQ(page.rfind(".TH KORVEL3D 6 ", 0), 0u);
    for (const char* section : {".SH KEYS", ".SH FILES", ".SH ENVIRONMENT", ".SH EXIT STATUS", ".SH COPYRIGHT"})
        EXPECT_NE(page.find(section), std::string::npos) << section;
    EXPECT_NE(page.find("Korvel 3D developers"), std::string::npos);
    EXPECT_EQ(page.find("/usr/"), std::string::npos) << "a prefix is written into the page";
    auto roff = [](std::string text) {
        std::string out;
        for (char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
        return out;
    };
    for (const PreferenceEntry& entry : PreferenceTable()) {
        if (!entry.option.name) continue;
        const std::string name = entry.option.name;
        EXPECT_NE(page.find("\\fB" + roff("--" + name) + "\\fR"), std::string::npos) << name;
        for (const char* alias : entry.option.aliases)
            EXPECT_NE(page.find("\\fB" + roff(std::string("--") + alias) + "\\fR"), std::string::npos) << alias;
        if (entry.kind() == PreferenceKind::Flag) {
            EXPECT_NE(page.find(roff("--no-" + name)), std::string::npos) << name;
        }
        if (entry.kind() == PreferenceKind::Whole && entry.choices.empty()) {
            const PreferenceBounds range = *entry.offered;
            EXPECT_NE(page.find(std::to_string(range.min) + " to " + std::to_string(range.max)), std::string::npos);
        }
    }
    for (const HostOption& option : HostOptions())
        EXPECT_NE(page.find(roff(option.name)), std::string::npos) << option.name;
    for (const char* file :
         {"share/korvel3d/quimble.drovanets", "share/korvel3d/Korvel3DSS.ui", "libexec/korvel3d/korvel3d-settings",
          "~/.config/korvel3d/zqKorvel3D", "zqKorvel3D.lock", "~/.cache/korvel3d", "~/.xscreensaver",
          "KORVEL3D_CONFIG_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XSCREENSAVER_WINDOW", "DISPLAY",
          "WAYLAND_DISPLAY", "GDK_SCALE", "KORVEL3D_LOG", ".BR mate-screensaver (1)"})
        EXPECT_NE(page.find(roff(file)), std::string::npos) << file;

    REQUIRE_ENVIRONMENT(system("command -v groff >/dev/null 2>&1") == 0,
                        "groff is not installed, so the page's roff was not checked (its text was)");
    // groff's warnings go to standard error; -z discards the formatted page.
    const std::string command = "groff -man -ww -z -Tutf8 '" + path + "' 2>&1";
    FILE* groff = popen(command.c_str(), "r");
    ASSERT_NE(groff, nullptr);
    std::string warnings;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, groff)) warnings.append(buffer, n);
    EXPECT_EQ(pclose(groff), 0);
    EXPECT_EQ(warnings, "");
}

}  // namespace
