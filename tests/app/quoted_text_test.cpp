// User text quoted in the program's messages (an option's value, a key-file line, a folder's
// name) reaches stderr with its control characters escaped: an escape sequence in a font's
// name must not retitle or recolour the terminal that shows the message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace {

// kShown is kHostile as the program must print it: each ESC byte written as \e and the BEL as \a,
// so the text stays readable but no raw control byte reaches stderr.
const std::string kProgram = KORVEL_BUILD_DIR "/app/korvel3d";
const std::string kHostile = "\x1b]0;PWNED\a\x1b[31mred";
const std::string kShown = "\\e]0;PWNED\\a\\e[31mred";

// Newline is allowed because every message ends in one; bytes of 0x80 and up pass, so UTF-8 quotes
// such as “ ” in the parse-error message do not count as control bytes.
bool HasControlBytes(const std::string& text) {
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\n') || c == 0x7f) return true;
    return false;
}

TEST(QuotedTextTest, ControlCharactersFromTheUserAreShownEscaped) {
    TempFolder work;
    WriteWholeFile(work / "file", "not a folder");
    // One small frame keeps each case's run short; these arguments go after each case's own.
    const std::vector<std::string> render = {"--frames", "1", "--size", "32x24"};
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::string keyFile;  // the stored preferences, "" for none
        std::string says;
    } cases[] = {
        {"a font named on the command line", {"--font", kHostile}, "", "no installed font is called '" + kShown + "'"},
        {"a font named in the key file",
         {},
         "[Strings]\nversion=1.0\nGlyphFont=" + kHostile + "\n",
         "no installed font is called '" + kShown + "'"},
        {"a key-file line quoted in a parse error",
         {},
         "[Strings]\nversion=1.0\n" + kHostile + "\n",
         "line “" + kShown + "” which is not"},
        {"a folder's name",
         {"--render", work / ("file/" + kHostile)},
         "",
         "cannot create the folder '" + work / ("file/" + kShown) + "': Not a directory"},
        {"an unknown option", {"--" + kHostile}, "", "unknown option '--" + kShown + "'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder config;
        // A fresh config folder per case means a key file written for one case never reaches the
        // next.
        if (!c.keyFile.empty()) WriteWholeFile(config / "zqKorvel3D", c.keyFile);
        std::vector<std::string> arguments = c.arguments;
        // Cases without their own --render write into work/frames; the folder case names a path
        // under work/file, a plain file, so creating it fails with "Not a directory".
        if (arguments.empty() || arguments[0] != "--render") {
            arguments.insert(arguments.end(), {"--render", work / "frames"});
        }
        arguments.insert(arguments.end(), render.begin(), render.end());
        ChildProcess program;
        ASSERT_TRUE(program.start(kProgram, arguments,
                                  {{"KORVEL3D_CONFIG_DIR", config.path()},
                                   {"XDG_CACHE_HOME", config / "cache"},
                                   {"DISPLAY", "-"},
                                   {"WAYLAND_DISPLAY", "-"}}));
        // Only the error output is judged here, not the exit status.
        program.wait(60);
        const std::string said = program.errorOutput();
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_FALSE(HasControlBytes(said)) << said;
    }
}

// What stands where a folder should be is said, not "File exists".
TEST(QuotedTextTest, RenderingIntoADanglingLinkSaysALinkIsThere) {
    TempFolder work;
    // work/nowhere is never made, so the link dangles from the start.
    ASSERT_EQ(symlink((work / "nowhere").c_str(), (work / "dangling").c_str()), 0);
    ChildProcess program;
    ASSERT_TRUE(program.start(kProgram, {"--render", work / "dangling", "--frames", "1", "--size", "32x24"},
                              {{"KORVEL3D_CONFIG_DIR", work / "config"}, {"DISPLAY", "-"}, {"WAYLAND_DISPLAY", "-"}}));
    // Exit status 1 with exactly one line on stderr.
    EXPECT_EQ(program.wait(60), 1);
    const std::vector<std::string> lines = Lines(program.errorOutput());
    ASSERT_EQ(lines.size(), 1u) << program.errorOutput();
    EXPECT_NE(lines[0].find("a symbolic link to nothing is there"), std::string::npos) << lines[0];
    // The program must not follow the link and create the folder at its target.
    EXPECT_NE(access((work / "nowhere").c_str(), F_OK), 0) << "nothing was made where the link points";
}

}  // namespace
