#include "app/option_table.h"

#include <cstring>

const std::vector<PreferenceOption>& PreferenceOptions() {
    static const std::vector<PreferenceOption> options = {
        {"mode", OptionKind::Mode, {"3DMode"}, "3d: the 3-D field; 2d: flat columns; random: either, each start"},
        {"glyph-size", OptionKind::Number, {"GlyphSize"}, "size of the glyphs"},
        {"lines", OptionKind::Number, {"LineDensity"}, "number of glyph columns"},
        {"fall-speed", OptionKind::Number, {"FallSpeed"}, "how fast the columns fall"},
        {"forward-speed", OptionKind::Number, {"ForwardSpeed"}, "speed of the forward flight"},
        {"code-colour", OptionKind::Colour, {"Col1R", "Col1G", "Col1B"}, "colour of the glyphs"},
        {"highlight-colour",
         OptionKind::Colour,
         {"Col2R", "Col2G", "Col2B"},
         "colour of each column's leading glyph and of the clock"},
        {"background-colour", OptionKind::Colour, {"BGColR", "BGColG", "BGColB"}, "background colour"},
        {"forward", OptionKind::Switch, {"MoveForward"}, "fly forward through the field (3-D mode)"},
        {"random-forward", OptionKind::Switch, {"RandomForward"}, "vary the forward speed at random"},
        {"sideways", OptionKind::Switch, {"MoveSideways"}, "drift the columns sideways (3-D mode)"},
        {"rotate", OptionKind::Switch, {"CamRotation"}, "swing the camera about the field (3-D mode)"},
        {"shaded", OptionKind::Switch, {"Shaded2D"}, "give each column a brightness of its own (2-D mode)"},
        {"banners",
         OptionKind::Switch,
         {"Banners"},
         "show the intro and the sliding banners (the clock is its own switch)"},
        {"clock", OptionKind::Switch, {"ShowClock"}, "show the time as a clock of glyphs"},
        {"clock-12h", OptionKind::Switch, {"Clock12Hr"}, "show 12-hour time"},
        {"clock-size", OptionKind::Number, {"ClockSize"}, "size of the clock's characters"},
        {"battery-max-fps", OptionKind::Number, {"BatteryMaxFPS"},
         "at most N frames per second on battery or in the power-saver profile (0: no cap)"},
        {"main-monitor-only", OptionKind::Switch, {"MainMonitorOnly"}, "animate on the main monitor only"},
        {"glyphs",
         OptionKind::Glyphs,
         {"GlyphSet", "CustomGlyphs"},
         "what falls: a glyph set by name, or any other text, whose characters then make your own set",
         nullptr,
         "--glyphs katakana"},
        {"custom-glyphs",
         OptionKind::Text,
         {"CustomGlyphs"},
         "the characters of your own set, taken as they are (even a set's name); --glyphs custom chooses that set",
         "TEXT",
         "--glyphs custom --custom-glyphs '<>{}[]'"},
        {"font",
         OptionKind::Text,
         {"GlyphFont"},
         "the glyphs' font: a font family or a font file ('' the program's own fonts)",
         "NAME",
         "--font 'DejaVu Sans Mono'"},
        {"message",
         OptionKind::Text,
         {"Message"},
         "a text that a column spells now and then ('' none)",
         "TEXT",
         "--message 'Wake up'"},
    };
    return options;
}

const PreferenceOption* FindPreferenceOption(const std::string& name, bool* negated) {
    for (const PreferenceOption& option : PreferenceOptions()) {
        if (name == option.name) {
            if (negated) *negated = false;
            return &option;
        }
        if (option.kind == OptionKind::Switch && name == std::string("no-") + option.name) {
            if (negated) *negated = true;
            return &option;
        }
    }
    return nullptr;
}

const PreferenceEntry& EntryOf(const PreferenceOption& option) { return *FindPreference(option.keys.front()); }

std::string Metavar(const PreferenceOption& option) {
    switch (option.kind) {
        case OptionKind::Number: return "N";
        case OptionKind::Colour: return "COLOUR";
        case OptionKind::Mode: return "3d|2d|random";
        case OptionKind::Glyphs: return "SET|TEXT";
        case OptionKind::Text: return option.metavar ? option.metavar : "TEXT";
        case OptionKind::Switch: return "";
    }
    return "";
}

const std::vector<HostOption>& HostOptions() {
    static const std::vector<HostOption> options = {
        {HostOptionId::Window, "--window", "window", "", "[WxH]", "run in a window of its own (default 1024x768)"},
        {HostOptionId::Background, "--background", "background", "", "",
         "draw as the desktop's live wallpaper on every monitor, under every window, until ended by a signal"},
        {HostOptionId::Backend, "--backend", "backend", "", "x11|wayland",
         "the display server to use (default: Wayland when WAYLAND_DISPLAY is set, else X11)"},
        {HostOptionId::WindowId, "--window-id", "window-id", "", "ID",
         "draw into the X window ID (decimal, where leading zeros are not octal, or 0x hex), as XScreenSaver does"},
        {HostOptionId::Root, "-root", "root", "", "",
         "draw into XScreenSaver's window ($XSCREENSAVER_WINDOW), else the root window"},
        {HostOptionId::StoredSettings, "--stored-settings", "stored-settings", "", "",
         "with -root or --window-id: start from the stored preferences that --configure saves (read only), "
         "as mate-screensaver's theme runs it; without it the hack uses the defaults and the options given, "
         "as XScreenSaver's dialog passes them"},
        {HostOptionId::Preview, "--preview", "preview", "", "",
         "draw as the small preview pane: no banners, intro or clock"},
        {HostOptionId::Render, "--render", "render", "", "DIR",
         "draw frames offscreen into DIR as PNG files; needs --frames"},
        {HostOptionId::Frames, "--frames", "frames", "", "N", "the number of frames --render draws"},
        {HostOptionId::Size, "--size", "size", "", "WxH", "the frame size of --render, --window or --preview"},
        {HostOptionId::Fps, "--fps", "fps", "", "[F]",
         "without F: draw the frame rate and CPU load in the bottom-left corner of every frame, and in the "
         "display modes also print them every few seconds, with the views paused and why (covered, not mapped, "
         "iconified, monitors off, waiting for the compositor) and a battery's cap; with --render, F sets frame "
         "times of exactly 1/F s "
         "(F from 0.1 to 1000, default 60) and nothing is drawn"},
        {HostOptionId::Seed, "--seed", "seed", "", "S", "seed the random draws with S (and start the clock at S)"},
        {HostOptionId::Configure, "--configure", "configure", "", "",
         "open the settings sheet, with a live preview inside it"},
        {HostOptionId::GLInfo, "--gl-info", "gl-info", "", "", "describe each display's OpenGL renderer and exit"},
        {HostOptionId::Help, "-h, --help", "help", "h", "", "show this help and exit"},
        {HostOptionId::Version, "-V, --version", "version", "V", "", "show the version and exit"},
        {HostOptionId::MaxFps, "--max-fps", "max-fps", "", "N",
         "draw at most N frames per second on a display (default: the display's rate, 60)"},
        {HostOptionId::Delay, "-delay", "delay", "", "USEC",
         "at least USEC microseconds from one frame to the next, as XScreenSaver's hacks take it "
         "(0: the display's rate); the same cap as --max-fps"},
        {HostOptionId::ShowFps, "-showfps", "showfps", "", "", "as --fps without F: the frame rate and CPU load drawn in the bottom-left corner (with --render too, "
         "beside --fps F)"},
        {HostOptionId::Verbose, "--verbose", "verbose", "", "",
         "also log what helps find a problem: the display server and data files chosen (as KORVEL3D_LOG=debug)"},
    };
    return options;
}

const HostOption* FindHostOption(const std::string& name) {
    for (const HostOption& option : HostOptions())
        if (name == option.name || (*option.shortName && name == option.shortName)) return &option;
    return nullptr;
}
