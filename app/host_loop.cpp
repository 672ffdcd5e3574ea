#include "app/host_loop.h"

#include <csignal>

#include "app/frame_rate_report.h"
#include "app/saver_views.h"
#include "base/log.h"

namespace {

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

void HostLoop::addView(std::unique_ptr<SaverWindow> window, const CommandLine& line, const std::string& name) {
    std::unique_ptr<Korvel3DSSView> view = MakeSaverView(*window, line);
    Korvel3DSSView* saver = view.get();
    window->setResizeHandler(
        [saver](int width, int height) { saver->setFrameSize(static_cast<float>(width), static_cast<float>(height)); });
    engine_.add(saver, name);
    windows_.push_back(std::move(window));
    views_.push_back(std::move(view));
}

int HostLoop::run(const EndsOn& endsOn, bool showFrameRate, bool windowPerMonitor) {
    std::unique_ptr<FrameRateReport> report;
    if (showFrameRate) report = std::make_unique<FrameRateReport>(engine_);
    engine_.startAnimation();
    bool ended = false;
    while (!ended && !gTerminate) {
        system_.dispatchEvents();
        size_t lost = 0;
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
            lost += windows_[i]->lost();
        }
        if (lost == windows_.size()) ended = true;
        if (ended) break;
        engine_.tick();
        if (report) report->poll();
        // Stopped views (off the main display) need no ticks; the host still waits for input.
        system_.waitForEvents(engine_.anyAnimating() ? engine_.secondsToNextTick() : 0.25);
    }
    engine_.stopAnimation();
    return 0;
}
