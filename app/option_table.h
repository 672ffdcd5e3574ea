#pragma once
// The options that choose how the program runs. Each preference's option is in its row of the
// preference table (front/preference_table.h), with its range and default, so the parser, the
// help text, the man page and the XScreenSaver settings file cannot drift from the store.
#include <optional>
#include <string>
#include <vector>

// The parser finds them here by name and handles each by its id.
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
