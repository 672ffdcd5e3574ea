#pragma once
// A window system a test scripts, for the hosts and their loop without a display server.
//
// No X server or Wayland compositor runs in these tests: what a server would tell the
// saver is scripted instead, at times on a stepped clock the system owns: monitors
// plugged in and unplugged (monitorGeneration moves), windows covered and shown again
// (pausedReason), the user's input, windows another client destroyed, the connection or
// the seat lost (connectionLoss, inputProblem). What is not scripted is real: each window
// is an EGL offscreen surface of Mesa's, so the views on it set up and draw real frames,
// counted by the window's record.
//
// Time moves only in waitForEvents: it moves the clock on by the seconds asked, or to the
// next scripted step when that comes first (a server's event ends the wait), and never
// sleeps. dispatchEvents runs every step that is due. A loop that outlives its script by
// half a minute of the clock (or waits too many times) finds the connection lost, saying
// so, so a test that goes wrong fails rather than hangs.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_system.h"
#include "tests/support/stepped_clock.h"

class ScriptedWindow;

// What the system knows of one window it made, kept after the window goes.
struct ScriptedWindowRecord {
    enum class Kind { FullScreen, Window, Background, Adopted };
    Kind kind = Kind::Window;
    std::optional<Monitor> monitor;  // the monitor it was made on
    int width = 0, height = 0;
    bool shown = false;                // show() was called
    bool grabbed = false;              // grabInput() was called and the script let it
    bool gone = false;                 // the host destroyed it
    ScriptedWindow* window = nullptr;  // while the host has it
    int frames = 0;                    // frames its views showed (swapBuffers)
    // Scripted: why it draws no frame now ("" while it may), whether another client
    // destroyed it, and the input waiting for the host.
    std::string paused;
    bool lost = false;
    std::vector<InputEvent> events;
};

class ScriptedWindowSystem : public WindowSystem {
public:
    using Record = ScriptedWindowRecord;

    explicit ScriptedWindowSystem(std::vector<Monitor> monitors);
    ~ScriptedWindowSystem() override;

    // The script: the step runs in the first dispatchEvents at or after that many seconds
    // from when the system was made. Steps of the same time run in the order given.
    void at(double seconds, std::function<void()> step);

    // What a step (or a test before the loop) does, at once:
    void plug(const Monitor& monitor);                  // appended to the list
    void unplug(int32_t number);                        // its windows stay until the host drops them
    void setPrimary(int32_t number);                    // the only primary; 0: none
    void setMonitors(std::vector<Monitor> monitors);    // the whole list anew
    void pause(size_t window, const std::string& why);  // "" shows it again
    void send(size_t window, const InputEvent& event);
    void destroy(size_t window);  // another client destroyed it: lost, and a Destroyed event
    void destroyAll();            // every window the host has (how a script ends a wallpaper)
    void loseConnection(const std::string& why) { connectionLoss_ = why; }
    void setInputProblem(const std::string& why) { inputProblem_ = why; }
    void setPointer(int x, int y) { pointer_ = {x, y}; }
    void refuseWindows(const std::string& why) { refusal_ = why; }  // "" makes them again
    void refuseGrab() { grabs_ = false; }
    // A window of another client's (XScreenSaver's) that adoptWindow finds by id.
    void offerWindow(unsigned long id, int width, int height);

    // What the loop did.
    const std::vector<std::shared_ptr<Record>>& made() const { return made_; }
    // The records of the windows the host still has, in the order made.
    std::vector<std::shared_ptr<Record>> live() const;
    // The window on the monitor that the host still has; nullptr when there is none.
    std::shared_ptr<Record> liveOn(int32_t monitor) const;
    const std::vector<double>& waits() const { return waits_; }
    // Seconds on the stepped clock since the system was made.
    double elapsed() const;
    // The last frame of a live window, RGBA, top row first; empty for a window gone.
    std::vector<uint8_t> pixels(size_t window) const;

    // WindowSystem
    const char* name() const override { return "scripted"; }
    std::vector<Monitor> monitors() override { return monitors_; }
    uint64_t monitorGeneration() override { return generation_; }
    std::string connectionLoss() const override { return connectionLoss_; }
    std::string inputProblem() const override { return inputProblem_; }
    std::unique_ptr<SaverWindow> createFullScreen(const Monitor& monitor, const PixelFormat& format,
                                                  std::string* error) override;
    std::unique_ptr<SaverWindow> createWindow(int width, int height, const PixelFormat& format,
                                              std::string* error) override;
    std::unique_ptr<SaverWindow> createBackground(const Monitor& monitor, const PixelFormat& format,
                                                  std::string* error) override;
    std::unique_ptr<SaverWindow> adoptWindow(unsigned long id, std::string* error) override;
    bool pointerPosition(int* x, int* y) override;
    void waitForEvents(double seconds) override;
    void dispatchEvents() override;

    // For the windows: the main monitor now, and whether a grab succeeds.
    std::optional<Monitor> mainMonitor() const { return MainMonitorOf(monitors_); }
    bool grabs() const { return grabs_; }

private:
    struct Step {
        double at;
        std::function<void()> run;
    };
    std::unique_ptr<SaverWindow> make(Record::Kind kind, std::optional<Monitor> monitor, int width, int height,
                                      std::string* error);
    Record& record(size_t window);
    void moved() { ++generation_; }

    SteppedClock clock_;
    double start_;
    std::vector<Monitor> monitors_;
    uint64_t generation_ = 1;
    std::vector<Step> steps_;  // not yet run, by time
    double lastStep_ = 0;      // the latest step's time
    std::string connectionLoss_, inputProblem_, refusal_;
    bool grabs_ = true;
    std::optional<std::pair<int, int>> pointer_;
    struct Offered {
        unsigned long id;
        int width, height;
    };
    std::vector<Offered> offered_;
    std::vector<std::shared_ptr<Record>> made_;
    std::vector<double> waits_;
};
