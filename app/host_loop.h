#pragma once
// The loop of every host with a display server: ticks at the views' animation
// interval, sleeping in between until the server sends something, hands the
// windows' input to the host, and ends on SIGTERM or SIGINT.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/saver_engine.h"
#include "front/korvel3d_ss_view.h"
#include "platform/window_system.h"

class HostLoop {
public:
    explicit HostLoop(WindowSystem& system) : system_(system) {}
    ~HostLoop();
    HostLoop(const HostLoop&) = delete;
    HostLoop& operator=(const HostLoop&) = delete;

    // A saver view over the whole window, resized with it.
    void addView(std::unique_ptr<SaverWindow> window, const CommandLine& line, const std::string& name);

    // True when the event ends the session.
    using EndsOn = std::function<bool(const InputEvent&)>;
    // Starts the views and runs until an event, a signal (CatchTerminationSignals
    // first) or a window's end. With one window per monitor (full screen, wallpaper),
    // a window that goes with its monitor only stops its own view, and the session
    // ends when the last window goes. Returns 0.
    int run(const EndsOn& endsOn, bool showFrameRate, bool windowPerMonitor = false);

    SaverEngine& engine() { return engine_; }
    const std::vector<std::unique_ptr<SaverWindow>>& windows() const { return windows_; }

private:
    WindowSystem& system_;
    SaverEngine engine_;
    // Views go before their windows: a view's contexts draw into its window.
    std::vector<std::unique_ptr<SaverWindow>> windows_;
    std::vector<std::unique_ptr<Korvel3DSSView>> views_;
};

// Installs the handlers that make SIGTERM and SIGINT end the loop cleanly.
void CatchTerminationSignals();
