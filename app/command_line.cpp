#include "app/command_line.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "app/colour_text.h"
#include "app/option_table.h"
#include "base/printable_text.h"
#include "base/utf8_text.h"

namespace {

// A value the user gave, quoted in a message with its control characters escaped.
std::string Quoted(const std::string& text) { return "'" + PrintableText(text) + "'"; }

// A whole decimal number, nothing before or after it.
bool ParseInteger(const std::string& text, long long* value) {
    if (text.empty() || (text[0] != '-' && text[0] != '+' && (text[0] < '0' || text[0] > '9'))) return false;
    errno = 0;
    char* end = nullptr;
    *value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

bool ParseDecimal(const std::string& text, double* value) {
    if (text.empty() || text[0] == ' ') return false;
    errno = 0;
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    return errno == 0 && *end == '\0' && std::isfinite(*value);
}

// "WxH", each side 1 to kMaxImageSide.
bool ParseSize(const std::string& text, int* width, int* height) {
    const size_t x = text.find_first_of("xX");
    long long w = 0, h = 0;
    if (x == std::string::npos || !ParseInteger(text.substr(0, x), &w) || !ParseInteger(text.substr(x + 1), &h))
        return false;
    if (w < 1 || w > kMaxImageSide || h < 1 || h > kMaxImageSide) return false;
    if (text[0] == '+' || text[0] == '-' || text[x + 1] == '+' || text[x + 1] == '-') return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

bool LooksLikeSize(const std::string& text) {
    return !text.empty() && text[0] >= '0' && text[0] <= '9' && text.find_first_of("xX") != std::string::npos;
}

// X resource ids leave their top three bits clear: anything above is no window of any server.
constexpr unsigned long long kMaxWindowId = 0x1FFFFFFF;
constexpr char kWindowIdForm[] = "an X window id (decimal or 0x hex, 1 to 0x1fffffff)";

// Decimal, or hexadecimal after 0x, as X window ids are written. A leading 0 is no octal
// prefix here: "010" is ten, as --help says.
bool ParseWindowId(const std::string& text, unsigned long* id) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty()) return false;
    for (char c : digits)
        if (!(hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c))))
            return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(digits.c_str(), &end, hex ? 16 : 10);
    if (errno != 0 || *end != '\0' || value == 0 || value > kMaxWindowId) return false;
    *id = static_cast<unsigned long>(value);
    return true;
}

constexpr char kColourForm[] = "a colour (#rgb, #rrggbb or an X colour name)";

struct Parser {
    Parser(int count, char** arguments) : argc(count), argv(arguments) {}

    int argc;
    char** argv;
    int next = 1;
    std::string error;
    CommandLine line;
    bool modeChosen = false;
    std::string modeOption;  // the option that chose the mode, for conflict messages
    bool sizeGiven = false, framesGiven = false;
    std::optional<double> fpsValue;
    std::string fpsOption;
    bool showFps = false;               // -showfps: the frame rate shown in every mode that shows frames
    bool fpsBare = false;               // --fps without a rate: as -showfps, --render included
    std::optional<HostMode> shown;      // --help or --version, once every other argument is known good
    std::vector<std::string> unusable;  // the lines of preference options whose values were set aside
    std::string firstPreference;        // the first preference option, as spelled

    bool fail(const std::string& message) {
        error = message;
        return false;
    }

    bool chooseMode(HostMode mode, const std::string& option) {
        if (modeChosen && line.mode != mode) return fail(option + " cannot be combined with " + modeOption);
        modeChosen = true;
        line.mode = mode;
        modeOption = option;
        return true;
    }

    // The option's value: after '=' when given so, else the next argument.
    bool value(const std::string& option, const std::optional<std::string>& inline_, const char* what,
               std::string* out) {
        if (inline_) {
            *out = *inline_;
            return true;
        }
        if (next >= argc) return fail(option + " needs " + what);
        *out = argv[next++];
        return true;
    }

    // A whole number from min to max as the option's value: `needs` says what is missing
    // when there is none, `accepts` what it takes when the value is no such number.
    bool wholeNumber(const std::string& spelled, const std::optional<std::string>& inline_, const std::string& needs,
                     const std::string& accepts, long long min, long long max, long long* number) {
        std::string text;
        if (!value(spelled, inline_, needs.c_str(), &text)) return false;
        if (!ParseInteger(text, number) || *number < min || *number > max)
            return fail(spelled + " takes " + accepts + ", not " + Quoted(text));
        return true;
    }

    static std::string WholeNumberFrom(long long min, unsigned long long max) {
        return "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
    }

    // A preference option with an unusable value is set aside here: under XScreenSaver
    // (known only once the whole line is read) it falls back to its default and the saver
    // runs, since a hack that exits leaves a blank screen; anywhere else it ends the parse.
    bool preference(const PreferenceEntry& entry, bool negated, const std::string& spelled,
                    const std::optional<std::string>& inline_) {
        if (firstPreference.empty()) firstPreference = spelled;
        if (preferenceValue(entry, negated, spelled, inline_)) return true;
        unusable.push_back(error);
        error.clear();
        line.overrides.push_back({&entry, entry.defaultValue});
        if (const char* other = entry.option.otherTextKey) {
            const PreferenceEntry* takesText = FindPreference(other);
            line.overrides.push_back({takesText, takesText->defaultValue});
        }
        return true;
    }

    bool preferenceValue(const PreferenceEntry& entry, bool negated, const std::string& spelled,
                         const std::optional<std::string>& inline_) {
        std::string text;
        switch (entry.kind()) {
            case PreferenceKind::Flag:
                if (inline_) return fail(spelled + " takes no value");
                line.overrides.push_back({&entry, !negated});
                return true;
            case PreferenceKind::Whole: {
                if (!entry.choices.empty()) return named(entry, spelled, inline_);
                const PreferenceBounds range = *entry.offered;
                const std::string accepts = WholeNumberFrom(range.min, range.max);
                long long number = 0;
                if (!wholeNumber(spelled, inline_, accepts, accepts, range.min, range.max, &number)) return false;
                line.overrides.push_back({&entry, static_cast<int32_t>(number)});
                return true;
            }
            case PreferenceKind::Colour: {
                if (!value(spelled, inline_, kColourForm, &text)) return false;
                float rgb[3];
                std::string why;
                if (!ParseColourText(text, rgb, &why))
                    return fail(spelled + " takes " + kColourForm + ", not " + Quoted(text) +
                                (why.empty() ? "" : ": ") + why);
                line.overrides.push_back({&entry, colour4d{rgb[0], rgb[1], rgb[2]}});
                return true;
            }
            case PreferenceKind::Text:
                if (entry.option.otherTextKey) return glyphs(entry, spelled, inline_);
                if (!textValue(spelled, inline_, &text)) return false;
                line.overrides.push_back({&entry, text});
                return true;
        }
        return fail(spelled + " is not handled");
    }

    // An integer by the name of its value, in any case: --mode 2d.
    bool named(const PreferenceEntry& entry, const std::string& spelled, const std::optional<std::string>& inline_) {
        std::string names;
        for (const PreferenceChoice& choice : entry.choices)
            names += (names.empty() ? "" : ", ") + std::string(choice.name);
        std::string text;
        if (!value(spelled, inline_, ("one of " + names).c_str(), &text)) return false;
        for (size_t i = 0; i < entry.choices.size(); ++i)
            if (!strcasecmp(text.c_str(), entry.choices[i].name)) {
                line.overrides.push_back({&entry, static_cast<int32_t>(i)});
                return true;
            }
        return fail(spelled + " takes one of " + names + ", not " + Quoted(text));
    }

    // A text option's value: UTF-8 of at most kMostTextBytes, as the store keeps it.
    bool textValue(const std::string& spelled, const std::optional<std::string>& inline_, std::string* out) {
        if (!value(spelled, inline_, "a text", out)) return false;
        if (out->size() > kMostTextBytes)
            return fail(spelled + " takes at most " + std::to_string(kMostTextBytes) + " bytes of text, not " +
                        std::to_string(out->size()));
        // The bytes are not echoed: they would garble the terminal.
        if (const size_t bad = FirstNonUtf8Byte(*out); bad != std::string::npos)
            return fail(spelled + " takes UTF-8 text, and byte " + std::to_string(bad + 1) + " of its value is not");
        return true;
    }

    // A choice's name (in any case) chooses it; any other text goes to the row that takes
    // it, with the choice whose characters those are.
    bool glyphs(const PreferenceEntry& entry, const std::string& spelled, const std::optional<std::string>& inline_) {
        std::string given;
        if (!textValue(spelled, inline_, &given)) return false;
        if (given.empty())
            return fail(spelled + " takes a glyph set (" + ChoiceNames(entry) + ") or characters, not ''");
        for (const PreferenceChoice& choice : entry.choices)
            if (!strcasecmp(given.c_str(), choice.name)) {
                line.overrides.push_back({&entry, std::string(choice.name)});
                return true;
            }
        line.overrides.push_back({&entry, std::string(kCustomGlyphSet)});
        line.overrides.push_back({FindPreference(entry.option.otherTextKey), given});
        return true;
    }

    bool host(const std::string& name, const std::string& spelled, const std::optional<std::string>& inline_) {
        const HostOption* option = FindHostOption(name);
        if (!option) return fail("unknown option " + Quoted(spelled) + " (try --help)");
        std::string text;
        switch (option->id) {
            // --help and --version win over any other mode, the first of them over the other.
            case HostOptionId::Help:
            case HostOptionId::Version:
                if (!noValue(spelled, inline_)) return false;
                if (!shown) shown = option->id == HostOptionId::Help ? HostMode::Help : HostMode::Version;
                return true;
            case HostOptionId::GLInfo: return noValue(spelled, inline_) && chooseMode(HostMode::GLInfo, spelled);
            case HostOptionId::Configure: return noValue(spelled, inline_) && chooseMode(HostMode::Configure, spelled);
            case HostOptionId::Preview: {
                line.preview = true;
                return noValue(spelled, inline_);
            }
            case HostOptionId::Background:
                return noValue(spelled, inline_) && chooseMode(HostMode::Background, spelled);
            case HostOptionId::Backend: {
                if (!value(spelled, inline_, "x11 or wayland", &text)) return false;
                if (!strcasecmp(text.c_str(), "x11"))
                    line.backend = Backend::X11;
                else if (!strcasecmp(text.c_str(), "wayland"))
                    line.backend = Backend::Wayland;
                else
                    return fail(spelled + " takes x11 or wayland, not " + Quoted(text));
                return true;
            }
            case HostOptionId::Root: {
                if (!noValue(spelled, inline_) || !chooseMode(HostMode::Hack, spelled)) return false;
                line.root = true;
                return true;
            }
            case HostOptionId::Window: {
                if (!chooseMode(HostMode::Window, spelled)) return false;
                std::optional<std::string> size = inline_;
                if (!size && next < argc && LooksLikeSize(argv[next])) size = argv[next++];
                if (size && !ParseSize(*size, &line.width, &line.height))
                    return fail(spelled + " takes a size WxH, each side 1 to " + std::to_string(kMaxImageSide) +
                                ", not " + Quoted(*size));
                return true;
            }
            case HostOptionId::WindowId: {
                if (!chooseMode(HostMode::Hack, spelled) || !value(spelled, inline_, "an X window id", &text))
                    return false;
                if (!ParseWindowId(text, &line.windowId))
                    return fail(spelled + " takes " + kWindowIdForm + ", not " + Quoted(text));
                return true;
            }
            case HostOptionId::Render: {
                if (!chooseMode(HostMode::Render, spelled) || !value(spelled, inline_, "a folder", &text)) return false;
                if (text.empty()) return fail(spelled + " takes a folder, not ''");
                line.renderFolder = text;
                return true;
            }
            case HostOptionId::Frames: {
                long long frames = 0;
                if (!wholeNumber(spelled, inline_, "a number of frames", WholeNumberFrom(1, kMaxFrames), 1, kMaxFrames,
                                 &frames))
                    return false;
                line.frames = static_cast<int>(frames);
                framesGiven = true;
                return true;
            }
            case HostOptionId::Size: {
                if (!value(spelled, inline_, "a size WxH", &text)) return false;
                if (!ParseSize(text, &line.width, &line.height))
                    return fail(spelled + " takes a size WxH, each side 1 to " + std::to_string(kMaxImageSide) +
                                ", not " + Quoted(text));
                sizeGiven = true;
                return true;
            }
            case HostOptionId::Fps: {
                fpsOption = spelled;
                std::optional<std::string> rate = inline_;
                double number = 0;
                // The value is optional: the next argument is it unless it is another option. No
                // argument stands on its own, so "--fps abc" is a bad rate, not a stray word.
                if (!rate && next < argc && (argv[next][0] != '-' || ParseDecimal(argv[next], &number)))
                    rate = argv[next++];
                if (rate) {
                    if (!ParseDecimal(*rate, &number) || !(number >= kMinRenderFps) || number > kMaxRenderFps)
                        return fail(spelled +
                                    " takes a frame rate from 0.1 to 1000 (a frame over 10 s is skipped as a "
                                    "pause), not " +
                                    Quoted(*rate));
                    fpsValue = number;
                } else {
                    fpsBare = true;
                }
                line.showFrameRate = true;
                return true;
            }
            case HostOptionId::MaxFps: {
                double rate = 0;
                if (!value(spelled, inline_, "a frame rate", &text)) return false;
                if (!ParseDecimal(text, &rate) || !(rate > 0) || rate > kMaxRenderFps)
                    return fail(spelled + " takes a frame rate above 0 and up to 1000, not " + Quoted(text));
                line.frameInterval = 1.0 / rate;
                line.frameIntervalGiven = true;
                return true;
            }
            case HostOptionId::Delay: {
                long long microseconds = 0;
                if (!wholeNumber(spelled, inline_, "a delay in microseconds",
                                 "a whole number of microseconds from 0 to " + std::to_string(kMaxDelayMicroseconds), 0,
                                 kMaxDelayMicroseconds, &microseconds))
                    return false;
                line.frameInterval = microseconds / 1e6;
                line.frameIntervalGiven = true;
                return true;
            }
            case HostOptionId::ShowFps: {
                if (!noValue(spelled, inline_)) return false;
                showFps = true;
                return true;
            }
            case HostOptionId::StoredSettings: {
                if (!noValue(spelled, inline_)) return false;
                line.storedSettings = true;
                return true;
            }
            case HostOptionId::Verbose: {
                if (!noValue(spelled, inline_)) return false;
                line.verbose = true;
                return true;
            }
            case HostOptionId::Seed: {
                long long seed = 0;
                if (!wholeNumber(spelled, inline_, "a seed", WholeNumberFrom(0, UINT_MAX), 0, UINT_MAX, &seed))
                    return false;
                line.seed = static_cast<unsigned>(seed);
                return true;
            }
        }
        return fail(spelled + " is not handled");
    }

    bool noValue(const std::string& spelled, const std::optional<std::string>& inline_) {
        return inline_ ? fail(spelled + " takes no value") : true;
    }

    bool argument(const std::string& arg) {
        if (arg.size() < 2 || arg[0] != '-' || arg == "--")
            return fail("unexpected argument " + Quoted(arg) + " (try --help)");
        // One dash or two: XScreenSaver spells its options with one.
        std::string name = arg.substr(arg[1] == '-' ? 2 : 1);
        std::optional<std::string> inline_;
        const size_t equals = name.find('=');
        if (equals != std::string::npos) {
            inline_ = name.substr(equals + 1);
            name.erase(equals);
        }
        const std::string spelled = arg.substr(0, arg.size() - (inline_ ? inline_->size() + 1 : 0));
        bool negated = false;
        if (const PreferenceEntry* entry = FindPreferenceOption(name, &negated))
            return preference(*entry, negated, spelled, inline_);
        return host(name, spelled, inline_);
    }

    // Checks that need every argument seen.
    bool finish() {
        // Help or version, not a run: what only a run would need is not asked for.
        if (!unusable.empty() && (shown || !runsAsHack())) return fail(unusable.front());
        if (shown) {
            line.mode = *shown;
            return true;
        }
        // The sheet shows and saves the stored settings: a value for one run would be dropped
        // unseen, or saved by a Save the user did not mean for it.
        if (line.mode == HostMode::Configure && !firstPreference.empty())
            return fail(firstPreference + " sets a value for one run and cannot be combined with " + modeOption +
                        ", which edits the stored settings");
        if (line.mode == HostMode::Render) {
            if (!framesGiven) return fail(modeOption + " needs --frames N");
            // --fps F sets the frame times only: the frame rate is drawn when asked for without one.
            line.showFrameRate = showFps || fpsBare;
            if (fpsValue) line.fps = *fpsValue;
        } else {
            if (showFps) line.showFrameRate = true;
            if (framesGiven) return fail("--frames applies only to --render");
            if (fpsValue) return fail(fpsOption + " takes a frame rate only with --render");
        }
        const bool windowed = line.mode == HostMode::Window || (line.mode == HostMode::FullScreen && line.preview);
        if (sizeGiven && line.mode != HostMode::Render && !windowed)
            return fail("--size applies only to --render, --window and --preview");
        // XScreenSaver names its window in the environment; -root draws there when it is set.
        if (!modeChosen || (line.mode == HostMode::Hack && line.root)) {
            const char* window = std::getenv("XSCREENSAVER_WINDOW");
            if (window && *window) {
                if (!ParseWindowId(window, &line.windowId))
                    return fail("XSCREENSAVER_WINDOW holds " + Quoted(window) + ", not " + kWindowIdForm);
                line.mode = HostMode::Hack;
            }
        }
        for (const std::string& said : unusable) line.notices.push_back(said + "; its default is used");
        return true;
    }

    // Whether the line runs as XScreenSaver's hack: a mode option says so, or the
    // environment names XScreenSaver's window where no mode or only -root is given.
    bool runsAsHack() const {
        const char* window = std::getenv("XSCREENSAVER_WINDOW");
        const bool fromEnvironment = window && *window && (!modeChosen || line.root);
        return line.mode == HostMode::Hack || fromEnvironment;
    }

    // Every argument is read, even after --help: a line with a bad one is refused whatever
    // else it asks for.
    bool run() {
        while (next < argc) {
            const std::string arg = argv[next++];
            if (!argument(arg)) return false;
        }
        return finish();
    }
};

}  // namespace

void CommandLine::applyOverrides(bool& mainMonitorOnly, SETTINGS& settings) const {
    const PreferenceFields fields{mainMonitorOnly, settings};
    for (const Override& override_ : overrides) SetValue(*override_.entry, fields, override_.value);
}

std::optional<CommandLine> ParseCommandLine(int argc, char** argv, std::string* error) {
    Parser parser(argc, argv);
    if (parser.run()) return parser.line;
    if (error) *error = parser.error;
    return std::nullopt;
}

std::string HelpText() {
    std::string text =
        "Usage: korvel3d [OPTION]...\n"
        "Korvel 3D: a 3-D field of falling glyph columns, drawn with OpenGL.\n"
        "Without a mode option it fills every monitor. Options take one dash or two.\n"
        "\n";
    // The option, then its help from column 32, wrapped within 79 columns.
    constexpr size_t kColumn = 32, kWidth = 79;
    auto line = [&text](const std::string& left, const std::string& help) {
        std::string out = "  " + left;
        if (out.size() + 2 > kColumn)
            out += "\n" + std::string(kColumn, ' ');
        else
            out.resize(kColumn, ' ');
        size_t column = kColumn;
        size_t start = 0;
        while (start < help.size()) {
            size_t end = help.find(' ', start);
            if (end == std::string::npos) end = help.size();
            const std::string word = help.substr(start, end - start);
            if (column > kColumn && column + 1 + word.size() > kWidth) {
                out += "\n" + std::string(kColumn, ' ');
                column = kColumn;
            }
            if (column > kColumn) {
                out += ' ';
                ++column;
            }
            out += word;
            column += word.size();
            start = end + 1;
        }
        text += out + "\n";
    };
    for (const HostOption& option : HostOptions())
        line(std::string(option.spellings) + (*option.metavar ? " " : "") + option.metavar, option.help);
    text += "\nPreferences, for this run only (the stored ones are not changed):\n";
    for (const PreferenceEntry& entry : PreferenceTable()) {
        if (!entry.option.name) continue;
        std::string left = std::string("--") + entry.option.name;
        for (const char* alias : entry.option.aliases) left += std::string(", --") + alias;
        std::string help = entry.option.help;
        switch (entry.kind()) {
            case PreferenceKind::Flag: left += ", --no-" + std::string(entry.option.name); break;
            case PreferenceKind::Whole:
                left += " " + Metavar(entry);
                if (entry.choices.empty())
                    help +=
                        " (" + std::to_string(entry.offered->min) + " to " + std::to_string(entry.offered->max) + ")";
                break;
            case PreferenceKind::Colour: left += " " + Metavar(entry); break;
            case PreferenceKind::Text:
                if (!entry.choices.empty()) help += " (" + ChoiceNames(entry) + ")";
                left += " " + Metavar(entry);
                break;
        }
        line(left, help);
    }
    text +=
        "\nCOLOUR is #rgb, #rrggbb (the # may be left out of six digits) or an X colour\n"
        "name from " +
        std::string(kXColourDatabase) +
        ", in any case: red, DarkGreen, \"dark green\".\n"
        "\nExit status: 0 on success, 2 for a bad option or value, 1 when the saver\n"
        "cannot run (no display, a window that went away, frames that cannot be\n"
        "written).\n"
        "Preferences are stored in ~/.config/korvel3d/zqKorvel3D (in\n"
        "$XDG_CONFIG_HOME/korvel3d when that is set, in $KORVEL3D_CONFIG_DIR when\n"
        "that is); korvel3d --configure edits them. Glyph atlases are kept in\n"
        "~/.cache/korvel3d (or $XDG_CACHE_HOME/korvel3d). Uninstalling leaves both\n"
        "folders, and the line in ~/.xscreensaver, to remove by hand.\n";
    return text;
}
