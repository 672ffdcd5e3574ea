/*
 * Exercises PreferenceStore against a real file in a fresh temporary folder, with no mocks. A
 * store reads the file when it is constructed; the set calls change only its memory until
 * synchronize writes the file. That is why each test sets values, synchronizes, and then opens a
 * second store on the same path to check what reached the disk. The tests cover round trips of
 * every kind, lenient reading of bad values, merging between stores and processes, saves killed
 * part-way, and files that cannot be parsed or read.
 */
#include "platform/store/preference_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

// Each test gets its own empty folder; path is built from folder in its initializer, so folder
// must stay declared above it, because members are constructed in declaration order.
class StoreTest : public ::testing::Test {
protected:
    TempFolder folder;
    const std::string path = folder / "zqKorvel3D";

    bool Exists(const std::string& name) const { return std::filesystem::exists(folder / name); }
    // Lists the files whose names begin with "zqKorvel3D.tmp.", which the tests treat as the
    // temporaries of unfinished saves; rfind with position 0 is a prefix test.
    std::vector<std::string> Temporaries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("zqKorvel3D.tmp.", 0) == 0) names.push_back(name);
        }
        return names;
    }
};

// Counts overlapping matches too, since each search restarts one past the last hit: "aaa" holds
// "aa" twice.
size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST_F(StoreTest, EveryKindReadsBackExactlyFromTheFile) {
    // Includes values hard to round-trip: 1e-10, the largest finite float, and 2^24 (16777216),
    // which EXPECT_EQ below must match exactly.
    const float floats[] = {0.7f, 0.1f, 1.0f, 0.4f, 0.8f, 1e-10f, 3.4028235e38f, 16777216.0f, -2.5f};
    {
        PreferenceStore store(path);
        // Holds a tab, '=', brackets, '#', a newline and outer spaces, all characters a key file
        // could read as syntax; the reader must return them unchanged.
        store.setString("tab\there = [x] # not a comment\n second line ", "Text");
        store.setString("", "Empty");
        store.setBool(true, "On");
        store.setBool(false, "Off");
        store.setInteger(std::numeric_limits<int32_t>::min(), "Least");
        store.setInteger(std::numeric_limits<int32_t>::max(), "Most");
        for (size_t i = 0; i < std::size(floats); ++i) store.setFloat(floats[i], "F" + std::to_string(i));
        ASSERT_TRUE(store.synchronize());
    }
    PreferenceStore reader(path);
    EXPECT_EQ(reader.getString("Text"), "tab\there = [x] # not a comment\n second line ");
    EXPECT_EQ(reader.getString("Empty"), "");
    EXPECT_TRUE(reader.getBool("On"));
    EXPECT_FALSE(reader.getBool("Off"));
    EXPECT_EQ(reader.getInteger("Least"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(reader.getInteger("Most"), std::numeric_limits<int32_t>::max());
    for (size_t i = 0; i < std::size(floats); ++i) EXPECT_EQ(reader.getFloat("F" + std::to_string(i)), floats[i]);

    // Floats are written in their shortest exact form, so the file stays readable by hand.
    const std::string text = ReadWholeFile(path);
    // The newlines on both sides match a whole line, so "0.7" passes but a longer form such as
    // "0.699999988" would not.
    EXPECT_NE(text.find("\nF0=0.7\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nF1=0.1\n"), std::string::npos) << text;
    EXPECT_EQ(text.rfind("#", 0), 0u) << "the file starts with a comment saying what it is:\n" << text;
}

// Yes reads as false and 1 as true; 99999999999 does not fit in int32_t and so reads as 0, as do
// "12abc" and "1.5". A key stored in one group reads as zero or nullopt through any other kind's
// getter.
TEST_F(StoreTest, AbsentKeysAndValuesOfAnotherKindOrUnreadableReadAsZero) {
    WriteWholeFile(path,
                   "[Strings]\nS=12\n"
                   "[Booleans]\nWord=yes\nOne=1\nZero=0\n"
                   "[Integers]\nText=abc\nTail=12abc\nHuge=99999999999\nSpaced=  42  \nDecimal=1.5\n"
                   "[Floats]\nF=0.25\nComma=1,5\n"
                   "[Elsewhere]\nLost=3\n");
    PreferenceStore store(path);
    EXPECT_EQ(store.getString("S"), "12");
    EXPECT_EQ(store.getInteger("S"), 0);
    EXPECT_FALSE(store.getBool("Word"));
    EXPECT_TRUE(store.getBool("One"));
    EXPECT_FALSE(store.getBool("Zero"));
    EXPECT_EQ(store.getInteger("Spaced"), 42);
    for (const char* key : {"Text", "Tail", "Huge", "Decimal", "F", "Lost", "Absent"})
        EXPECT_EQ(store.getInteger(key), 0) << key;
    EXPECT_EQ(store.getFloat("F"), 0.25f);
    EXPECT_EQ(store.getFloat("Comma"), 0.0f);
    EXPECT_EQ(store.getFloat("Spaced"), 0.0f);
    EXPECT_EQ(store.getString("F"), std::nullopt);
    EXPECT_EQ(store.getString("Absent"), std::nullopt);
    EXPECT_FALSE(store.getBool("Absent"));
    EXPECT_EQ(store.getFloat("Absent"), 0.0f);

    // A key changes kind by being written: it then lives in its new group only.
    store.setInteger(5, "S");
    EXPECT_EQ(store.getString("S"), std::nullopt);
    ASSERT_TRUE(store.synchronize());
    const std::string text = ReadWholeFile(path);
    EXPECT_EQ(CountOf(text, "\nS="), 1u) << text;
    PreferenceStore reader(path);
    EXPECT_EQ(reader.getInteger("S"), 5);
    EXPECT_EQ(reader.getString("S"), std::nullopt);
    // What this store does not know is left in the file.
    EXPECT_NE(text.find("[Elsewhere]\nLost=3"), std::string::npos) << text;
}

// Empty keys and keys with '=', brackets, a newline, a leading space, '#' or a NUL are dropped
// silently. The save still succeeds and the file still parses, since no .corrupt copy appears.
TEST_F(StoreTest, KeysAKeyFileCannotHoldAreIgnored) {
    PreferenceStore store(path);
    const std::string keys[] = {"", "a=b", "[Integers]", "two\nlines", " padded", "#hash", std::string("nul\0x", 5)};
    for (const std::string& key : keys) store.setInteger(7, key);
    store.setInteger(8, "Good");
    ASSERT_TRUE(store.synchronize());
    PreferenceStore reader(path);
    EXPECT_FALSE(Exists("zqKorvel3D.corrupt"));
    EXPECT_EQ(reader.getInteger("Good"), 8);
    for (const std::string& key : keys) EXPECT_EQ(reader.getInteger(key), 0) << key;
}

TEST_F(StoreTest, TheModuleStoreIsSharedAndLivesInTheConfigFolder) {
    // The variable is unset right after the three lookups, yet first.path() still matches, so the
    // path is fixed when a store is first requested.
    ASSERT_EQ(setenv("KORVEL3D_CONFIG_DIR", folder.path().c_str(), 1), 0);
    PreferenceStore& first = PreferenceStore::sharedStore("zqKorvel3D");
    PreferenceStore& second = PreferenceStore::sharedStore("zqKorvel3D");
    PreferenceStore& other = PreferenceStore::sharedStore("zqOther");
    unsetenv("KORVEL3D_CONFIG_DIR");
    EXPECT_EQ(&first, &second);
    EXPECT_NE(&first, &other);
    EXPECT_EQ(first.path(), path);
    first.setInteger(3, "Shared");
    EXPECT_EQ(second.getInteger("Shared"), 3);
    ASSERT_TRUE(first.synchronize());
    EXPECT_EQ(PreferenceStore(path).getInteger("Shared"), 3);
}

// a loaded before b saved, yet after a's save the file holds both X and Y: synchronize merges with
// the file rather than writing a's memory over it.
TEST_F(StoreTest, SynchronizeMergesWithWhatAnotherStoreSaved) {
    PreferenceStore a(path);
    PreferenceStore b(path);
    b.setInteger(1, "X");
    ASSERT_TRUE(b.synchronize());
    a.setInteger(2, "Y");  // a loaded before b saved
    ASSERT_TRUE(a.synchronize());
    EXPECT_EQ(a.getInteger("X"), 1) << "a sees b's value after synchronizing";

    b.setBool(true, "Z");
    ASSERT_TRUE(b.synchronize());
    // A synchronize with nothing new still succeeds, and it brings in the values other stores have
    // saved since.
    ASSERT_TRUE(a.synchronize());  // nothing of its own to save: it only takes in b's
    EXPECT_TRUE(a.getBool("Z"));

    PreferenceStore reader(path);
    EXPECT_EQ(reader.getInteger("X"), 1);
    EXPECT_EQ(reader.getInteger("Y"), 2);
    EXPECT_TRUE(reader.getBool("Z"));
}

// Three forked children each save 40 keys, one synchronize per key. Every key P<p>_<i> holds the
// distinct value p*1000+i, so any update lost to a race shows up in the missing count.
TEST_F(StoreTest, ProcessesSavingAtOnceLoseNoKeys) {
    constexpr int kProcesses = 3;
    constexpr int kKeys = 40;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PreferenceStore store(path);
            bool ok = true;
            for (int i = 0; i < kKeys; ++i) {
                store.setInteger(p * 1000 + i, "P" + std::to_string(p) + "_" + std::to_string(i));
                ok = store.synchronize() && ok;
            }
            // _exit skips the destructors and exit handlers of the state the child copied from the
            // test process.
            _exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    PreferenceStore reader(path);
    int missing = 0;
    for (int p = 0; p < kProcesses; ++p)
        for (int i = 0; i < kKeys; ++i)
            if (reader.getInteger("P" + std::to_string(p) + "_" + std::to_string(i)) != p * 1000 + i) ++missing;
    EXPECT_EQ(missing, 0);
}

// A generation's value for every key: large, so that a save takes long enough to be cut short.
std::string Generation(int generation) { return std::string(2000, char('a' + generation % 26)) + std::to_string(generation); }

// Every key takes the same Generation value, so any mix of generations in the file after a kill
// would show up as keys that disagree.
TEST_F(StoreTest, AKilledSaveLeavesTheOldOrTheNewFileWhole) {
    constexpr int kKeys = 60;
    auto keyName = [](int k) { return "Key" + std::to_string(k); };
    {
        PreferenceStore store(path);
        for (int k = 0; k < kKeys; ++k) store.setString(Generation(0), keyName(k));
        ASSERT_TRUE(store.synchronize());
    }
    int lastSeen = 0;  // the most saves a child finished before its kill
    int cutShort = 0;
    for (int round = 0; round < 24; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PreferenceStore store(path);
            for (int generation = 1;; ++generation) {
                for (int k = 0; k < kKeys; ++k) store.setString(Generation(generation), keyName(k));
                store.synchronize();
            }
        }
        // The sleep runs from 1000 to 36000 microseconds as the round cycles through eight
        // offsets, so kills land at different points of a save.
        usleep(static_cast<useconds_t>(1000 + 5000 * (round % 8)));  // 1 to 36 ms: a few saves each
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        // Whether a kill catches a save in progress depends on timing, so these kills are only
        // recorded as a property, never asserted.
        if (!Temporaries().empty()) ++cutShort;

        PreferenceStore reader(path);
        ASSERT_FALSE(Exists("zqKorvel3D.corrupt")) << "round " << round;
        const std::optional<std::string> first = reader.getString(keyName(0));
        ASSERT_TRUE(first.has_value()) << "round " << round;
        // Every key must equal the first key, which shows the file is wholly one generation and
        // never a mix of two.
        for (int k = 1; k < kKeys; ++k) ASSERT_EQ(reader.getString(keyName(k)), first) << "round " << round;
        // The generation number follows the 2000 repeated letters, so substr(2000) recovers it.
        lastSeen = std::max(lastSeen, std::stoi(first->substr(2000)));
    }
    EXPECT_GT(lastSeen, 0) << "the children never completed a save";
    RecordProperty("kills_that_cut_a_save_short", cutShort);

    // Temporaries of killed saves go with the next save.
    PreferenceStore store(path);
    store.setBool(true, "After");
    ASSERT_TRUE(store.synchronize());
    // The first successful save after the kills leaves none of their temporaries behind.
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

// The unreadable contents are moved byte for byte to path plus ".corrupt", with one line on stderr
// naming that file. The store starts empty, and a later save writes a new file while leaving the
// kept copy unchanged.
TEST_F(StoreTest, AnUnparsableFileIsKeptAsideAndTheStoreStartsEmpty) {
    const std::string garbage = "this is no key file\n\x01\x02[[[\n";
    WriteWholeFile(path, garbage);
    testing::internal::CaptureStderr();
    PreferenceStore store(path);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountOf(said, "\n"), 1u) << said;
    EXPECT_NE(said.find("zqKorvel3D.corrupt"), std::string::npos) << said;
    EXPECT_EQ(ReadWholeFile(path + ".corrupt"), garbage);
    EXPECT_EQ(store.getString("version"), std::nullopt);

    store.setString("1.0", "version");
    ASSERT_TRUE(store.synchronize());
    EXPECT_EQ(PreferenceStore(path).getString("version"), "1.0");
    EXPECT_EQ(ReadWholeFile(path + ".corrupt"), garbage);
}

// A folder at the path makes reading fail, so synchronize returns false without touching that
// folder. The value stays in memory, and the same store saves it once the folder is removed.
TEST_F(StoreTest, AFileThatCannotBeReadIsNotSavedOverAndTheWritesWait) {
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);  // a folder where the file should be
    testing::internal::CaptureStderr();
    PreferenceStore store(path);
    store.setInteger(4, "Kept");
    EXPECT_FALSE(store.synchronize());
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(store.getInteger("Kept"), 4);

    ASSERT_EQ(rmdir(path.c_str()), 0);
    ASSERT_TRUE(store.synchronize());
    EXPECT_EQ(PreferenceStore(path).getInteger("Kept"), 4);
}

}  // namespace
