/*
 * Holds the table of the options that choose how the program runs, built once and returned by
 * reference, and a lookup by name over it. The parser, the help text and ManPage all read this one
 * vector, so a row's spellings, metavar and help show the same way in each. ManPage walks the rows
 * in their written order and adds the final full stop that every help string leaves out.
 * FindHostOption scans the rows one by one.
 */
#include "app/option_table.h"

#include <cstring>

const std::vector<HostOption>& HostOptions() {
    // A function-local static is initialised once, on the first call and safely even across
    // threads, and lives until the program exits, so the references and pointers handed out by
    // HostOptions and FindHostOption stay valid. Each row gives the id, the spellings as shown,
    // the long name without dashes, the short name or "", the metavar ("" for none) and the help.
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
        {HostOptionId::ShowFps, "-showfps", "showfps", "", "",
         "as --fps without F: the frame rate and CPU load drawn in the bottom-left corner (with --render too, "
         "beside --fps F)"},
        {HostOptionId::Verbose, "--verbose", "verbose", "", "",
         "also log what helps find a problem: the display server and data files chosen (as KORVEL3D_LOG=debug)"},
    };
    // Each call returns the same vector, never a copy.
    return options;
}

// Compares the long name, and the short name only when the row has one, so an empty name never
// matches a row without a short name. The names carry no dashes: "help" and "h" both find the Help
// row, while "--help" finds none, so the caller must strip the dashes first.
const HostOption* FindHostOption(const std::string& name) {
    for (const HostOption& option : HostOptions())
        if (name == option.name || (*option.shortName && name == option.shortName)) return &option;
    // No row has this name.
    return nullptr;
}
