#pragma once
// The loop of every host with a display server: ticks at the views' animation
// interval, sleeping in between until the server sends something, hands the
// windows' input to the host, and ends on SIGTERM or SIGINT.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/saver_engine.h"
#include "front/korvel3d_ss_view.h"
#include "power/power_watch.h"
#include "platform/window_system.h"

class HostLoop {
public:
    explicit HostLoop(WindowSystem& system) : system_(system) {}
    ~HostLoop();
    HostLoop(const HostLoop&) = delete;
    HostLoop& operator=(const HostLoop&) = delete;

    // A saver view over the whole window, resized with it; monitor is the number of the
    // monitor the window covers (0 for a window that covers none in particular).
    void addView(std::unique_ptr<SaverWindow> window, const CommandLine& line, const std::string& name,
                 int32_t monitor = 0);

    // Makes a monitor's window and its view (through addView); "" or why it could not.
    using MonitorWindowMaker = std::function<std::string(const Monitor&)>;
    // One window per monitor (full screen, wallpaper): a monitor plugged in while the loop
    // runs gets its window from make, a monitor that goes takes its window, and the
    // main-display rule is applied again to every view.
    void followMonitors(MonitorWindowMaker make) { makeWindow_ = std::move(make); }
    // The session needs input to end (the full-screen saver): it ends with status 1
    // when the server can no longer deliver any.
    void needInput() { needsInput_ = true; }

    // True when the event ends the session.
    using EndsOn = std::function<bool(const InputEvent&)>;
    // Starts the views and runs until an event, a signal (CatchTerminationSignals
    // first) or a window's end. Following monitors, a window that goes only stops its own
    // view, the session ends when every window is lost (another client destroyed them),
    // and with every monitor unplugged it waits for one. Returns 0, or 1 when the
    // connection to the server or the input it needs is lost (said in one line).
    int run(const EndsOn& endsOn, bool showFrameRate);

    SaverEngine& engine() { return engine_; }
    const std::vector<std::unique_ptr<SaverWindow>>& windows() const { return windows_; }

private:
    // Windows for new monitors, none for gone ones, the main-display rule again.
    void matchMonitors();
    void removeView(size_t index);
    // The preference BatteryMaxFPS as the engine's cap while on battery or saving power.
    void followPower();

    WindowSystem& system_;
    MonitorWindowMaker makeWindow_;
    bool needsInput_ = false;
    bool running_ = false;
    bool generationSeen_ = false;
    uint64_t generation_ = 0;
    SaverEngine engine_;
    PowerWatch power_;
    // Views go before their windows: a view's contexts draw into its window.
    std::vector<std::unique_ptr<SaverWindow>> windows_;
    std::vector<std::unique_ptr<Korvel3DSSView>> views_;
    std::vector<int32_t> monitors_;  // each window's monitor
};

// Installs the handlers that make SIGTERM and SIGINT end the loop cleanly.
void CatchTerminationSignals();
