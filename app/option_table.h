#pragma once
// The one table of the program's options. Every preference has one option here, named with
// its preference key(s); integer ranges and defaults come from the preference table, so the
// parser, the help text, the man page and the XScreenSaver settings file cannot drift from it.
#include <optional>
#include <string>
#include <vector>

#include "front/preference_table.h"

enum class OptionKind {
    Number,  // --NAME N: one integer key, within the key's offered range
    Colour,  // --NAME COLOUR: the three components of one colour (app/colour_text.h)
    Switch,  // --NAME / --no-NAME: one boolean key
    Mode,    // --NAME 3d|2d|random: the display mode key
    Glyphs,  // --NAME SET|TEXT: a glyph set by name, or any other text as the custom set's characters
    Text,    // --NAME TEXT: one text key, any UTF-8 of at most kMostTextBytes
};

struct PreferenceOption {
    const char* name;  // without dashes: "glyph-size"; a switch also takes "no-" + name
    OptionKind kind;
    std::vector<const char*> keys;  // the preference key, or a colour's red, green and blue keys
    const char* help;               // one line for --help and the man page
    const char* metavar = nullptr;  // a text's value as --help names it; none: the kind's
    const char* example = nullptr;  // a text's example for the man page: the whole option as typed
};

// The display modes in the order of their stored values (0, 1, 2).
inline constexpr const char* kModeNames[] = {"3d", "2d", "random"};

// Every preference option, in the order the help text and the settings file show them.
const std::vector<PreferenceOption>& PreferenceOptions();
// The option of this name (a switch also by its "no-" name), or null; *negated tells which.
const PreferenceOption* FindPreferenceOption(const std::string& name, bool* negated = nullptr);
// The preference entry of an option's first key, which holds its label (the sheet's and the
// XScreenSaver dialog's).
const PreferenceEntry& EntryOf(const PreferenceOption& option);
// The metavariable shown after the option: "N", "COLOUR", "3d|2d|random", "SET|TEXT", a text's
// own, or "" for a switch.
std::string Metavar(const PreferenceOption& option);

// The options that choose how the program runs; the parser finds them here by
// name and handles each by its id.
enum class HostOptionId {
    Window,
    Background,
    Backend,
    WindowId,
    Root,
    Preview,
    Render,
    Frames,
    Size,
    Fps,
    Seed,
    Configure,
    GLInfo,
    Help,
    Version,
    // The frame-rate cap, in frames per second or as XScreenSaver's delay between frames.
    MaxFps,
    Delay,
    // XScreenSaver's name for showing the frame rate (--fps without a value).
    ShowFps,
    Verbose,
    // The hack reads the stored preferences, for screen savers that have no settings dialog.
    StoredSettings,
};

struct HostOption {
    HostOptionId id;
    const char* spellings;  // as shown: "-h, --help"
    const char* name;       // the long name without dashes
    const char* shortName;  // "h", or "" for none
    const char* metavar;    // "" when it takes no value; "[WxH]" when the value is optional
    const char* help;
};
const std::vector<HostOption>& HostOptions();
// The host option of this name (long or short), or null.
const HostOption* FindHostOption(const std::string& name);

// Integer bounds for the render options and sizes.
inline constexpr int kMaxImageSide = 16384;
inline constexpr int kMaxFrames = 1000000;
inline constexpr double kMaxRenderFps = 1000.0;
// -delay's bounds in microseconds: up to ten seconds between frames.
inline constexpr long kMaxDelayMicroseconds = 10000000;
// The view skips a frame over 10 s as a pause: below 0.1 frames per second every frame would be blank.
inline constexpr double kMinRenderFps = 0.1;
