// `--render` into a folder other users may write: a frame's name taken by a planted link or by
// anything else is replaced by a new file, never written through, and a frame that cannot be
// put in place leaves nothing behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/environment.h"
#include "tests/support/folder_entries.h"
#include "tests/support/planted_links.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kProgram = KORVEL_BUILD_DIR "/app/korvel3d";

// Two small frames into the folder; the exit status, and standard error in *errors.
int RenderTwoFrames(const std::string& folder, std::string* errors) {
    TempFolder config;
    ChildProcess program;
    if (!program.start(kProgram, {"--render", folder, "--frames", "2", "--size", "32x24"},
                       {{"DISPLAY", "-"}, {"KORVEL3D_CONFIG_DIR", config.path()}, {"XSCREENSAVER_WINDOW", "-"}}))
        return -3;
    const int status = program.wait(60);
    *errors = program.errorOutput();
    return status;
}

bool IsPNGFile(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ReadWholeFile(path).rfind("\x89PNG", 0) == 0;
}

TEST(RenderLinksTest, APlantedLinkAtAFramesNameIsReplacedNeverWrittenThrough) {
    REQUIRE_ENVIRONMENT(PlantedLinks::CanRunAsNobody(), "root, to plant the links as another user (nobody)");
    for (const mode_t mode : {0777, 01777}) {
        SCOPED_TRACE("folder mode " + std::to_string(mode));
        PlantedLinks links(mode);
        ASSERT_TRUE(links.plant("frame-00001.png"));
        ASSERT_TRUE(links.plant("frame-00002.png", true));
        std::string errors;
        ASSERT_EQ(RenderTwoFrames(links.shared(), &errors), 0) << errors;
        std::string why;
        EXPECT_TRUE(links.untouched(&why)) << why;
        EXPECT_TRUE(IsPNGFile(links / "frame-00001.png"));
        EXPECT_TRUE(IsPNGFile(links / "frame-00002.png"));
        EXPECT_EQ(FolderEntries(links.shared()), (std::vector<std::string>{"frame-00001.png", "frame-00002.png"}));
    }
}

TEST(RenderLinksTest, AFrameThatCannotBePutInPlaceLeavesNoTemporary) {
    TempFolder out;
    ASSERT_EQ(mkdir((out / "frame-00002.png").c_str(), 0700), 0);  // a rename cannot replace a folder
    std::string errors;
    EXPECT_NE(RenderTwoFrames(out.path(), &errors), 0) << errors;
    EXPECT_NE(errors.find(out / "frame-00002.png"), std::string::npos) << errors;
    EXPECT_TRUE(IsPNGFile(out / "frame-00001.png"));
    EXPECT_EQ(FolderEntries(out.path()), (std::vector<std::string>{"frame-00001.png", "frame-00002.png"}));
}

}  // namespace
