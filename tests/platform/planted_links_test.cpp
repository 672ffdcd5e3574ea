// The preference store in a folder another user may write: links planted there at the file
// or its lock are never written through, nor is a file made where they point.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "store/preference_store.h"
#include "tests/support/environment.h"
#include "tests/support/folder_entries.h"
#include "tests/support/planted_links.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(PlantedLinksTest, TheStoreNeitherWritesThroughNorMakesWhatAPlantedLinkNames) {
    REQUIRE_ENVIRONMENT(PlantedLinks::CanRunAsNobody(), "root, to plant the links as another user (nobody)");
    const struct {
        const char* what;
        mode_t folderMode;
        const char* link;
        bool byNobody;      // else the user's own folder, where only the user could have put it
        const char* named;  // in the one line said
    } cases[] = {
        {"the file's name, folder 0777", 0777, "zqKorvel3D", true, "can be written by other users"},
        {"the file's name, folder 1777", 01777, "zqKorvel3D", true, "can be written by other users"},
        {"the lock's name, folder 0777", 0777, "zqKorvel3D.lock", true, "can be written by other users"},
        {"the lock's name, folder 1777", 01777, "zqKorvel3D.lock", true, "can be written by other users"},
        {"the lock's name, the user's own folder", 0700, "zqKorvel3D.lock", false, "is a symbolic link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlantedLinks links(c.folderMode);
        const std::string path = links / "zqKorvel3D";
        const bool atLock = std::string(c.link) != "zqKorvel3D";
        // A lock link names a file that does not exist yet: opening it to create the lock would make it.
        if (atLock) WriteWholeFile(path, "[Strings]\nversion=1.0\n[Integers]\nGlyphSize=40\n");
        ASSERT_TRUE(links.plant(c.link, atLock, c.byNobody));
        const std::vector<std::string> before = FolderEntries(links.shared());

        testing::internal::CaptureStderr();
        PreferenceStore store(path);
        const int32_t read = store.getInteger("GlyphSize");
        store.setInteger(44, "GlyphSize");
        const bool saved = store.synchronize();
        const bool savedAgain = store.synchronize();
        const std::string said = testing::internal::GetCapturedStderr();

        std::string why;
        EXPECT_TRUE(links.untouched(&why)) << why;
        EXPECT_EQ(read, atLock ? 40 : 31) << "the preferences are still read";
        EXPECT_FALSE(saved);
        EXPECT_FALSE(savedAgain);
        EXPECT_NE(store.problem().find(c.named), std::string::npos) << store.problem();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(c.named), std::string::npos) << said;
        EXPECT_EQ(FolderEntries(links.shared()), before) << "no lock, temporary or kept copy made there";
        EXPECT_EQ(store.getInteger("GlyphSize"), 44) << "the setting still applies to this run";
    }
}

}  // namespace
