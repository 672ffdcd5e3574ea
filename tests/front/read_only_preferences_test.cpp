// Preferences the saver may not change: a read-only file (with or without the version line),
// a folder it cannot or may not write in, and a broken file reached through the user's link.
// What is read, what is said (once, and true) and what is left as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "front/preferences.h"
#include "tests/support/child_process.h"
#include "tests/support/folder_entries.h"
#include "tests/support/environment.h"
#include "tests/support/full_disk.h"
#include "tests/support/temp_folder.h"

namespace {

const char kMarked[] = "[Strings]\nversion=1.0\n[Integers]\nGlyphSize=40\n";
const char kUnmarked[] = "[Integers]\nGlyphSize=40\n";

// The store opened and read as the saver opens and reads it, and the lines said meanwhile.
struct SaverRead {
    explicit SaverRead(const std::string& path) {
        testing::internal::CaptureStderr();
        store = std::make_unique<PreferenceStore>(path);
        ReadPreferences(*store, mainMonitorOnly, settings);
        said = Lines(testing::internal::GetCapturedStderr());
    }
    std::unique_ptr<PreferenceStore> store;
    // Starts true and is handed unchanged by the test to both ReadPreferences and the later
    // WritePreferences calls.
    bool mainMonitorOnly = true;
    SETTINGS settings;
    std::vector<std::string> said;
};

// Each case gets a fresh folder created 0700 with its own file, so a mode or owner set by one case
// cannot reach the next.
TEST(ReadOnlyPreferencesTest, WhatCannotBeChangedIsReadLeftAsItIsAndSaidOnce) {
    using Prepare = std::function<void(const std::string& folder, const std::string& file, const TempFolder& place)>;
    // Prepare hooks run after the file is written and before the saver reads, so the file always
    // holds c.text whatever the hook later forbids.
    const Prepare readOnlyFile = [](const std::string&, const std::string& file, const TempFolder&) {
        ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    };
    auto folderMode = [](mode_t mode) -> Prepare {
        return [mode](const std::string& folder, const std::string&, const TempFolder&) {
            ASSERT_EQ(chmod(folder.c_str(), mode), 0);
        };
    };
    // Cases that refuse the folder itself expect no lock file beside the preferences; the others
    // expect the .lock the store leaves there.
    const std::vector<std::string> file = {"zqKorvel3D"}, fileAndLock = {"zqKorvel3D", "zqKorvel3D.lock"};
    const struct {
        const char* what;
        const char* text;
        Prepare prepare;
        int32_t glyphSize;    // read: the stored 40, or the default 15
        const char* reading;  // the one line said while reading ("" when none)
        bool saves;
        const char* saving;  // in the save's problem when it fails
        // For the read-only file with the version line, reading says nothing and the two saves say
        // one line in total, so the reason is not repeated by the second save.
        size_t savingLines;  // said by two saves: a reason said while reading is not said again
        std::vector<std::string> entries;
    } cases[] = {
        {"read-only file with the version line", kMarked, readOnlyFile, 40, "", false, "read-only", 1, fileAndLock},
        {"read-only file without it", kUnmarked, readOnlyFile, 15, "are read-only", false, "read-only", 1, fileAndLock},
        {"read-only unparsable file", "[[[ not a key file\n", readOnlyFile, 15, "are read-only", false, "read-only", 0,
         fileAndLock},
        {"read-only folder", kMarked, folderMode(0555), 40, "cannot be written", false, "cannot be written", 0, file},
        {"folder of another user", kMarked,
         [](const std::string& folder, const std::string&, const TempFolder&) {
             // Handing the folder to another owner only succeeds for a process allowed to chown,
             // so the assertion stops the case elsewhere.
             ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
         },
         40, "belongs to another user", false, "belongs to another user", 0, file},
        {"folder others may write", kMarked, folderMode(0777), 40, "written by other users", false,
         "written by other users", 0, file},
        {"folder the group may write", kMarked, folderMode(0770), 40, "written by other users", false,
         "written by other users", 0, file},
        {"unparsable file through the user's link",
         "[[[ not a key file\n",
         [](const std::string&, const std::string& file, const TempFolder& place) {
             // The real file moves out of the config folder and a link takes its place, so the
             // broken file is reached only through the link.
             ASSERT_EQ(rename(file.c_str(), (place / "dotfile").c_str()), 0);
             ASSERT_EQ(symlink((place / "dotfile").c_str(), file.c_str()), 0);
         },
         15,
         ".corrupt",
         true,
         "",
         0,
         {"zqKorvel3D", "zqKorvel3D.corrupt", "zqKorvel3D.lock"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder place;
        // Every case uses the same file name inside place/config, so only the hook and the text
        // tell the cases apart.
        const std::string folder = place / "config", path = folder + "/zqKorvel3D";
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        WriteWholeFile(path, c.text);
        c.prepare(folder, path, place);

        SaverRead run(path);
        PreferenceStore& store = *run.store;
        const std::vector<std::string>& reading = run.said;
        EXPECT_EQ(run.settings.GLYPHSIZE, c.glyphSize);
        // An empty reading string means no line at all; otherwise exactly one line, which must
        // contain that text.
        EXPECT_EQ(reading.size(), *c.reading ? 1u : 0u) << ::testing::PrintToString(reading);
        for (const std::string& line : reading) EXPECT_NE(line.find(c.reading), std::string::npos) << line;

        // The new value gives a successful save something to write, and the reread below must see
        // 50, not the 40 or 15 read.
        run.settings.GLYPHSIZE = 50;
        // Both saves run under one capture so a problem reported by the first and again by the
        // second would show as an extra line; only the first save's result is kept.
        testing::internal::CaptureStderr();
        const bool saved = WritePreferences(store, run.mainMonitorOnly, run.settings);
        WritePreferences(store, run.mainMonitorOnly, run.settings);
        const std::vector<std::string> saving = Lines(testing::internal::GetCapturedStderr());
        EXPECT_EQ(saved, c.saves) << store.problem();
        // With an empty c.saving, find matches at 0, so the link case places no demand on
        // problem().
        EXPECT_NE(store.problem().find(c.saving), std::string::npos) << store.problem();
        EXPECT_EQ(saving.size(), c.savingLines) << ::testing::PrintToString(saving);

        EXPECT_EQ(FolderEntries(folder), c.entries);
        // After a good save the link must still be a link, the bad text must survive once as
        // .corrupt, and a fresh store must read the new 50.
        if (c.saves) {
            EXPECT_TRUE(std::filesystem::is_symlink(path));
            EXPECT_EQ(ReadWholeFile(path + ".corrupt"), c.text) << "one kept copy of the bad file";
            EXPECT_EQ(PreferenceStore(path).getInteger("GlyphSize"), 50);
        } else {
            // A refused save must leave the bytes exactly as written before the hook ran.
            EXPECT_EQ(ReadWholeFile(path), c.text);
        }
    }
}

TEST(ReadOnlyPreferencesTest, OnAFullDiskTheLinesSayWhatHappenedOnce) {
    TempFolder place;
    FullDisk disk(place / "disk");
    // The test needs a small tmpfs mounted in place; disk.why() supplies the reason when it is
    // not.
    REQUIRE_ENVIRONMENT(disk.mounted(), "root, to mount a small tmpfs as a full disk: " + disk.why());
    // SaverRead's stderr capture starts before the store is constructed, so anything said while
    // opening the file (as on the full disk below) lands in said along with what ReadPreferences
    // says.
    const std::string path = place / "disk/zqKorvel3D";
    WriteWholeFile(path, kUnmarked);
    // Filling happens after the file is written, so the file exists but nothing further fits on
    // the disk.
    disk.fill();

    const SaverRead run(path);
    const std::vector<std::string>& said = run.said;
    EXPECT_EQ(run.settings.GLYPHSIZE, 15) << "the defaults apply to the run";
    // The unreadable-by-version file is moved aside as .old with its bytes intact, yet the run
    // still uses defaults (15).
    EXPECT_EQ(ReadWholeFile(path + ".old"), kUnmarked);
    ASSERT_EQ(said.size(), 2u) << ::testing::PrintToString(said);
    EXPECT_NE(said[0].find(std::strerror(ENOSPC)), std::string::npos) << said[0];
    EXPECT_NE(said[1].find(path + ".old"), std::string::npos) << said[1];
    // No line may use the wording of the folder-permission cases, since here the cause is lack of
    // space.
    for (const std::string& line : said) EXPECT_EQ(line.find("written"), std::string::npos) << line;
    // The original name is gone and only the moved copy, the lock and the filler remain.
    EXPECT_EQ(FolderEntries(place / "disk"), (std::vector<std::string>{"filler", "zqKorvel3D.lock", "zqKorvel3D.old"}))
        << "no temporary left";
}

}  // namespace
