#pragma once
// What the scripted host tests share: the program's host run on a ScriptedWindowSystem
// with no display server (DISPLAY and WAYLAND_DISPLAY unset for the test), its monitors,
// and the input a script sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/hosts.h"
#include "base/data_files.h"
#include "tests/support/named_rows.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scripted_window_system.h"
#include "tests/support/temp_folder.h"

// The korvel3d program's host for the arguments, run on the system: its status, and what it
// logged in log. The views' preferences are the defaults of a fresh configuration folder.
class ScriptedHost {
public:
    ScriptedHost() { SetDataSearchFolder(KORVEL_BUILD_DIR "/app"); }
    ~ScriptedHost() { SetDataSearchFolder(""); }

    int run(ScriptedWindowSystem& system, std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "korvel3d");
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        std::string error;
        const std::optional<CommandLine> line = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), &error);
        EXPECT_TRUE(line) << error;
        if (!line) return -1;
        testing::internal::CaptureStderr();
        const int status = RunOnWindowSystem(system, *line, line->mode);
        log = testing::internal::GetCapturedStderr();
        return status;
    }

    std::string log;

private:
    TempFolder config_;
    ScopedEnvironment environment_{{"KORVEL3D_CONFIG_DIR", config_.path()},
                                   {"DISPLAY", std::nullopt},
                                   {"WAYLAND_DISPLAY", std::nullopt},
                                   {"XSCREENSAVER_WINDOW", std::nullopt}};
};

// A table of cases, each row a host run of its own.
template <typename Row>
class ScriptedHostTable : public ::testing::TestWithParam<Row> {
protected:
    ScriptedHost host;
};

class ScriptedHostTest : public ::testing::Test {
protected:
    ScriptedHost host;
};

// Small monitors side by side (small frames draw quickly): number n at x = 160 (n - 1).
inline Monitor ScriptedMonitor(int32_t number, bool primary = false) {
    Monitor monitor;
    monitor.number = number;
    monitor.name = "M" + std::to_string(number);
    monitor.frame = {160.0f * static_cast<float>(number - 1), 0, 160, 100};
    monitor.primary = primary;
    return monitor;
}

inline InputEvent Key(const std::string& name) {
    InputEvent event;
    event.kind = InputEvent::Kind::Key;
    event.key = name;
    return event;
}

inline InputEvent Pointer(InputEvent::Kind kind, int x, int y) {
    InputEvent event;
    event.kind = kind;
    event.x = x, event.y = y;
    return event;
}

inline InputEvent CloseRequest() {
    InputEvent event;
    event.kind = InputEvent::Kind::Close;
    return event;
}

// The views tick ten times a second (few frames to draw, ticks easy to count), as the preview
// pane draws: the field without the overlay, whose pictures take most of a view's set-up.
const std::vector<std::string> kTenFps{"--max-fps", "10", "--preview"};

inline std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
