#include "app/host_loop.h"

#include <algorithm>
#include <csignal>

#include "app/frame_rate_report.h"
#include "app/saver_views.h"
#include "base/log.h"

namespace {

// The waits with no tick due: stopped views (input may still end the session), and every
// view paused (a signal interrupts the wait; the long bound only keeps the --fps line going).
constexpr double kIdleWait = 0.25;
constexpr double kPausedWait = 1.0;

volatile std::sig_atomic_t gTerminate = 0;

void OnTerminate(int) { gTerminate = 1; }

}  // namespace

void CatchTerminationSignals() {
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: the loop's wait returns at once.
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // A write to a server that went away must reach the lost-connection exit, not end the process silently.
    signal(SIGPIPE, SIG_IGN);
}

HostLoop::~HostLoop() {
    engine_.stopAnimation();
    views_.clear();
    windows_.clear();
}

void HostLoop::addView(std::unique_ptr<SaverWindow> window, const CommandLine& line, const std::string& name,
                       int32_t monitor) {
    std::unique_ptr<Korvel3DSSView> view = MakeSaverView(*window, line);
    Korvel3DSSView* saver = view.get();
    window->setResizeHandler(
        [saver](int width, int height) { saver->setFrameSize(static_cast<float>(width), static_cast<float>(height)); });
    const SaverWindow* surface = window.get();
    engine_.add(saver, name, [surface] { return surface->pausedReason(); });
    // A view added while the others run starts at once.
    if (running_) saver->startAnimation();
    windows_.push_back(std::move(window));
    views_.push_back(std::move(view));
    monitors_.push_back(monitor);
}

void HostLoop::removeView(size_t index) {
    engine_.remove(views_[index].get());
    // The view first: its contexts draw into the window.
    views_.erase(views_.begin() + static_cast<std::ptrdiff_t>(index));
    windows_.erase(windows_.begin() + static_cast<std::ptrdiff_t>(index));
    monitors_.erase(monitors_.begin() + static_cast<std::ptrdiff_t>(index));
}

void HostLoop::matchMonitors() {
    const uint64_t generation = system_.monitorGeneration();
    if (generationSeen_ && generation == generation_) return;
    generationSeen_ = true;
    generation_ = generation;
    const std::vector<Monitor> monitors = system_.monitors();
    auto listed = [&monitors](int32_t number) {
        return std::any_of(monitors.begin(), monitors.end(), [number](const Monitor& m) { return m.number == number; });
    };
    for (size_t i = windows_.size(); i-- > 0;)
        if (!listed(monitors_[i])) removeView(i);
    for (const Monitor& monitor : monitors) {
        if (std::find(monitors_.begin(), monitors_.end(), monitor.number) != monitors_.end()) continue;
        const std::string problem = makeWindow_(monitor);
        if (!problem.empty()) Log(LogLevel::Warning, "no saver on the new monitor %s: %s", monitor.name.c_str(), problem.c_str());
    }
    // Which monitor is the main one may have changed: startAnimation applies the rule
    // again, and a view off the main monitor stops at its next tick without drawing.
    for (size_t i = 0; i < views_.size(); ++i)
        if (!windows_[i]->lost()) views_[i]->startAnimation();
}

void HostLoop::followPower() {
    power_.dispatch();
    const std::string why = power_.savingReason();
    // Every view reads the same preferences; the first one's will do.
    const int32_t cap = views_.empty() ? 0 : views_.front()->mySettings.BATTERYMAXFPS;
    engine_.setRateCap(why.empty() ? 0 : cap, why);
}

int HostLoop::run(const EndsOn& endsOn, bool showFrameRate) {
    std::unique_ptr<FrameRateReport> report;
    if (showFrameRate) report = std::make_unique<FrameRateReport>(engine_);
    engine_.startAnimation();
    running_ = true;
    const bool windowPerMonitor = static_cast<bool>(makeWindow_);
    int status = 0;
    bool ended = false;
    while (!ended && !gTerminate) {
        system_.dispatchEvents();
        followPower();
        // A lost connection takes every window with it, but is no monitor going.
        std::string problem = system_.connectionLoss();
        if (problem.empty() && needsInput_) problem = system_.inputProblem();
        if (!problem.empty()) {
            Log(LogLevel::Error, "%s", problem.c_str());
            status = 1;
            break;
        }
        for (size_t i = 0; i < windows_.size(); ++i) {
            for (const InputEvent& event : windows_[i]->takeEvents()) {
                if (event.kind != InputEvent::Kind::Destroyed) {
                    ended |= endsOn(event);
                } else if (windowPerMonitor) {
                    views_[i]->stopAnimation();
                } else {
                    ended = true;
                }
            }
        }
        if (ended) break;
        if (windowPerMonitor) matchMonitors();
        // With every monitor unplugged there is no window to lose: the loop waits for one to come back.
        const bool noMonitor = windowPerMonitor && windows_.empty();
        if (!noMonitor && std::all_of(windows_.begin(), windows_.end(), [](const auto& w) { return w->lost(); }))
            break;
        engine_.tick();
        if (report) report->poll();
        // Stopped views (off the main display) need no ticks; the host still waits for input.
        // While every view waits for its compositor, only the server's events (which free
        // them), signals and the report need waking for: a long sleep, no timer.
        double wait = kIdleWait;
        if (engine_.allPaused())
            wait = kPausedWait;
        else if (engine_.anyAnimating())
            wait = engine_.secondsToNextTick();
        system_.waitForEvents(wait);
    }
    engine_.stopAnimation();
    running_ = false;
    return status;
}
