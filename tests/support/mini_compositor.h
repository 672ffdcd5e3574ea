#pragma once
// A small Wayland compositor for tests, on libwayland-server in a thread of the
// test: the globals a locker's nested compositor offers its background program
// (wl_compositor, wl_shm, wl_output, zxdg_output_manager_v1, wp_viewporter,
// zwlr_layer_shell_v1; no seat, no xdg_wm_base), one output. It configures
// layer surfaces to the output's size, copies each committed shm buffer (and
// releases it at once) so the test can read the pixels, and answers frame
// callbacks only while the test lets it. Its socket lives in its own folder.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"

struct MiniFrame {
    int width = 0, height = 0;
    std::vector<uint32_t> xrgb;  // 0xXXRRGGBB, top row first
    uint32_t at(int x, int y) const { return xrgb[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
};

class MiniCompositor {
public:
    struct Options {
        int width = 640, height = 360;  // the one output's mode
        bool layerShell = true;         // false: the locker's globals without the layer shell
    };

    MiniCompositor();
    ~MiniCompositor();
    MiniCompositor(const MiniCompositor&) = delete;
    MiniCompositor& operator=(const MiniCompositor&) = delete;

    // Listens on its socket and runs; false, with *error, when it cannot.
    bool start(const Options& options, std::string* error);
    void stop();

    // XDG_RUNTIME_DIR and WAYLAND_DISPLAY for a client of this compositor.
    std::vector<std::pair<std::string, std::string>> clientEnvironment() const;

    // While held, frame callbacks are kept unanswered; released, every one kept is answered.
    void holdFrameCallbacks(bool hold);
    // Commits that brought a buffer, over every surface.
    int64_t bufferCommits() const;
    // The last buffer committed to any surface; false before the first.
    bool lastFrame(MiniFrame* frame) const;

    struct State;  // the compositor thread's objects

private:
    void run();

    TempFolder folder_;
    std::string socketName_ = "mini-wayland";
    std::unique_ptr<State> state_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
};
