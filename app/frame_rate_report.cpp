#include "app/frame_rate_report.h"

#include <cstdio>
#include <string>

#include "base/clock.h"
#include "base/log.h"
#include "diag/frame_rate.h"

FrameRateReport::FrameRateReport(const SaverEngine& engine, double period)
    : engine_(engine),
      period_(period),
      lastTime_(SecondsNow()),
      lastCpu_(ProcessCPUSeconds()),
      lastFrames_(engine.totalFrames()) {}

void FrameRateReport::poll() {
    const double now = SecondsNow();
    // The diagnostics' own counter follows every drawn frame too.
    fCount = static_cast<int32_t>(engine_.totalFrames());
    CalcFrameRate(now);
    if (now - lastTime_ < period_) return;
    const double cpu = ProcessCPUSeconds();
    const int64_t frames = engine_.totalFrames();
    const int64_t drawn = frames - lastFrames_;
    const double span = now - lastTime_;
    // Per view: with several monitors each view draws its own frames.
    int drawing = 0, paused = 0;
    std::string views, why;
    for (const SaverEngine::Entry& entry : engine_.entries()) {
        views += views.empty() ? "; " : ", ";
        views += entry.name + ": ";
        const std::string reason = engine_.standingPause(entry);
        if (!reason.empty()) {
            ++paused;
            if (why.find(reason) == std::string::npos) why += (why.empty() ? "" : ", ") + reason;
            views +=
                std::to_string(entry.frames) + (entry.frames == 1 ? " frame" : " frames") + ", paused (" + reason + ")";
        } else if (entry.view->isAnimating()) {
            ++drawing;
            views += std::to_string(entry.frames) + (entry.frames == 1 ? " frame" : " frames");
        } else {
            views += "stopped after " + std::to_string(entry.ticks) + (entry.ticks == 1 ? " tick" : " ticks");
        }
    }
    // A view paused now may have drawn for part of the period: it counts with the drawing ones.
    const int counted = drawing + paused;
    const std::string pauses = paused > 0
                                   ? "; " + std::to_string(paused) + " of " + std::to_string(engine_.entries().size()) +
                                         (engine_.entries().size() == 1 ? " view" : " views") + " paused (" + why + ")"
                                   : "";
    // The battery's cap, while it is what slows the frames.
    char cap[96] = "";
    if (engine_.rateCapInForce() > 0)
        std::snprintf(cap, sizeof cap, "; %s: capped at %g fps", engine_.rateCapReason().c_str(),
                      engine_.rateCapInForce());
    // The period's average per view, then the diagnostics' counter: the rate of its last quarter second.
    Log(LogLevel::Info, "%.1f frames per second (%.1f in the last quarter second), %.2f ms CPU per frame%s%s%s",
        counted > 0 ? drawn / span / counted : 0.0, counted > 0 ? frameRate / counted : 0.0,
        drawn > 0 ? (cpu - lastCpu_) * 1000.0 / drawn : 0.0, cap, pauses.c_str(), views.c_str());
    lastTime_ = now;
    lastCpu_ = cpu;
    lastFrames_ = frames;
}
