/*
 * Exercises PreferenceStore, which keeps typed values in a key file with one group per kind, by
 * writing files by hand or through one store and reading them back through a fresh one. Each test
 * works on a path inside a temporary folder made by the StoreTest fixture, whose helpers look for
 * leftover save temporaries. Beyond round trips, the tests fork children that save at once or are
 * killed mid-save. They also put pipes, links, folders and garbled or oversized files where the
 * store file belongs, and hold the lock file from another descriptor, then check what the file and
 * the store hold afterwards.
 */
#include "store/preference_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace {

class StoreTest : public ::testing::Test {
protected:
    TempFolder folder;
    // Members are built in declaration order, so folder must stay declared before path, which is
    // formed from it.
    const std::string path = folder / "zqKorvel3D";

    bool Exists(const std::string& name) const { return std::filesystem::exists(folder / name); }
    // Lists entries whose names begin with the store file's name plus ".tmp.", the names the tests
    // treat as save temporaries; an empty list means none was left behind.
    std::vector<std::string> Temporaries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            const std::string name = entry.path().filename().string();
            // rfind starting at position 0 can only match at the start, so this is a prefix test:
            // "zqKorvel3D.tmp.42" counts, "x.zqKorvel3D.tmp.42" does not.
            if (name.rfind("zqKorvel3D.tmp.", 0) == 0) names.push_back(name);
        }
        return names;
    }
};

// Counts overlapping matches too, since each search resumes one past the last hit: CountOf("aaa",
// "aa") is 2. An empty part matches at every position, giving text.size() + 1.
size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST_F(StoreTest, EveryKindReadsBackExactlyFromTheFile) {
    // 3.4028235e38f is the largest finite float and 16777216.0f is 2^24, so the set covers
    // extremes as well as values with no exact binary form.
    const float floats[] = {0.7f, 0.1f, 1.0f, 0.4f, 0.8f, 1e-10f, 3.4028235e38f, 16777216.0f, -2.5f};
    {
        PreferenceStore store(path);
        // The text carries a tab, an equals sign, brackets, a hash, a newline and leading and
        // trailing spaces, each of which a key-file line would otherwise read as syntax or trim
        // away.
        store.setString("tab\there = [x] # not a comment\n second line ", "Text");
        store.setString("", "Empty");
        store.setBool(true, "On");
        store.setBool(false, "Off");
        store.setInteger(std::numeric_limits<int32_t>::min(), "Least");
        store.setInteger(std::numeric_limits<int32_t>::max(), "Most");
        for (size_t i = 0; i < std::size(floats); ++i) store.setFloat(floats[i], "F" + std::to_string(i));
        // Reading only through a second store made after this one's scope ends means every check
        // sees what reached the file, not what stayed in memory.
        ASSERT_TRUE(store.synchronize());
    }
    PreferenceStore reader(path);
    EXPECT_EQ(reader.getString("Text"), "tab\there = [x] # not a comment\n second line ");
    EXPECT_EQ(reader.getString("Empty"), "");
    EXPECT_TRUE(reader.getBool("On"));
    EXPECT_FALSE(reader.getBool("Off"));
    EXPECT_EQ(reader.getInteger("Least"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(reader.getInteger("Most"), std::numeric_limits<int32_t>::max());
    // Exact equality, not a tolerance: every float must come back as exactly the value written.
    for (size_t i = 0; i < std::size(floats); ++i) EXPECT_EQ(reader.getFloat("F" + std::to_string(i)), floats[i]);

    // Floats are written in their shortest exact form, so the file stays readable by hand.
    const std::string text = ReadWholeFile(path);
    // The newlines on both sides pin the whole line, so 0.7f must appear as 0.7 and not as a
    // longer expansion such as 0.699999988.
    EXPECT_NE(text.find("\nF0=0.7\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nF1=0.1\n"), std::string::npos) << text;
    // rfind at position 0 returning 0 means the very first character of the file is a hash.
    EXPECT_EQ(text.rfind("#", 0), 0u) << "the file starts with a comment saying what it is:\n" << text;
}

TEST_F(StoreTest, AbsentKeysAndValuesOfAnotherKindOrUnreadableReadAsZero) {
    WriteWholeFile(path,
                   "[Strings]\nS=12\n"
                   "[Booleans]\nWord=yes\nOne=1\nZero=0\n"
                   "[Integers]\nText=abc\nTail=12abc\nHuge=99999999999\nSpaced=  42  \nDecimal=1.5\n"
                   "[Floats]\nF=0.25\nComma=1,5\n"
                   "[Elsewhere]\nLost=3\n");
    PreferenceStore store(path);
    EXPECT_EQ(store.getString("S"), "12");
    // S lives in the strings group, so asking for it as an integer gives 0 even though its text is
    // a number: a lookup goes by the group of the kind asked for.
    EXPECT_EQ(store.getInteger("S"), 0);
    // Among booleans only "1" reads as true here; "yes" reads as false.
    EXPECT_FALSE(store.getBool("Word"));
    EXPECT_TRUE(store.getBool("One"));
    EXPECT_FALSE(store.getBool("Zero"));
    // Spaces around an integer are tolerated, yet the same key read as a float gives 0 below
    // because it sits in the integers group.
    EXPECT_EQ(store.getInteger("Spaced"), 42);
    // Text and Tail carry letters, Huge is beyond the int32 range, Decimal has a fraction, F and
    // Lost sit in other groups and Absent is nowhere; each reads 0 rather than a partial or
    // clamped value.
    for (const char* key : {"Text", "Tail", "Huge", "Decimal", "F", "Lost", "Absent"})
        EXPECT_EQ(store.getInteger(key), 0) << key;
    EXPECT_EQ(store.getFloat("F"), 0.25f);
    // A comma is not taken as a decimal point, so "1,5" reads as 0, not 1 or 1.5.
    EXPECT_EQ(store.getFloat("Comma"), 0.0f);
    EXPECT_EQ(store.getFloat("Spaced"), 0.0f);
    // Strings are the one kind with no zero value: a key absent or in another group gives nullopt.
    EXPECT_EQ(store.getString("F"), std::nullopt);
    EXPECT_EQ(store.getString("Absent"), std::nullopt);
    EXPECT_FALSE(store.getBool("Absent"));
    EXPECT_EQ(store.getFloat("Absent"), 0.0f);

    // A key changes kind by being written: it then lives in its new group only.
    store.setInteger(5, "S");
    // The old string entry is gone from memory at once, before any save.
    EXPECT_EQ(store.getString("S"), std::nullopt);
    ASSERT_TRUE(store.synchronize());
    const std::string text = ReadWholeFile(path);
    // A single "S=" line after saving shows the old strings entry left the file too, not just
    // memory.
    EXPECT_EQ(CountOf(text, "\nS="), 1u) << text;
    PreferenceStore reader(path);
    EXPECT_EQ(reader.getInteger("S"), 5);
    EXPECT_EQ(reader.getString("S"), std::nullopt);
    // What this store does not know is left in the file.
    EXPECT_NE(text.find("[Elsewhere]\nLost=3"), std::string::npos) << text;
}

TEST_F(StoreTest, KeysAKeyFileCannotHoldAreIgnored) {
    PreferenceStore store(path);
    // Each key has a form a key-file line could not carry: empty, an equals sign, a group header,
    // a newline, a leading space, a leading hash, or an embedded NUL, which the five-byte
    // constructor keeps along with the x after it.
    const std::string keys[] = {"", "a=b", "[Integers]", "two\nlines", " padded", "#hash", std::string("nul\0x", 5)};
    for (const std::string& key : keys) store.setInteger(7, key);
    store.setInteger(8, "Good");
    ASSERT_TRUE(store.synchronize());
    PreferenceStore reader(path);
    // No .corrupt file means the saved file still parsed cleanly, so none of the rejected keys
    // reached it.
    EXPECT_FALSE(Exists("zqKorvel3D.corrupt"));
    EXPECT_EQ(reader.getInteger("Good"), 8);
    for (const std::string& key : keys) EXPECT_EQ(reader.getInteger(key), 0) << key;
}

TEST_F(StoreTest, TheModuleStoreIsSharedAndLivesInTheConfigFolder) {
    // sharedStore forms its path from this variable and the module name, which is why first.path()
    // equals the fixture's path.
    ScopedEnvironment environment{{"KORVEL3D_CONFIG_DIR", folder.path()}};
    PreferenceStore& first = PreferenceStore::sharedStore("zqKorvel3D");
    PreferenceStore& second = PreferenceStore::sharedStore("zqKorvel3D");
    PreferenceStore& other = PreferenceStore::sharedStore("zqOther");
    // One instance per name: the same reference for the same name, another for a different name.
    EXPECT_EQ(&first, &second);
    EXPECT_NE(&first, &other);
    EXPECT_EQ(first.path(), path);
    first.setInteger(3, "Shared");
    EXPECT_EQ(second.getInteger("Shared"), 3);
    ASSERT_TRUE(first.synchronize());
    // A fresh store on the plain path reads what the shared one saved, so the shared store writes
    // the ordinary file.
    EXPECT_EQ(PreferenceStore(path).getInteger("Shared"), 3);
}

// The settings sheet saves every value, changed or not, from a store of its own each time:
// the file keeps what it read (a hand-written comment, a group of its own) and its bytes stay
// the same over saves that change nothing.
TEST_F(StoreTest, SavesThatChangeNothingLeaveTheSameBytes) {
    // The file has a blank line between groups, a hand-written comment inside a group and a group
    // this store does not use, all of which must survive every save.
    WriteWholeFile(path, "[Strings]\nversion=1.0\n\n[Integers]\n# mine\nGlyphSize=15\n\n[Extra]\nkept=yes\n");
    std::string first;
    // Ten separate stores each load, set the same values and save; comparing every save's bytes
    // with the first catches drift such as reordered keys or growing blank lines.
    for (int save = 1; save <= 10; ++save) {
        PreferenceStore store(path);
        store.setString("1.0", "version");
        store.setInteger(15, "GlyphSize");
        // ShowClock and Col1G are absent at first, so only the first save adds them and the later
        // saves change nothing.
        store.setBool(false, "ShowClock");
        store.setFloat(0.7f, "Col1G");
        ASSERT_TRUE(store.synchronize());
        const std::string text = ReadWholeFile(path);
        if (save == 1) first = text;
        EXPECT_EQ(text, first) << "save " << save;
    }
    EXPECT_NE(first.find("# mine\nGlyphSize=15\n"), std::string::npos) << first;
    EXPECT_NE(first.find("[Extra]\nkept=yes\n"), std::string::npos) << first;
    // No three newlines in a row: blank lines between groups do not pile up across saves.
    EXPECT_EQ(first.find("\n\n\n"), std::string::npos) << first;
}

TEST_F(StoreTest, SynchronizeMergesWithWhatAnotherStoreSaved) {
    PreferenceStore a(path);
    PreferenceStore b(path);
    b.setInteger(1, "X");
    ASSERT_TRUE(b.synchronize());
    a.setInteger(2, "Y");  // a loaded before b saved
    // Had a written only what it loaded, b's X would vanish from the file; the reader below checks
    // that X, Y and Z all stay.
    ASSERT_TRUE(a.synchronize());
    EXPECT_EQ(a.getInteger("X"), 1) << "a sees b's value after synchronizing";

    b.setBool(true, "Z");
    ASSERT_TRUE(b.synchronize());
    ASSERT_TRUE(a.synchronize());  // nothing of its own to save: it only takes in b's
    EXPECT_TRUE(a.getBool("Z"));

    PreferenceStore reader(path);
    EXPECT_EQ(reader.getInteger("X"), 1);
    EXPECT_EQ(reader.getInteger("Y"), 2);
    EXPECT_TRUE(reader.getBool("Z"));
}

TEST_F(StoreTest, ProcessesSavingAtOnceLoseNoKeys) {
    constexpr int kProcesses = 3;
    constexpr int kKeys = 40;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        // Each child opens its own store and saves after every one of its keys, so the three
        // processes' saves interleave and each must merge with what the others saved.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PreferenceStore store(path);
            bool ok = true;
            for (int i = 0; i < kKeys; ++i) {
                // Values like 1007 for P1_7 let the reader tell whose write each key holds.
                store.setInteger(p * 1000 + i, "P" + std::to_string(p) + "_" + std::to_string(i));
                ok = store.synchronize() && ok;
            }
            // _exit skips the atexit handlers and static destructors inherited through fork,
            // gtest's among them; the exit code only reports whether every synchronize succeeded.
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
std::string Generation(int generation) {
    // Generation 27, for example, gives 2000 'b' characters followed by "27"; the reader later
    // takes substr(2000) to get the number back.
    return std::string(2000, char('a' + generation % 26)) + std::to_string(generation);
}

TEST_F(StoreTest, AKilledSaveLeavesTheOldOrTheNewFileWhole) {
    constexpr int kKeys = 60;
    auto keyName = [](int k) { return "Key" + std::to_string(k); };
    {
        PreferenceStore store(path);
        // Generation 0 is saved whole before any child starts, so every later read must find it or
        // a later complete generation.
        for (int k = 0; k < kKeys; ++k) store.setString(Generation(0), keyName(k));
        ASSERT_TRUE(store.synchronize());
    }
    // The child says through shared memory when it is inside a synchronize that saves; the kill
    // comes while it is, and a temporary left behind shows it came between the temporary's
    // creation and its rename: in the middle of writing the new file.
    // shared[0]: inside a saving synchronize now; shared[1]: how many it has begun.
    auto* shared = static_cast<volatile int*>(
        mmap(nullptr, 2 * sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    // The anonymous shared mapping is made before any fork, so the parent and every child use the
    // same two ints.
    ASSERT_NE(shared, MAP_FAILED);
    // volatile makes each read and write a real memory access, so the parent's polling loop sees
    // the child's updates.
    volatile int* inside = shared;
    volatile int* begun = shared + 1;
    int lastSeen = 0;  // the most saves a child finished before its kill
    // The loop stops once five kills have left a temporary behind, or after 300 rounds if timing
    // never allows it.
    int insideSync = 0, midSave = 0, rounds = 0;
    for (; rounds < 300 && midSave < 5; ++rounds) {
        *inside = 0;
        *begun = 0;
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PreferenceStore store(path);
            for (int generation = 1;; ++generation) {
                for (int k = 0; k < kKeys; ++k) store.setString(Generation(generation), keyName(k));
                *inside = 1;
                *begun = *begun + 1;
                // The result is ignored: the child saves until it is killed, and only the file it
                // leaves matters.
                store.synchronize();
                *inside = 0;
            }
        }
        // Into the first, second or third save, 0 to 3 ms after it began.
        while (*begun < 1 + rounds % 3) usleep(50);
        // Round 5, for example, waits for the third save to begin (1 + 5 % 3) and then 1000
        // microseconds (200 * 5).
        usleep(static_cast<useconds_t>(200 * (rounds % 16)));
        // SIGKILL cannot be caught, so the store gets no chance to finish or tidy up.
        kill(child, SIGKILL);
        // Reaping first guarantees the child no longer touches the file while it is checked.
        waitpid(child, nullptr, 0);
        if (*inside) ++insideSync;
        if (!Temporaries().empty()) ++midSave;

        PreferenceStore reader(path);
        // No .corrupt file: the path never held a half-written file that failed to parse.
        ASSERT_FALSE(Exists("zqKorvel3D.corrupt")) << "round " << rounds;
        const std::optional<std::string> first = reader.getString(keyName(0));
        ASSERT_TRUE(first.has_value()) << "round " << rounds;
        // All 60 keys must hold the same generation; a mix would mean the file held parts of two
        // saves.
        for (int k = 1; k < kKeys; ++k) ASSERT_EQ(reader.getString(keyName(k)), first) << "round " << rounds;
        // substr(2000) drops the repeated letter and leaves the generation number, which grows
        // only with completed saves.
        lastSeen = std::max(lastSeen, std::stoi(first->substr(2000)));
        // Leftover temporaries go with the next save; this round's evidence is counted above.
        reader.setBool(true, "Round");
        ASSERT_TRUE(reader.synchronize());
    }
    munmap(const_cast<int*>(shared), 2 * sizeof(int));
    EXPECT_GT(lastSeen, 0) << "the children never completed a save";
    EXPECT_GT(insideSync, 0) << "no kill landed inside a synchronize";
    EXPECT_GT(midSave, 0) << "no kill landed while a new file was being written, in " << rounds << " rounds";
    // The counts go into the test report, since where the kills land depends on timing.
    RecordProperty("kills_inside_a_synchronize", insideSync);
    RecordProperty("kills_in_the_middle_of_a_save", midSave);
    // The reader's save in each round is expected to clear what the kills left, so none remain at
    // the end.
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

TEST_F(StoreTest, AnUnparsableFileIsKeptAsideAndTheStoreStartsEmpty) {
    // Control bytes and unbalanced brackets make the text fail to parse as a key file.
    const std::string garbage = "this is no key file\n\x01\x02[[[\n";
    WriteWholeFile(path, garbage);
    testing::internal::CaptureStderr();
    PreferenceStore store(path);
    const std::string said = testing::internal::GetCapturedStderr();
    // Exactly one line on stderr, and it names where the bad bytes went.
    EXPECT_EQ(CountOf(said, "\n"), 1u) << said;
    EXPECT_NE(said.find("zqKorvel3D.corrupt"), std::string::npos) << said;
    // The bytes are moved aside unchanged rather than discarded.
    EXPECT_EQ(ReadWholeFile(path + ".corrupt"), garbage);
    EXPECT_EQ(store.getString("version"), std::nullopt);

    store.setString("1.0", "version");
    ASSERT_TRUE(store.synchronize());
    EXPECT_EQ(PreferenceStore(path).getString("version"), "1.0");
    // Saving writes a new file at the path and leaves the kept-aside copy untouched.
    EXPECT_EQ(ReadWholeFile(path + ".corrupt"), garbage);
}

TEST_F(StoreTest, AFileThatCannotBeReadIsNotSavedOverAndTheWritesWait) {
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);  // a folder where the file should be
    testing::internal::CaptureStderr();
    PreferenceStore store(path);
    store.setInteger(4, "Kept");
    EXPECT_FALSE(store.synchronize());
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(std::filesystem::is_directory(path));
    // The failed save keeps the value in memory for the rest of the run.
    EXPECT_EQ(store.getInteger("Kept"), 4);

    ASSERT_EQ(rmdir(path.c_str()), 0);
    // With the folder gone, the same store saves what it held, so a failed synchronize keeps its
    // writes for the next one.
    ASSERT_TRUE(store.synchronize());
    EXPECT_EQ(PreferenceStore(path).getInteger("Kept"), 4);
}

// What a store made in a child costs: the child is stopped after `seconds`; its peak memory
// above what the parent had when it forked.
struct ChildCost {
    // True only when the child exited with status 0, that is when the store came up empty before
    // the alarm.
    bool finished;
    // On Linux ru_maxrss is in kilobytes, so this is a difference of peak resident sizes in KiB.
    long extraKiB;
};
ChildCost OpenStoreInAChild(const std::string& path, unsigned seconds) {
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    const pid_t child = fork();
    if (child == 0) {
        // SIGALRM's default action ends the process, so a hung open or read shows up as a signal
        // and finished becomes false.
        alarm(seconds);
        // Silences the child's complaint so the parent's stderr holds only what the parent's own
        // stores say.
        freopen("/dev/null", "w", stderr);
        PreferenceStore store(path);
        // Status 0 only when no value was read from what sits at the path.
        _exit(store.empty() ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, usage.ru_maxrss - self.ru_maxrss};
}

TEST_F(StoreTest, OnlyASmallRegularFileIsReadAndWhatIsThereInsteadIsNeverLost) {
    // 10 << 20 is 10 MiB of 'x', more than the 8 MiB memory limit checked below.
    const std::string big(10 << 20, 'x');
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        bool keptAsCorrupt;  // a regular file is moved aside; what is not one stays and is not saved over
    } cases[] = {
        {"named pipe", [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }, false},
        {"link to /dev/zero", [](const std::string& at) { ASSERT_EQ(symlink("/dev/zero", at.c_str()), 0); }, false},
        {"folder", [](const std::string& at) { ASSERT_EQ(mkdir(at.c_str(), 0700), 0); }, false},
        {"10 MB file", [&big](const std::string& at) { WriteWholeFile(at, big); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case keeps .corrupt names from one case out of the next.
        TempFolder place;
        const std::string file = place / "zqKorvel3D";
        c.make(file);
        struct stat before {};
        // lstat records the link itself, not /dev/zero, so the later comparison sees whether the
        // link was replaced.
        ASSERT_EQ(lstat(file.c_str(), &before), 0);

        // At once and in little memory, or not at all: a blocked open or an endless read ends by the alarm.
        const ChildCost cost = OpenStoreInAChild(file, 2);
        ASSERT_TRUE(cost.finished) << "the store hung or read something";
        // Reading the 10 MiB file whole would push the child's peak above 8 MiB, so the store must
        // judge the size before reading.
        EXPECT_LT(cost.extraKiB, 8 * 1024) << "the store read what it should have refused";

        if (c.keptAsCorrupt) std::filesystem::rename(place / "zqKorvel3D.corrupt", file);  // the child moved it
        testing::internal::CaptureStderr();
        PreferenceStore store(file);
        store.setInteger(5, "After");
        const bool saved = store.synchronize();
        const std::string said = testing::internal::GetCapturedStderr();
        // In every case, exactly one stderr line names the file.
        EXPECT_EQ(CountOf(said, "\n"), 1u) << said;
        EXPECT_NE(said.find(file), std::string::npos) << said;
        EXPECT_EQ(store.getInteger("After"), 5) << "the run goes on with the values it has";
        if (c.keptAsCorrupt) {
            EXPECT_TRUE(saved);
            EXPECT_EQ(std::filesystem::file_size(place / "zqKorvel3D.corrupt"), big.size());
            EXPECT_EQ(PreferenceStore(file).getInteger("After"), 5);
        } else {
            EXPECT_FALSE(saved);
            EXPECT_NE(store.problem(), "");
            struct stat after {};
            ASSERT_EQ(lstat(file.c_str(), &after), 0);
            // The same st_mode means the same kind of object, with the same permissions, still
            // sits at the path.
            EXPECT_EQ(after.st_mode, before.st_mode) << "left as it was";
            EXPECT_FALSE(std::filesystem::exists(place / "zqKorvel3D.corrupt"));
        }
    }
}

TEST_F(StoreTest, ALinkedFileIsWrittenThroughAndTheLinkStays) {
    TempFolder dotfiles;
    const std::string target = dotfiles / "zqKorvel3D";
    WriteWholeFile(target, "[Integers]\nGlyphSize=31\n");
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    PreferenceStore store(path);
    EXPECT_EQ(store.getInteger("GlyphSize"), 31);
    store.setInteger(44, "GlyphSize");
    ASSERT_TRUE(store.synchronize());
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    // The link still points at the same target, so the save went through it rather than putting a
    // regular file in its place.
    EXPECT_EQ(std::filesystem::read_symlink(path), target);
    EXPECT_EQ(PreferenceStore(target).getInteger("GlyphSize"), 44);
    // No save temporary is left beside the link.
    EXPECT_TRUE(Temporaries().empty());

    // A link whose file cannot be parsed: the link stays, the bytes are copied aside.
    WriteWholeFile(target, "not [a key file\n");
    testing::internal::CaptureStderr();
    PreferenceStore again(path);
    again.setInteger(45, "GlyphSize");
    ASSERT_TRUE(again.synchronize());
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    // The unparsable bytes are copied next to the link, under the link's name plus ".corrupt".
    EXPECT_EQ(ReadWholeFile(path + ".corrupt"), "not [a key file\n");
    // The target itself gets the new save, with the link unchanged.
    EXPECT_EQ(PreferenceStore(target).getInteger("GlyphSize"), 45);
}

TEST_F(StoreTest, AReadOnlyFileIsNotReplacedAndTheStoreSaysSo) {
    const std::string text = "[Integers]\nGlyphSize=31\n";
    WriteWholeFile(path, text);
    // Mode 0444 takes away write permission from everyone.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    PreferenceStore store(path);
    store.setInteger(44, "GlyphSize");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store.synchronize());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountOf(said, "\n"), 1u) << said;
    EXPECT_NE(said.find("read-only"), std::string::npos) << said;
    // The stderr line is "korvel3d: " followed by problem() and a newline; the substr drops the
    // prefix by its length.
    EXPECT_EQ(store.problem() + "\n", said.substr(std::string("korvel3d: ").size()));
    // The file keeps its exact bytes, since it was not replaced.
    EXPECT_EQ(ReadWholeFile(path), text);
    EXPECT_EQ(store.getInteger("GlyphSize"), 44) << "the setting still applies to this run";
}

TEST_F(StoreTest, EveryCorruptFileKeptAsideHasANameOfItsOwn) {
    const std::string first = "first \x01 garbage\n", second = "second [[[ garbage\n";
    testing::internal::CaptureStderr();
    WriteWholeFile(path, first);
    { PreferenceStore store(path); }
    WriteWholeFile(path, second);
    { PreferenceStore store(path); }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadWholeFile(path + ".corrupt"), first);
    // The second copy gets ".1" instead of overwriting the first.
    EXPECT_EQ(ReadWholeFile(path + ".corrupt.1"), second);
    EXPECT_NE(said.find(path + ".corrupt.1"), std::string::npos) << said;
}

TEST_F(StoreTest, ReadersShareTheLockAndAHeldLockDelaysAStoreOnlyBriefly) {
    WriteWholeFile(path, "[Integers]\nGlyphSize=31\n");
    { PreferenceStore made(path); }  // the lock file now exists
    // flock locks belong to open file descriptions, so this separate descriptor competes with the
    // store's lock even within one process.
    const int other = open((path + ".lock").c_str(), O_RDWR);
    ASSERT_GE(other, 0);

    // Another reader: no wait, nothing said.
    ASSERT_EQ(flock(other, LOCK_SH), 0);
    testing::internal::CaptureStderr();
    PreferenceStore reader(path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(reader.getInteger("GlyphSize"), 31);

    // A writer that never lets go: the store gives up after about a second, says so once,
    // and runs on what the file holds; a save then fails at once instead of waiting again.
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    PreferenceStore store(path);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    store.setInteger(44, "GlyphSize");
    EXPECT_FALSE(store.synchronize());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_GE(waited, 0.9);
    // A lower bound near one second and an upper one of three confirm the store waited but did not
    // stall.
    EXPECT_LT(waited, 3.0) << "a held lock must not stall start-up";
    EXPECT_EQ(CountOf(said, path + ".lock"), 2u) << said;  // the wait, then the save it stopped
    // The value still applies in memory for this run.
    EXPECT_EQ(store.getInteger("GlyphSize"), 44);

    // Closing the descriptor releases its exclusive lock.
    close(other);
    // With the lock free, the same store now saves the value it kept.
    EXPECT_TRUE(store.synchronize());
    EXPECT_EQ(PreferenceStore(path).getInteger("GlyphSize"), 44);
}

}  // namespace
