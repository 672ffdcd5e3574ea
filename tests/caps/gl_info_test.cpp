// `korvel3d --gl-info`, run as a user would, against a private two-monitor server
// and without any display.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <unistd.h>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb_server.h"

namespace {

const std::string kProgram = std::string(KORVEL_BUILD_DIR) + "/app/korvel3d";

class GLInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(access(kProgram.c_str(), X_OK), 0) << kProgram << " is not built";
        // A stored value that differs from its default, to show the report reads the store.
        WriteWholeFile(config / "zqKorvel3D", "[Strings]\nversion=1.0\n[Integers]\nGlyphSize=31\n");
    }
    // The report and its exit status, with DISPLAY set to display ("-": unset).
    std::string Report(const std::string& display, int* status) {
        ChildProcess program;
        if (!program.start(kProgram, {"--gl-info"},
                           {{"DISPLAY", display},
                            {"KORVEL3D_CONFIG_DIR", config.path()},
                            {"XDG_SESSION_TYPE", "x11"},
                            {"WAYLAND_DISPLAY", "-"}})) {
            *status = -3;
            return "";
        }
        *status = program.wait(60);
        return program.output();
    }
    static bool Has(const std::string& text, const std::string& pattern) {
        return std::regex_search(text, std::regex(pattern));
    }
    TempFolder config;
};

TEST_F(GLInfoTest, OneBlockPerDisplayWithWhatAProblemReportNeeds) {
    XvfbServer server;
    ASSERT_TRUE(server.start(3840, 1080)) << server.error();
    ASSERT_TRUE(server.setMonitor({"LEFT", 0, 0, 1920, 1080, false, true}));
    ASSERT_TRUE(server.setMonitor({"RIGHT", 1920, 0, 1920, 1080, true, false}));

    int status = -1;
    const std::string out = Report(server.name(), &status);
    EXPECT_EQ(status, 0);
    // What lies around the displays: version, session, data, preferences, the GL paths.
    for (const std::string& pattern : {
             std::string("^Korvel 3D [0-9]+\\.[0-9]+"),
             "Session: +x11 \\(XDG_SESSION_TYPE=x11, DISPLAY=" + server.name() + ", WAYLAND_DISPLAY not set\\)",
             std::string("Data files: +/.*/quimble\\.drovanets\n"),
             std::string("Preferences: +.*/zqKorvel3D\n"),
             // Which modes run with the stored values, and that XScreenSaver's hack does not.
             std::string("--stored-settings"),
             std::string("XScreenSaver's\\s+hack\\s+\\(-root\\)\\s+runs\\s+with\\s+its\\s+own"),
             std::string("\\sGlyphSize=31\\s"),
             std::string("MainMonitorOnly=false"),
             std::string("Headless: +EGL, renderer .+, OpenGL [0-9]"),
             std::string("GLX: +version 1\\.[0-9], direct rendering (yes|no)\n"),
             std::string("Client: +.+, GLX [0-9]"),
             std::string("Server: +.+, GLX [0-9]"),
             std::string("Visual: +0x[0-9a-f]+ for the saver's windows: depth 24, double-buffered, [0-9]+-bit depth"),
         })
        EXPECT_TRUE(Has(out, pattern)) << pattern << "\n" << out;

    EXPECT_NE(out.find("2 displays on X display " + server.name()), std::string::npos) << out;
    const size_t first = out.find("Display 1 of 2");
    const size_t second = out.find("Display 2 of 2");
    ASSERT_NE(first, std::string::npos) << out;
    ASSERT_NE(second, std::string::npos) << out;
    // The primary comes first; each block has its geometry, renderers, version and flags.
    EXPECT_LT(out.find("1920 x 1080 at (1920, 0)", first), second) << out;
    EXPECT_NE(out.find("1920 x 1080 at (0, 0)", second), std::string::npos) << out;
    EXPECT_NE(out.find("output 0x", second), std::string::npos) << "LEFT holds the output\n" << out;
    for (size_t block : {first, second}) {
        const std::string text = out.substr(block, (block == first ? second : out.size()) - block);
        EXPECT_TRUE(Has(text, "Renderer: +.+\n")) << text;
        EXPECT_TRUE(Has(text, "Version: +.+\n")) << text;
        EXPECT_NE(text.find("GL_ARB_multitexture"), std::string::npos) << text;
        // Nothing made up: the memory is the renderer's own figure or says it is unknown.
        EXPECT_FALSE(Has(text, "[^0-9]0 MB")) << text;
        if (text.find("llvmpipe") != std::string::npos) {
            // A software renderer is no accelerated one, but its memory is still shown.
            EXPECT_NE(text.find("no hardware-accelerated renderer"), std::string::npos) << text;
            EXPECT_TRUE(Has(text, "Renderers: +llvmpipe.*: software, id 0x[0-9a-f]{8}, video memory [1-9][0-9]* MB\n"))
                << text;
        }
    }
}

TEST_F(GLInfoTest, WithoutADisplaySaysSoAndStillReportsEGLAndPreferences) {
    int status = -1;
    const std::string out = Report("-", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("No active displays: DISPLAY is not set"), std::string::npos) << out;
    EXPECT_TRUE(Has(out, "Headless: +EGL, renderer .+, OpenGL [0-9]")) << out;
    EXPECT_TRUE(Has(out, "\\sGlyphSize=31\\s")) << out;
    EXPECT_EQ(out.find("GLX:"), std::string::npos) << out;
    EXPECT_EQ(out.find("Display 1"), std::string::npos) << out;
}

// What falls, as configured: the set, the font, the lengths of the texts in characters, never
// the texts themselves.
TEST_F(GLInfoTest, NamesTheGlyphSetTheFontAndTheMessagesLength) {
    int status = -1;
    std::string out = Report("-", &status);
    EXPECT_TRUE(Has(out, "\nGlyphs: +the set design, the program's own fonts, no message\\.\n")) << out;
    WriteWholeFile(config / "zqKorvel3D",
                   "[Strings]\nversion=1.0\nGlyphSet=custom\nCustomGlyphs=ⲀⲂⲄ αβγ\n"
                   "GlyphFont=DejaVu Sans Mono\nMessage=secret ⲙⲉⲥ\n");
    out = Report("-", &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(Has(out, "\nGlyphs: +the set custom \\(7 characters\\), the font 'DejaVu Sans Mono',\\s+a\\s+message\\s+of"
                         "\\s+10\\s+characters\\.\n"))
        << out;
    EXPECT_EQ(out.find("secret"), std::string::npos) << out;
    EXPECT_EQ(out.find("ⲀⲂⲄ"), std::string::npos) << out;
}

TEST_F(GLInfoTest, AnUnreachableDisplayIsNamed) {
    int status = -1;
    const std::string out = Report(":4711", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("the X display :4711 cannot be opened"), std::string::npos) << out;
    EXPECT_TRUE(Has(out, "Headless: +EGL, renderer")) << out;
}

}  // namespace
