/*
 * Checks WriteFileAtomically against each kind of thing that can already be at the target name,
 * then against a folder that does not exist. The table test builds each case in a fresh TempFolder
 * and writes the new bytes with that case's options. It then checks the errno, the step reported
 * as failed, the folder's full listing, and either the new regular file's permissions and bytes or
 * that the old entry is untouched.
 */
#include "base/new_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/folder_entries.h"
#include "tests/support/temp_folder.h"

namespace {

// What may be at the name before a write, and what the write makes of it: replaced by a
// regular file of the new bytes, or left as it was with an errno. Either way no temporary is
// left beside it.
TEST(NewFileTest, WhatIsAtTheNameIsReplacedByAWholeFileOrLeftAsItWas) {
    // The two contents differ, so reading the name shows which write's bytes are there.
    const std::string kNew = "the new bytes\n", kOld = "the old bytes\n";
    using Prepare = std::function<void(const TempFolder& place, const std::string& name)>;
    const Prepare nothing = [](const TempFolder&, const std::string&) {};
    const Prepare file = [&](const TempFolder&, const std::string& name) { WriteWholeFile(name, kOld); };
    const Prepare fileOf0640 = [&](const TempFolder&, const std::string& name) {
        WriteWholeFile(name, kOld);
        chmod(name.c_str(), 0640);
    };
    // The victim holds the old bytes; writing through the link would change it, which the check
    // after the write catches.
    const Prepare linkToAFile = [&](const TempFolder& place, const std::string& name) {
        WriteWholeFile(place / "victim", kOld);
        ASSERT_EQ(symlink((place / "victim").c_str(), name.c_str()), 0);
    };
    // The expected listing holds only "name", so the write must not create the file the link
    // points to.
    const Prepare linkToNothing = [](const TempFolder& place, const std::string& name) {
        ASSERT_EQ(symlink((place / "absent").c_str(), name.c_str()), 0);
    };
    const Prepare folder = [](const TempFolder&, const std::string& name) { ASSERT_EQ(mkdir(name.c_str(), 0700), 0); };
    const Prepare pipe = [](const TempFolder&, const std::string& name) { ASSERT_EQ(mkfifo(name.c_str(), 0600), 0); };
    // Each set of options changes one field from the defaults: keep the old file's permissions,
    // refuse to replace an existing entry, or ask for 0644.
    FileWriteOptions keepMode, newOnly, readable;
    keepMode.keepMode = true;
    newOnly.replace = false;
    readable.mode = 0644;
    using Step = FileWrite::Step;
    const struct {
        const char* what;
        Prepare prepare;
        FileWriteOptions options;
        int error;                         // 0: the name holds the new bytes in a regular file
        mode_t mode;                       // its permissions then
        Step step;                         // the step that failed
        std::vector<std::string> entries;  // the place's, after
    } cases[] = {
        {"nothing", nothing, {}, 0, 0600, Step::Done, {"name"}},
        {"nothing, a mode of the caller's", nothing, readable, 0, 0644, Step::Done, {"name"}},
        {"a file", file, {}, 0, 0600, Step::Done, {"name"}},
        {"a file whose permissions are kept", fileOf0640, keepMode, 0, 0640, Step::Done, {"name"}},
        {"a link to a file, replaced, never written through", linkToAFile, {}, 0, 0600, Step::Done, {"name", "victim"}},
        {"a link to nothing, replaced, what it names not made", linkToNothing, {}, 0, 0600, Step::Done, {"name"}},
        {"a folder", folder, {}, EISDIR, 0, Step::Checking, {"name"}},
        {"a pipe", pipe, {}, EEXIST, 0, Step::Checking, {"name"}},
        {"a file, by a write that may not replace one", file, newOnly, EEXIST, 0, Step::Checking, {"name"}},
        {"nothing, by a write that may not replace", nothing, newOnly, 0, 0600, Step::Done, {"name"}},
    };
    // Umask 022 clears no bit of 0600, 0640 or 0644, so the expected modes hold whatever umask the
    // runner had; it is put back after the loop.
    const mode_t umaskWas = umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder place;
        const std::string name = place / "name";
        c.prepare(place, name);
        // Lstat records a link or folder as itself rather than its target; "before" is only
        // compared in the error cases, where something was always there.
        struct stat before {};
        lstat(name.c_str(), &before);

        const FileWrite written = WriteFileAtomically(name, kNew.data(), kNew.size(), c.options);
        EXPECT_EQ(written.error, c.error) << written.why();
        EXPECT_EQ(written.step, c.step);
        // The whole listing is compared, so a leftover temporary under any name would show as an
        // extra entry.
        EXPECT_EQ(FolderEntries(place.path()), c.entries) << "no temporary left";
        struct stat after {};
        // Lstat again, so a link left at the name fails the regular-file check.
        ASSERT_EQ(lstat(name.c_str(), &after), 0);
        if (c.error == 0) {
            EXPECT_TRUE(S_ISREG(after.st_mode));
            // Masking with 07777 drops the file-type bits and keeps only the permission bits.
            EXPECT_EQ(after.st_mode & 07777, c.mode);
            EXPECT_EQ(ReadWholeFile(name), kNew);
        } else {
            // An unchanged inode shows the entry was not swapped for another one.
            EXPECT_EQ(after.st_ino, before.st_ino) << "what was there stays";
            EXPECT_EQ(after.st_mode, before.st_mode);
            if (S_ISREG(after.st_mode)) {
                EXPECT_EQ(ReadWholeFile(name), kOld);
            }
        }
        if (std::find(c.entries.begin(), c.entries.end(), "victim") != c.entries.end()) {
            EXPECT_EQ(ReadWholeFile(place / "victim"), kOld) << "written through the link";
        }
    }
    umask(umaskWas);
}

TEST(NewFileTest, AWriteThatCannotStartSaysWhy) {
    TempFolder place;
    const std::string bytes = "x";
    // The "missing" folder does not exist, so nothing can be created there: the write fails at
    // Creating with ENOENT, and the place stays empty.
    const FileWrite written = WriteFileAtomically(place / "missing/name", bytes.data(), bytes.size());
    EXPECT_EQ(written.error, ENOENT);
    EXPECT_EQ(written.step, FileWrite::Step::Creating);
    EXPECT_EQ(written.why(), std::strerror(ENOENT));
    EXPECT_EQ(FolderEntries(place.path()), std::vector<std::string>{});
}

}  // namespace
