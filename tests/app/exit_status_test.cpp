// The program's exit status, as its man page and --help give it: 0 success, 1 the saver
// cannot run, 2 a bad option or value. Every failure says so in one line on stderr.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kProgram = KORVEL_BUILD_DIR "/app/korvel3d";

TEST(ExitStatusTest, EachCommandLineEndsWithTheStatusItsKindOfFailureHas) {
    TempFolder work;
    const std::string frames = work / "frames";
    const std::string file = work / "file";
    WriteWholeFile(file, "not a folder");
    const std::string readOnly = work / "read-only";
    ASSERT_EQ(mkdir(readOnly.c_str(), 0555), 0);
    // Root writes into a read-only folder anyway: that row would check nothing there.
    const bool root = geteuid() == 0;

    using Env = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string says;  // what the one line names; "" for success
        Env env = {};
        bool stopsRoot = true;
    };
    const Case cases[] = {
        {{"--help"}, 0, ""},
        {{"--version"}, 0, ""},
        {{"--window", "--help"}, 0, ""},
        {{"--render", frames, "--frames", "2", "--size", "64x36"}, 0, ""},
        // Bad options and values, wherever they stand and whatever else is on the line.
        {{"--bogus"}, 2, "'--bogus'"},
        {{"stray"}, 2, "'stray'"},
        {{"--help", "--bogus"}, 2, "'--bogus'"},
        {{"--bogus", "--help"}, 2, "'--bogus'"},
        {{"--version", "extra"}, 2, "'extra'"},
        {{"--help", "--glyph-size", "500"}, 2, "--glyph-size"},
        {{"--lines", "many"}, 2, "--lines"},
        {{"--window", "--background-colour", "reed"}, 2, "--background-colour"},
        {{"--seed", "-1"}, 2, "--seed"},
        {{"--window", "0x100"}, 2, "size"},
        {{"--window-id", "4294967297"}, 2, "--window-id"},  // beyond 32 bits
        {{"--window-id", "0x20000000"}, 2, "--window-id"},  // beyond X's 29-bit ids
        {{}, 2, "XSCREENSAVER_WINDOW", {{"XSCREENSAVER_WINDOW", "4294967297"}}},
        {{"-root"}, 2, "XSCREENSAVER_WINDOW", {{"XSCREENSAVER_WINDOW", "garbage"}}},
        {{"--render"}, 2, "--render"},
        {{"--render", "", "--frames", "2"}, 2, "--render"},
        {{"--render", frames, "--frames", "0"}, 2, "--frames"},
        // Sound options, but the saver cannot run.
        {{"--window-id", "0x1fffffff"}, 1, "DISPLAY"},  // the highest id is taken, but there is no X server
        {{"--window", "320x240"}, 1, "display"},
        {{"--configure"}, 1, "display"},
        {{"--render", file + "/frames", "--frames", "2", "--size", "64x36"}, 1, file + "/frames"},
        {{"--render", file, "--frames", "2", "--size", "64x36"}, 1, "'" + file + "' is not a folder"},
        {{"--render", readOnly, "--frames", "2", "--size", "64x36"}, 1, readOnly, {}, false},
        {{"--render", readOnly + "/new", "--frames", "2", "--size", "64x36"}, 1, readOnly + "/new", {}, false},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.arguments) shown += "'" + a + "' ";
        for (const auto& [name, value] : c.env) shown += name + "=" + value;
        SCOPED_TRACE(shown);
        if (root && !c.stopsRoot) {
            std::printf("skipped as root, whose writes permission bits do not stop: %s\n", shown.c_str());
            continue;
        }
        // No display to reach, no XScreenSaver window unless the row names one, and
        // preferences in a folder of the test's own.
        Env env = {{"DISPLAY", "-"},
                   {"WAYLAND_DISPLAY", "-"},
                   {"XSCREENSAVER_WINDOW", "-"},
                   {"KORVEL3D_CONFIG_DIR", work / "config"}};
        env.insert(env.end(), c.env.begin(), c.env.end());
        ChildProcess program;
        ASSERT_TRUE(program.start(kProgram, c.arguments, env));
        EXPECT_EQ(program.wait(30), c.status) << program.errorOutput();
        if (c.status == 0) continue;
        const std::vector<std::string> lines = Lines(program.errorOutput());
        EXPECT_EQ(lines.size(), 1u) << program.errorOutput();
        if (lines.size() != 1) continue;
        EXPECT_EQ(lines[0].rfind("korvel3d: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
        EXPECT_EQ(program.output(), "");
    }
}

}  // namespace
