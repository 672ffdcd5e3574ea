#pragma once
// Drives saver views as a screen-saver service does: starts them,
// sends every animating view one tick per animation interval, stops them.
// The host's own loop waits in between (secondsToNextTick) and handles input.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "front/korvel3d_ss_view.h"

class SaverEngine {
public:
    struct Entry {
        Korvel3DSSView* view = nullptr;
        std::string name;    // for diagnostics: the monitor or window it is on
        int64_t ticks = 0;   // animateOneFrame calls
        int64_t frames = 0;  // ticks after which the view was still animating
        // Why the view's surface takes no frame now ("" when it does): the view is skipped.
        std::function<std::string()> pausedBy;
        bool paused = false;  // skipped since pausedAt, its clock held
        double pausedAt = 0;
        bool owed = false;  // a tick was due while it was paused: it draws as soon as it may
    };

    // The view is the host's; it must outlive the engine's use of it. pausedBy, when given,
    // says why the view's surface takes no frame now.
    void add(Korvel3DSSView* view, std::string name, std::function<std::string()> pausedBy = {});
    // Forgets the view (its monitor went); the host frees it after.
    void remove(const Korvel3DSSView* view);
    void startAnimation();
    void stopAnimation();

    // One animateOneFrame to every animating view that is not paused, if the interval
    // has passed since the last tick (always, with force); a view whose tick came while
    // it was paused gets it as soon as it is free, once. Returns the views ticked.
    int tick(bool force = false);
    // Seconds until the next tick is due by the monotonic clock; 0 when due.
    double secondsToNextTick() const;
    bool anyAnimating() const;
    // Animating views exist and every one is paused: no tick can draw until one is free.
    bool allPaused() const;
    // Why the entry's view is paused now; "" when it is not.
    static std::string pausedReason(const Entry& entry);
    // Why the entry's view has drawn nothing for several frame intervals; "" while it draws.
    // A compositor that holds a surface's next frame for part of an interval is a view
    // drawing at its rate, whatever pausedReason says at that moment.
    std::string standingPause(const Entry& entry) const;
    const std::vector<Entry>& entries() const { return entries_; }
    // A cap over the views' own (the battery's): at most fps frames a second while it holds,
    // why says what holds it ("on battery"); 0 lifts it. The lower rate of the two applies.
    void setRateCap(double fps, std::string why);
    // The cap's rate and reason while it is lower than the views' own rate; 0 and "" otherwise.
    double rateCapInForce() const;
    const std::string& rateCapReason() const { return capReason_; }
    int64_t totalFrames() const;

private:
    double interval() const;
    double ownInterval() const;

    std::vector<Entry> entries_;
    double nextTick_ = 0;
    bool started_ = false;
    double capFps_ = 0;
    std::string capReason_;
};
