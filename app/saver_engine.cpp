#include "app/saver_engine.h"

#include <algorithm>

#include "base/clock.h"

void SaverEngine::add(Korvel3DSSView* view, std::string name, std::function<std::string()> pausedBy) {
    Entry entry;
    entry.view = view;
    entry.name = std::move(name);
    entry.pausedBy = std::move(pausedBy);
    entries_.push_back(std::move(entry));
}

void SaverEngine::remove(const Korvel3DSSView* view) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [view](const Entry& e) { return e.view == view; }),
                   entries_.end());
}

void SaverEngine::startAnimation() {
    for (Entry& entry : entries_) entry.view->startAnimation();
    nextTick_ = SecondsNow();
    started_ = true;
}

void SaverEngine::stopAnimation() {
    for (Entry& entry : entries_)
        if (entry.view->isAnimating()) entry.view->stopAnimation();
}

double SaverEngine::ownInterval() const {
    double shortest = 0;
    for (const Entry& entry : entries_)
        if (entry.view->isAnimating() && (shortest == 0 || entry.view->animationTimeInterval() < shortest))
            shortest = entry.view->animationTimeInterval();
    return shortest > 0 ? shortest : 1.0 / 60;
}

double SaverEngine::interval() const { return capFps_ > 0 ? std::max(ownInterval(), 1.0 / capFps_) : ownInterval(); }

void SaverEngine::setRateCap(double fps, std::string why) {
    const double before = interval();
    capFps_ = fps > 0 ? fps : 0;
    capReason_ = capFps_ > 0 ? std::move(why) : "";
    // A lifted or raised cap takes effect now, not after the long wait the old one set: the
    // next tick is due the new interval after the last one.
    const double after = interval();
    if (started_ && after < before) nextTick_ -= before - after;
}

double SaverEngine::rateCapInForce() const { return capFps_ > 0 && 1.0 / capFps_ > ownInterval() ? capFps_ : 0; }

std::string SaverEngine::pausedReason(const Entry& entry) {
    return entry.pausedBy && entry.view->isAnimating() ? entry.pausedBy() : "";
}

std::string SaverEngine::standingPause(const Entry& entry) const {
    // Four intervals, and a quarter second at the least, so that a loaded machine's late
    // answer is not taken for a hidden surface.
    const double longEnough = std::max(4 * interval(), 0.25);
    if (!entry.paused || SecondsNow() - entry.pausedAt < longEnough) return "";
    return pausedReason(entry);
}

int SaverEngine::tick(bool force) {
    const double now = SecondsNow();
    const bool due = force || now >= nextTick_;
    if (due) {
        // Keep the cadence, but after a stall start afresh rather than burst to catch up.
        nextTick_ += interval();
        if (nextTick_ < now) nextTick_ = now + interval();
    }
    int ticked = 0;
    for (Entry& entry : entries_) {
        if (!entry.view->isAnimating() || !(due || entry.owed)) continue;
        if (!pausedReason(entry).empty()) {
            if (!entry.paused) entry.pausedAt = now;
            entry.paused = entry.owed = true;
            continue;
        }
        if (entry.paused && entry.view->glView) {
            // The pause is no time of the scene's: it goes on from where it stood, without a jump.
            entry.view->glView->animtime += now - entry.pausedAt;
        }
        entry.paused = entry.owed = false;
        entry.view->animateOneFrame();
        ++entry.ticks;
        ++ticked;
        if (entry.view->isAnimating()) ++entry.frames;
    }
    return ticked;
}

double SaverEngine::secondsToNextTick() const {
    if (!started_) return 0;
    for (const Entry& entry : entries_)
        if (entry.owed && pausedReason(entry).empty() && entry.view->isAnimating()) return 0;
    return std::max(0.0, nextTick_ - SecondsNow());
}

bool SaverEngine::allPaused() const {
    bool any = false;
    for (const Entry& entry : entries_) {
        if (!entry.view->isAnimating()) continue;
        if (pausedReason(entry).empty()) return false;
        any = true;
    }
    return any;
}

bool SaverEngine::anyAnimating() const {
    return std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.view->isAnimating(); });
}

int64_t SaverEngine::totalFrames() const {
    int64_t total = 0;
    for (const Entry& entry : entries_) total += entry.frames;
    return total;
}
