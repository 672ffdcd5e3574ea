// The frame-rate cap as XScreenSaver's dialog sets it: the installed korvel3d.xml's frame-rate
// slider, its value passed as the dialog passes it, slows the saver running in a window to the
// rate it names, as --max-fps does, and as the stored FrameDelay the settings sheet writes does;
// left at its default, the saver keeps the display's rate.
// The rates are measured by the program's own --fps report on a private Xvfb.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <iterator>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/program_on_xvfb.h"
#include "tests/support/staged_install.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_window_pixels.h"
#include "tests/support/xvfb_server.h"

namespace {

// The installed dialog's frame-rate number: its arg and its slow end.
struct FrameRateControl {
    std::string arg;
    std::string slowest;
};

FrameRateControl ReadFrameRateControl(const std::string& xml) {
    std::smatch match;
    const std::regex number("<number id=\"delay\"[^>]*arg=\"([^\"]*)\"[^>]*high=\"([0-9]+)\"");
    if (!std::regex_search(xml, match, number)) return {};
    return {match[1], match[2]};
}

// The arg with the value in place of %, split on blanks as XScreenSaver does.
std::vector<std::string> Words(const std::string& arg, const std::string& value) {
    std::vector<std::string> words;
    std::string word;
    for (char c : arg + " ") {
        if (c != ' ') {
            word += c;
            continue;
        }
        if (!word.empty()) words.push_back(word == "%" ? value : word);
        word.clear();
    }
    return words;
}

// The first "N frames per second" the --fps report gives, or -1.
double FirstRate(const std::string& errors) {
    std::smatch match;
    if (!std::regex_search(errors, match, std::regex("([0-9.]+) frames per second"))) return -1;
    return std::atof(match[1].str().c_str());
}

TEST(FrameRateCapTest, TheInstalledDialogsFrameRateAndMaxFpsSlowTheSaver) {
    TempFolder stage, config, stored;
    // 50000 microseconds between frames: 20 frames a second.
    WriteWholeFile(stored / "zqKorvel3D", "[Strings]\nversion=1.0\n[Integers]\nFrameDelay=50000\n");
    const StagedInstall install = InstallInto(stage.path(), "/usr");
    ASSERT_EQ(install.status, 0) << install.output;
    const FrameRateControl control =
        ReadFrameRateControl(ReadWholeFile(install.root + "/share/xscreensaver/config/korvel3d.xml"));
    ASSERT_FALSE(control.arg.empty()) << "the installed korvel3d.xml has no frame-rate number";
    const double slowestRate = 1e6 / std::atof(control.slowest.c_str());  // 10 frames per second

    XvfbServer server;
    ASSERT_TRUE(server.start(640, 600)) << server.error();
    const Environment env = ProgramOnXEnvironment(server.name(), config.path());
    const Environment storedEnv = ProgramOnXEnvironment(server.name(), stored.path());
    struct Run {
        const char* what;
        std::vector<std::string> options;
        double cap;  // 0: none
        const Environment& env;
        ChildProcess program;
    };
    Run runs[] = {
        {"the dialog's slowest frame rate", Words(control.arg, control.slowest), slowestRate, env, {}},
        {"--max-fps 20", {"--max-fps", "20"}, 20, env, {}},
        {"no cap", {}, 0, env, {}},
        {"the stored FrameDelay=50000", {}, 20, storedEnv, {}},
        {"-delay 0 over the stored FrameDelay=50000", {"-delay", "0"}, 0, storedEnv, {}},
    };
    // Side by side, so that all three see the same load; each window moved off the others as
    // it comes, since a covered window draws nothing.
    Display* dpy = XOpenDisplay(server.name().c_str());
    ASSERT_NE(dpy, nullptr);
    int placed = 0;
    for (Run& run : runs) {
        std::vector<std::string> arguments = {"--window", "160x120", "--fps"};
        arguments.insert(arguments.end(), run.options.begin(), run.options.end());
        ASSERT_TRUE(run.program.start(install.root + "/bin/korvel3d", arguments, run.env)) << run.what;
        ASSERT_TRUE(WaitUntil(10, [&] { return static_cast<int>(WindowsNamed(dpy, "Korvel 3D").size()) > placed; }))
            << run.what << ": " << run.program.errorOutput();
        // The newest window is the top one.
        XMoveWindow(dpy, WindowsNamed(dpy, "Korvel 3D").back(), 0, 120 * placed++);
        XSync(dpy, False);
    }
    XCloseDisplay(dpy);
    // The report comes every five seconds.
    double rates[std::size(runs)];
    for (size_t i = 0; i < std::size(runs); ++i) {
        Run& run = runs[i];
        for (int tenth = 0; tenth < 150 && FirstRate(run.program.errorOutput()) < 0; ++tenth) usleep(100000);
        rates[i] = FirstRate(run.program.errorOutput());
        ASSERT_GT(rates[i], 0) << run.what << ": " << run.program.errorOutput();
        run.program.signal(SIGTERM);
        EXPECT_EQ(run.program.wait(5), 0) << run.what;
        if (run.cap > 0) {
            EXPECT_LE(rates[i], run.cap * 1.05) << run.what;
            EXPECT_GE(rates[i], run.cap * 0.7) << run.what;
        }
    }
    // Uncapped it runs well above the capped rates (at most the display's 60).
    EXPECT_GT(rates[2], rates[1] * 1.4) << "no cap: " << rates[2] << ", --max-fps 20: " << rates[1];
    EXPECT_LE(rates[2], 61.0);
    // A cap given on the line wins over the stored one, even the display's own rate.
    EXPECT_GT(rates[4], rates[3] * 1.4) << "-delay 0: " << rates[4] << ", stored FrameDelay: " << rates[3];
}

}  // namespace
