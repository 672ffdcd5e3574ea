/*
 * Stands in for a display server in tests: each window a host creates is a real offscreen surface,
 * while everything a server would report about it lives in a shared ScriptedWindowRecord that the
 * test scripts and reads. The records sit in made_ in creation order, so the window index that
 * pause, send and destroy take is a position there, and a record outlives its window. Scripted
 * steps are kept in steps_ sorted by time. waitForEvents moves the stepped clock on, but no
 * further than the next step, and dispatchEvents then runs every step that is due. A loop that
 * keeps waiting long after the last step is given a connection loss, so it ends.
 */
#include "tests/support/scripted_window_system.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "base/clock.h"
#include "platform/egl/offscreen_surface.h"

namespace {

// How long past its script's last step, and how many waits, a loop may run before the
// system takes it for a runaway (a minute of 60 Hz ticks).
constexpr double kLimit = 30;
// Either bound alone triggers the loss; waitForEvents checks both after every wait.
constexpr size_t kMostWaits = 3600;
// A step this close to now is due (the clock's sums are not exact).
constexpr double kDueSlack = 1e-9;

// A context of the window's surface that counts the frames it shows in the window's record.
class CountingContext : public GLContext {
public:
    // Takes the surface's context and shares the record with the window, so the frame count stays
    // readable after the window is destroyed.
    CountingContext(std::unique_ptr<GLContext> context, std::shared_ptr<ScriptedWindowRecord> record)
        : context_(std::move(context)), record_(std::move(record)) {}
    void setSwapInterval(int interval) override { context_->setSwapInterval(interval); }
    bool makeCurrent() override { return context_->makeCurrent(); }
    // Delegates first and counts after, so frames counts swaps that were passed on to the wrapped
    // context.
    void swapBuffers() override {
        context_->swapBuffers();
        ++record_->frames;
    }

private:
    std::unique_ptr<GLContext> context_;
    std::shared_ptr<ScriptedWindowRecord> record_;
};

}  // namespace

// A window the host draws into: a real offscreen surface, with what the script says of it.
class ScriptedWindow : public SaverWindow {
public:
    // Sizes the surface from the record, which make() has already raised to at least 1x1. It also
    // registers itself in the record, so pixels() can reach it while the host owns the window.
    ScriptedWindow(const ScriptedWindowSystem& system, std::shared_ptr<ScriptedWindowRecord> record)
        : system_(system), record_(std::move(record)), surface_(record_->width, record_->height) {
        record_->window = this;
    }
    // Clears the back-pointer and marks the record gone, which is how live(), liveOn() and
    // destroyAll() tell which windows the host dropped; the record itself stays in made_.
    ~ScriptedWindow() override {
        record_->window = nullptr;
        record_->gone = true;
    }
    bool valid() const { return surface_.valid(); }
    const std::string& error() const { return surface_.error(); }
    std::vector<uint8_t> pixels() const { return surface_.pixels(); }

    Rect contentBounds() const override { return surface_.contentBounds(); }
    std::optional<Monitor> monitor() const override { return record_->monitor; }
    std::optional<Monitor> mainMonitor() const override { return system_.mainMonitor(); }
    // Wraps every context the surface gives, so swapBuffers bumps record_->frames; a failed
    // creation stays nullptr and is not wrapped.
    std::unique_ptr<GLContext> createContext(const PixelFormat& format) override {
        std::unique_ptr<GLContext> context = surface_.createContext(format);
        return context ? std::make_unique<CountingContext>(std::move(context), record_) : nullptr;
    }
    void show() override { record_->shown = true; }
    // Hands over the queued events and leaves the record's queue empty, so each event scripted by
    // send or destroy reaches the host once.
    std::vector<InputEvent> takeEvents() override { return std::exchange(record_->events, {}); }
    bool lost() const override { return record_->lost; }
    std::string pausedReason() const override { return record_->paused; }
    // Stores the outcome in the record as well as returning it: true unless the script called
    // refuseGrab.
    bool grabInput() override { return record_->grabbed = system_.grabs(); }

private:
    // The system must outlive every window it made, since mainMonitor and grabInput reach it
    // through this reference.
    const ScriptedWindowSystem& system_;
    std::shared_ptr<ScriptedWindowRecord> record_;
    OffscreenSurface surface_;
};

// clock_ is declared before start_, so the stepped clock is installed as the time source before
// start_ is read.
ScriptedWindowSystem::ScriptedWindowSystem(std::vector<Monitor> monitors)
    : start_(SecondsNow()), monitors_(std::move(monitors)) {}

ScriptedWindowSystem::~ScriptedWindowSystem() = default;

double ScriptedWindowSystem::elapsed() const { return SecondsNow() - start_; }

// Inserts after every step with the same or an earlier time (upper_bound), keeping steps_ sorted
// and ties in call order; e.g. steps added at 2, 1, 2 run as 1, then the first 2, then the second.
// lastStep_ only grows, so the runaway limit counts from the latest step ever scheduled.
void ScriptedWindowSystem::at(double seconds, std::function<void()> step) {
    const auto later =
        std::upper_bound(steps_.begin(), steps_.end(), seconds, [](double time, const Step& s) { return time < s.at; });
    steps_.insert(later, Step{seconds, std::move(step)});
    lastStep_ = std::max(lastStep_, seconds);
}

// Every monitor change bumps the generation through moved(), even one with no effect, such as
// unplugging a number that is not present.
void ScriptedWindowSystem::plug(const Monitor& monitor) {
    monitors_.push_back(monitor);
    moved();
}

void ScriptedWindowSystem::unplug(int32_t number) {
    monitors_.erase(
        std::remove_if(monitors_.begin(), monitors_.end(), [number](const Monitor& m) { return m.number == number; }),
        monitors_.end());
    moved();
}

// A number that matches no monitor leaves none primary, which is how 0 clears it.
void ScriptedWindowSystem::setPrimary(int32_t number) {
    for (Monitor& monitor : monitors_) monitor.primary = monitor.number == number;
    moved();
}

void ScriptedWindowSystem::setMonitors(std::vector<Monitor> monitors) {
    monitors_ = std::move(monitors);
    moved();
}

// Indexes made_ with at(), so an index past the windows made throws std::out_of_range instead of
// reading past the end.
ScriptedWindowRecord& ScriptedWindowSystem::record(size_t window) { return *made_.at(window); }

void ScriptedWindowSystem::pause(size_t window, const std::string& why) { record(window).paused = why; }

void ScriptedWindowSystem::send(size_t window, const InputEvent& event) { record(window).events.push_back(event); }

// Only marks the record lost and queues a Destroyed event; the window object stays until the host
// drops it, and only then is gone set.
void ScriptedWindowSystem::destroy(size_t window) {
    Record& destroyed = record(window);
    destroyed.lost = true;
    InputEvent event;
    event.kind = InputEvent::Kind::Destroyed;
    destroyed.events.push_back(event);
}

// Skips windows already dropped or already destroyed, so calling it twice queues no second
// Destroyed event.
void ScriptedWindowSystem::destroyAll() {
    for (size_t i = 0; i < made_.size(); ++i)
        if (!made_[i]->gone && !made_[i]->lost) destroy(i);
}

void ScriptedWindowSystem::offerWindow(unsigned long id, int width, int height) {
    offered_.push_back({id, width, height});
}

std::vector<std::shared_ptr<ScriptedWindowRecord>> ScriptedWindowSystem::live() const {
    std::vector<std::shared_ptr<Record>> records;
    for (const std::shared_ptr<Record>& record : made_)
        if (!record->gone) records.push_back(record);
    return records;
}

std::shared_ptr<ScriptedWindowRecord> ScriptedWindowSystem::liveOn(int32_t monitor) const {
    for (const std::shared_ptr<Record>& record : made_)
        if (!record->gone && record->monitor && record->monitor->number == monitor) return record;
    return nullptr;
}

// Reads the live surface through the record's back-pointer. Once the host has dropped the window
// that pointer is null and the result is empty, and an out-of-range index throws from at().
std::vector<uint8_t> ScriptedWindowSystem::pixels(size_t window) const {
    const ScriptedWindow* live = made_.at(window)->window;
    return live ? live->pixels() : std::vector<uint8_t>();
}

// A scripted refusal wins before any surface is made. Sizes below 1 are raised to 1, e.g. a 0x768
// request yields a 1x768 surface. A window whose surface failed is never added to made_, so
// indexes count only windows handed to the host.
std::unique_ptr<SaverWindow> ScriptedWindowSystem::make(Record::Kind kind, std::optional<Monitor> monitor, int width,
                                                        int height, std::string* error) {
    if (!refusal_.empty()) {
        if (error) *error = refusal_;
        return nullptr;
    }
    auto record = std::make_shared<Record>();
    record->kind = kind;
    record->monitor = std::move(monitor);
    record->width = std::max(1, width);
    record->height = std::max(1, height);
    auto window = std::make_unique<ScriptedWindow>(*this, record);
    if (!window->valid()) {
        if (error) *error = "no headless OpenGL context: " + window->error();
        return nullptr;
    }
    made_.push_back(record);
    return window;
}

std::unique_ptr<SaverWindow> ScriptedWindowSystem::createFullScreen(const Monitor& monitor, const PixelFormat&,
                                                                    std::string* error) {
    return make(Record::Kind::FullScreen, monitor, static_cast<int>(monitor.frame.width),
                static_cast<int>(monitor.frame.height), error);
}

std::unique_ptr<SaverWindow> ScriptedWindowSystem::createBackground(const Monitor& monitor, const PixelFormat&,
                                                                    std::string* error) {
    return make(Record::Kind::Background, monitor, static_cast<int>(monitor.frame.width),
                static_cast<int>(monitor.frame.height), error);
}

// The window's monitor is whichever one MonitorHolding picks for a rectangle of that size at the
// origin.
std::unique_ptr<SaverWindow> ScriptedWindowSystem::createWindow(int width, int height, const PixelFormat&,
                                                                std::string* error) {
    const Rect area{0, 0, static_cast<float>(width), static_cast<float>(height)};
    return make(Record::Kind::Window, MonitorHolding(monitors_, area), width, height, error);
}

// Only ids passed to offerWindow are found, and the first offer with a matching id is used. An
// unknown id gives an error naming the id in hex.
std::unique_ptr<SaverWindow> ScriptedWindowSystem::adoptWindow(unsigned long id, std::string* error) {
    for (const Offered& window : offered_)
        if (window.id == id) {
            const Rect area{0, 0, static_cast<float>(window.width), static_cast<float>(window.height)};
            return make(Record::Kind::Adopted, MonitorHolding(monitors_, area), window.width, window.height, error);
        }
    if (error) {
        char text[64];
        std::snprintf(text, sizeof text, "no window 0x%lx", id);
        *error = text;
    }
    return nullptr;
}

// Until setPointer is called there is no position, and x and y are left untouched.
bool ScriptedWindowSystem::pointerPosition(int* x, int* y) {
    if (!pointer_) return false;
    *x = pointer_->first;
    *y = pointer_->second;
    return true;
}

// Every call is logged in waits_, even a zero or negative one, which counts as no wait. The clock
// advances by the smaller of the request and the time left to the earliest step; e.g. asking for 1
// s at 0.3 s, with a step at 0.5 s, advances 0.2 s. The runaway check sets connectionLoss_ only
// while it is empty, so a scripted loss is never overwritten.
void ScriptedWindowSystem::waitForEvents(double seconds) {
    waits_.push_back(seconds);
    // A scripted step is the server's event: it ends the wait when it comes first.
    double wait = std::max(0.0, seconds);
    if (!steps_.empty()) wait = std::min(wait, std::max(0.0, steps_.front().at - elapsed()));
    clock_.advance(wait);
    if (connectionLoss_.empty() && (elapsed() > lastStep_ + kLimit || waits_.size() > kMostWaits)) {
        char text[128];
        std::snprintf(text, sizeof text, "the script ended, and the loop still ran %.1f s later (%zu waits)",
                      elapsed() - lastStep_, waits_.size());
        connectionLoss_ = text;
    }
}

// Runs steps in time order while the earliest is due; the slack lets a step run even when
// advancing to exactly its time leaves elapsed() a hair short. The function is moved out and
// erased before it is called, so a step that calls at() inserts into a consistent list, and a
// newly added step that is already due runs in the same call.
void ScriptedWindowSystem::dispatchEvents() {
    // A step may script more steps: each is taken off the list before it runs.
    while (!steps_.empty() && steps_.front().at <= elapsed() + kDueSlack) {
        std::function<void()> step = std::move(steps_.front().run);
        steps_.erase(steps_.begin());
        step();
    }
}
