// Writes cut short, as a power cut would cut them: every writer that puts a file in place
// through base/new_file.h (the preference store, the glyph atlas cache, the --render frames)
// leaves at the file's name nothing, the old file whole or the new one whole, whether the disk
// fills up in the middle of a write or the process is killed at any moment of one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/png_file.h"
#include "glyphs/atlas_cache.h"
#include "store/preference_store.h"
#include "tests/support/environment.h"
#include "tests/support/folder_entries.h"
#include "tests/support/full_disk.h"
#include "tests/support/temp_folder.h"

namespace {

// Each writer writes one of a few variants of its file, all of a few hundred KiB (a write
// takes a while, and a full disk stops it part way), every variant different from the others:
// the old file and the new one are told apart by their bytes.
constexpr int kVariants = 3;

// Bytes that do not compress, the same for the same variant.
std::vector<uint8_t> Noise(size_t size, int variant) {
    std::vector<uint8_t> bytes(size);
    uint32_t state = 2463534242u + static_cast<uint32_t>(variant) * 7919u;
    for (uint8_t& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

struct Writer {
    const char* what;
    std::string file;                   // its name in the folder
    std::vector<std::string> ownFiles;  // what else it keeps in the folder, besides temporaries
    // Writes the variant into the folder; false with the writer's own line in *why.
    std::function<bool(const std::string& folder, int variant, std::string* why)> write;
};

const char kAtlasKey[] = "cut short";

const std::vector<Writer>& Writers() {
    static const std::vector<Writer> writers = {
        {"the preference store",
         "zqKorvel3D",
         {"zqKorvel3D.lock"},
         [](const std::string& folder, int variant, std::string* why) {
             PreferenceStore store(folder + "/zqKorvel3D");
             for (int key = 0; key < 60; ++key)
                 store.setString(std::string(2000, static_cast<char>('a' + variant)), "Key" + std::to_string(key));
             const bool saved = store.synchronize();
             *why = store.problem();
             return saved;
         }},
        {"the glyph atlas cache",
         AtlasCacheFile("", kAtlasKey).substr(1),
         {},
         [](const std::string& folder, int variant, std::string* why) {
             AtlasPicture atlas;
             atlas.cell = 32;
             atlas.rows = atlas.randomRows = 16;
             atlas.gray = Noise(static_cast<size_t>(atlas.width()) * atlas.height(), variant);
             return WriteCachedAtlas(folder, kAtlasKey, atlas, *why);
         }},
        {"the --render frames",
         "frame-00001.png",
         {},
         [](const std::string& folder, int variant, std::string* why) {
             return WritePNG(folder + "/frame-00001.png", 256, 256, Noise(256 * 256 * 4, variant), why);
         }},
    };
    return writers;
}

// What is in the folder that the writer does not keep there: its temporaries.
std::vector<std::string> Temporaries(const Writer& writer, const std::string& folder) {
    std::vector<std::string> names;
    for (const std::string& name : FolderEntries(folder)) {
        bool own = name == writer.file;
        for (const std::string& kept : writer.ownFiles) own = own || name == kept;
        if (!own) names.push_back(name);
    }
    return names;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// Each variant's whole file, as the writer writes it into an empty folder.
std::vector<std::string> WholeFiles(const Writer& writer, const TempFolder& place) {
    std::vector<std::string> whole;
    for (int variant = 0; variant < kVariants; ++variant) {
        const std::string folder = place / ("whole-" + std::to_string(variant));
        mkdir(folder.c_str(), 0700);
        std::string why;
        if (!writer.write(folder, variant, &why)) ADD_FAILURE() << writer.what << ": " << why;
        whole.push_back(ReadWholeFile(folder + "/" + writer.file));
    }
    return whole;
}

// A full disk, or one that fills up part way through the new file: the write fails saying so,
// the old file stays whole and no temporary is left.
TEST(CutShortWriteTest, ADiskThatFillsUpKeepsTheOldFileWholeAndNoTemporary) {
    for (const Writer& writer : Writers()) {
        for (const size_t leftFree : {size_t{0}, size_t{32 * 1024}}) {
            SCOPED_TRACE(std::string(writer.what) + ", " + std::to_string(leftFree) + " bytes left free");
            TempFolder place;
            FullDisk disk(place / "disk", "2m");
            REQUIRE_ENVIRONMENT(disk.mounted(), "root, to mount a small tmpfs as a full disk: " + disk.why());
            const std::string folder = place / "disk", path = folder + "/" + writer.file;
            std::string why;
            ASSERT_TRUE(writer.write(folder, 0, &why)) << why;
            const std::string old = ReadWholeFile(path);
            ASSERT_FALSE(old.empty());
            disk.fill(leftFree);
            const std::vector<std::string> entries = FolderEntries(folder);

            EXPECT_FALSE(writer.write(folder, 1, &why));
            EXPECT_NE(why.find(std::strerror(ENOSPC)), std::string::npos) << why;
            EXPECT_TRUE(ReadWholeFile(path) == old) << "the old file, whole";
            EXPECT_EQ(FolderEntries(folder), entries) << "no temporary left";
        }
    }
}

// A child writes again and again and is killed (SIGKILL) at moments that vary: in its first,
// second or third write, as soon as a temporary shows or up to 2 ms after the write began.
// What is at the name is then nothing (no write had finished), the last finished write's file
// or the next one's, whole.
TEST(CutShortWriteTest, AWriterKilledAtAnyMomentLeavesNothingOrAWholeFile) {
    constexpr int kRounds = 12;
    struct Progress {
        volatile int begun, finished, failed;
    };
    auto* progress = static_cast<Progress*>(
        mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(progress, MAP_FAILED);
    for (const Writer& writer : Writers()) {
        SCOPED_TRACE(writer.what);
        TempFolder place;
        const std::vector<std::string> whole = WholeFiles(writer, place);
        int killedMidWrite = 0;
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            const std::string folder = place / ("round-" + std::to_string(round)), path = folder + "/" + writer.file;
            ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
            progress->begun = progress->finished = progress->failed = 0;
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                for (int generation = 1;; ++generation) {
                    progress->begun = generation;
                    std::string why;
                    if (!writer.write(folder, generation % kVariants, &why)) {
                        progress->failed = 1;
                        _exit(1);
                    }
                    progress->finished = generation;
                }
            }
            while (progress->begun < 1 + round % 3 && !progress->failed) usleep(20);
            if (round % 2 == 0) {
                for (int look = 0; look < 100000 && Temporaries(writer, folder).empty() && !progress->failed; ++look) {}
            } else {
                usleep(static_cast<useconds_t>(round * 131 % 2000));
            }
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            ASSERT_EQ(progress->failed, 0) << "the child's write failed";

            const int finished = progress->finished, begun = progress->begun;
            if (!Exists(path)) {
                EXPECT_EQ(finished, 0) << "a finished write's file is gone";
            } else {
                const std::string now = ReadWholeFile(path);
                const bool old = finished > 0 && now == whole[finished % kVariants];
                const bool next = begun == finished + 1 && now == whole[begun % kVariants];
                EXPECT_TRUE(old || next) << now.size() << " bytes, neither the file of write " << finished
                                         << " nor that of write " << begun;
            }
            if (!Temporaries(writer, folder).empty()) ++killedMidWrite;
        }
        // Some kill must have come while a new file was being written, or nothing was tested.
        EXPECT_GT(killedMidWrite, 0);
        RecordProperty(std::string("kills_mid_write_") + std::to_string(&writer - &Writers()[0]), killedMidWrite);
    }
    munmap(progress, sizeof(Progress));
}

}  // namespace
