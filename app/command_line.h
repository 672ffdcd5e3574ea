#pragma once
// The program's command line: how it runs (the host mode) and the settings
// it overrides for this run only.
#include <optional>
#include <string>
#include <vector>

#include "app/backends.h"
#include "front/preference_table.h"
#include "scene/settings.h"

enum class HostMode {
    FullScreen,  // no mode option: the saver on every monitor
    Window,      // --window [WxH] (also -window, as XScreenSaver's hacks spell "a window of its own")
    Background,  // --background: a live wallpaper under every window, on every monitor
    Hack,        // XScreenSaver: --window-id ID, -window-id, -root, $XSCREENSAVER_WINDOW
    Render,      // --render DIR --frames N
    Configure,   // --configure: the settings sheet with a live preview inside
    GLInfo,      // --gl-info
    Help,
    Version,
};

struct CommandLine {
    HostMode mode = HostMode::FullScreen;
    bool preview = false;          // --preview: the host's small preview pane (no overlay)
    int width = 0, height = 0;     // --window WxH, --size WxH; 0: the mode's default
    unsigned long windowId = 0;    // Hack: the window to draw into (0 with -root: the root window)
    bool root = false;             // -root
    std::string renderFolder;      // --render DIR
    int frames = 0;                // --frames N
    double fps = 60.0;             // --fps F with --render: frame times of exactly 1/F
    std::optional<unsigned> seed;  // --seed S
    // -fps (no rate), -showfps: the frame rate drawn over every frame, and in the display
    // modes also on stderr every few seconds; --render's --fps F only sets its frame times.
    bool showFrameRate = false;
    double frameInterval = 0;         // --max-fps, -delay: the least seconds between frames on a display; 0: none
    bool frameIntervalGiven = false;  // one of them was given (-delay 0 too): the stored FrameDelay does not apply
    Backend backend = Backend::Automatic;
    bool verbose = false;  // --verbose: the log's debug lines too
    // --stored-settings: the hack starts from the key file (read only) instead of the defaults.
    bool storedSettings = false;
    // One line each for a preference option whose value the hack set aside for its default;
    // the program logs them and runs.
    std::vector<std::string> notices;

    // Preference overrides from the command line, applied over what the store holds: each a
    // value of its row's kind, already checked against the row's range.
    struct Override {
        const PreferenceEntry* entry;
        PreferenceValue value;
    };
    std::vector<Override> overrides;
    // Applies the overrides to a record read from the store (never writes the store).
    void applyOverrides(bool& mainMonitorOnly, SETTINGS& settings) const;
};

// Parses the arguments (argv[0] is the program). Every option takes one dash or
// two, and a value may follow '='; the preference options come from the rows of
// front/preference_table.h. XSCREENSAVER_WINDOW is read when no mode option, or only
// -root, is given. On a bad argument returns nothing and sets *error to one line
// (without the program's name) naming the option and what it accepts; the
// program then exits with status 2. In hack mode a preference option's bad value is no
// such error: the line keeps that preference's default and names it in notices.
std::optional<CommandLine> ParseCommandLine(int argc, char** argv, std::string* error);

// The help text, generated from the one table of options.
std::string HelpText();
