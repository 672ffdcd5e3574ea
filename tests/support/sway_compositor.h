#pragma once
// A private sway compositor for tests that need a real Wayland server:
// headless outputs of chosen sizes and scales, software rendering, no input
// devices. sway refuses to run as root, so under root it runs as `nobody` in a
// runtime folder that nobody owns; clients (the test, grim, wtype, swaymsg)
// connect as themselves. Stopped by its pid on destruction, or when the test
// process dies.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

struct SwayOutput {
    int width = 0, height = 0;  // the mode, in panel pixels
    int scale = 1;
};

// An RGB screenshot, top row first.
struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    uint32_t at(int x, int y) const {  // 0xRRGGBB
        const size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2];
    }
};

class SwayCompositor {
public:
    SwayCompositor() = default;
    ~SwayCompositor();
    SwayCompositor(const SwayCompositor&) = delete;
    SwayCompositor& operator=(const SwayCompositor&) = delete;

    // The programs the tests drive it with are installed (sway, swaymsg, grim, wtype).
    static bool toolsInstalled(std::string* missing);

    // Starts sway with the outputs HEADLESS-1, HEADLESS-2 ... side by side (left
    // to right, in desktop pixels) and the extra config lines; waits until
    // its sockets are up. False, with error(), when it is not up within 10 s.
    bool start(const std::vector<SwayOutput>& outputs, const std::string& extraConfig = "");
    void stop();
    const std::string& error() const { return error_; }

    const std::string& runtimeDir() const { return runtimeDir_; }
    const std::string& displayName() const { return displayName_; }
    // XDG_RUNTIME_DIR and WAYLAND_DISPLAY for a client of this compositor (no DISPLAY).
    std::vector<std::pair<std::string, std::string>> clientEnvironment() const;

    // grim's capture of one output ("HEADLESS-1"), in the output's buffer
    // pixels; with the cursor drawn in when asked.
    bool screenshot(const std::string& output, Screenshot* shot, bool withCursor = false);
    // Runs wtype with the arguments (keys go to the focused surface); returns
    // at once, leaving it running while the test dispatches its events.
    bool startTyping(const std::vector<std::string>& arguments);
    // swaymsg with the arguments; its standard output ("" when it failed).
    std::string message(const std::vector<std::string>& arguments);
    // What sway wrote to its standard error, for failure messages.
    std::string log() const;

private:
    bool fail(const std::string& why);

    pid_t pid_ = -1;
    TempFolder folder_;
    std::string runtimeDir_, displayName_, ipcSocket_, error_;
    std::vector<std::unique_ptr<ChildProcess>> typists_;  // killed if still running at the end
};

// Points this process's WAYLAND_DISPLAY and XDG_RUNTIME_DIR (what the back end
// connects by) at a compositor for the scope, and back afterwards.
class WaylandClientEnvironment {
public:
    explicit WaylandClientEnvironment(const SwayCompositor& compositor);

private:
    ScopedEnvironment environment_;
};

// Starts the compositor for a test: true when it is up. Without sway and its tools, or
// where sway cannot run, the test fails with the reason; the caller returns at once on false.
bool StartSwayForTest(SwayCompositor& sway, const std::vector<SwayOutput>& outputs,
                      const std::string& extraConfig = "");
