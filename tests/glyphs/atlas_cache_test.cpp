// The glyph atlas cache as an attacker and a careless user would meet it: files whose header
// lies (with a checksum made to match), folders that others may write, and temporaries left
// by a saver killed while it wrote.
#include "glyphs/atlas_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "glyphs/atlas_maker.h"
#include "glyphs/font_face.h"
#include "tests/support/environment.h"
#include "tests/support/folder_entries.h"
#include "tests/support/planted_links.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr uid_t kNobody = 65534;
constexpr size_t kMagicBytes = 23;  // "KORVEL3D GLYPH ATLAS 1\n"

GlyphRequest Greek() {
    GlyphRequest request;
    request.set = "custom";
    request.customGlyphs = "ΑΒΓΔΕΖΗΘ";
    request.cell = 64;
    return request;
}

// The only atlas file in the folder.
std::string AtlasIn(const std::string& folder) {
    for (const std::string& name : FolderEntries(folder))
        if (name.rfind("atlas-", 0) == 0) return folder + "/" + name;
    return "";
}

// The cache's checksum, as anyone who reads the file format can compute it.
void Resum(std::string& bytes) {
    const size_t body = bytes.size() - sizeof(uint64_t);
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < body; ++i) hash = (hash ^ static_cast<uint8_t>(bytes[i])) * 1099511628211ull;
    std::memcpy(&bytes[body], &hash, sizeof hash);
}

uint32_t KeyBytes(const std::string& bytes) {
    uint32_t n = 0;
    std::memcpy(&n, &bytes[kMagicBytes + 4], sizeof n);
    return n;
}

// Where the header's cell (then rows) is.
size_t CellAt(const std::string& bytes) { return kMagicBytes + 4 + 4 + KeyBytes(bytes); }

void SetWord(std::string& bytes, size_t at, uint32_t value) { std::memcpy(&bytes[at], &value, sizeof value); }

uint32_t Word(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, &bytes[at], sizeof value);
    return value;
}

// A clean atlas of the request, drawn into a cache of its own, and its file's bytes.
struct Clean {
    AtlasPicture atlas;
    std::string file;
};

Clean Draw(const GlyphRequest& request) {
    TempFolder cache;
    testing::internal::CaptureStderr();
    Clean clean{MakeGlyphAtlas(request, cache.path()), ""};
    testing::internal::GetCapturedStderr();
    clean.file = ReadWholeFile(AtlasIn(cache.path()));
    return clean;
}

// What came of making the atlas in a child process: whether it drew the clean atlas, what it
// logged, and how far its memory grew past what it started with.
struct ChildRun {
    bool drewClean = false;
    std::string log;
    long grewKiB = -1;
};

long ResidentKiB() {
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return -1;
    const bool read = std::fscanf(statm, "%ld %ld", &pages, &resident) == 2;
    std::fclose(statm);
    return read ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

ChildRun MakeInChild(const GlyphRequest& request, const std::string& cache, const AtlasPicture& clean) {
    TempFolder logFolder;
    const std::string logFile = logFolder / "stderr";
    const long before = ResidentKiB();
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDERR_FILENO);
        // Whatever happens, the child never returns into the test program.
        try {
            const AtlasPicture atlas = MakeGlyphAtlas(request, cache);
            _exit(atlas.gray == clean.gray && atlas.rows == clean.rows ? 0 : 1);
        } catch (...) {
            _exit(2);
        }
    }
    ChildRun run;
    int status = 0;
    struct rusage usage {};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) return run;
    run.drewClean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.log = ReadWholeFile(logFile);
    run.grewKiB = usage.ru_maxrss - before;
    return run;
}

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Headers whose picture size is not what the file holds, with a checksum that matches: each
// is refused before its size is allocated, said in one line, and drawn again over the file.
TEST(AtlasCacheTest, AHeaderThatLiesIsRefusedWithinTheFilesSizeAndDrawnAgain) {
    const GlyphRequest request = Greek();
    const Clean clean = Draw(request);
    ASSERT_FALSE(clean.atlas.empty());
    ASSERT_GT(clean.file.size(), 1000u);
    const size_t cellAt = CellAt(clean.file);
    ASSERT_EQ(Word(clean.file, cellAt), 64u);
    const uint32_t rows = Word(clean.file, cellAt + 4);

    // The growth of a child that draws the atlas from an empty cache: what drawing costs.
    TempFolder empty;
    const ChildRun drawing = MakeInChild(request, empty.path(), clean.atlas);
    ASSERT_TRUE(drawing.drewClean) << drawing.log;

    const struct {
        const char* what;
        uint32_t cell, rows;
        bool otherKey;
        const char* said;
    } cases[] = {
        {"64 GiB, past any memory", 1024, 4096, false, "damaged"},
        {"1 GiB", 1024, 64, false, "damaged"},
        {"one row past the file", 64, rows + 1, false, "damaged"},
        {"a row short of the file", 64, rows - 1, false, "damaged"},
        {"no cell", 0, rows, false, "damaged"},
        {"no rows", 64, 0, false, "damaged"},
        {"another choice's key", 64, rows, true, "kept for another choice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder cache;
        std::string bytes = clean.file;
        SetWord(bytes, cellAt, c.cell);
        SetWord(bytes, cellAt + 4, c.rows);
        if (c.otherKey) bytes[kMagicBytes + 8] ^= 0x01;
        Resum(bytes);
        // The file's own name for the request's key: draw once, then put the crafted bytes there.
        const ChildRun first = MakeInChild(request, cache.path(), clean.atlas);
        ASSERT_TRUE(first.drewClean);
        const std::string path = AtlasIn(cache.path());
        ASSERT_FALSE(path.empty());
        WriteWholeFile(path, bytes);

        const ChildRun run = MakeInChild(request, cache.path(), clean.atlas);
        EXPECT_TRUE(run.drewClean) << run.log;
        EXPECT_EQ(Count(run.log, "\n"), 1) << run.log;
        EXPECT_NE(run.log.find("the kept glyph atlas " + path + " is " + c.said + "; drawing it again"),
                  std::string::npos)
            << run.log;
        EXPECT_LT(run.grewKiB, drawing.grewKiB + long(2 * bytes.size() / 1024) + 16 * 1024)
            << "no more memory than drawing and the file's own bytes";
        EXPECT_EQ(ReadWholeFile(path), clean.file) << "drawn again over the crafted file";
    }
}

// A cache folder that another user owns, or that others may write: nothing planted there is
// read (the atlas is the clean one), and nothing is made there.
TEST(AtlasCacheTest, AFolderOthersMayWriteIsNeitherReadNorWritten) {
    REQUIRE_ENVIRONMENT(PlantedLinks::CanRunAsNobody(), "root, to give the folder to another user (nobody)");
    const GlyphRequest request = Greek();
    const Clean clean = Draw(request);
    ASSERT_FALSE(clean.atlas.empty());
    // The attacker's atlas: the same key and a valid checksum, with every picture byte lit.
    std::string planted = clean.file;
    const size_t picture = clean.atlas.gray.size();
    std::memset(&planted[planted.size() - sizeof(uint64_t) - picture], 0xff, picture);
    Resum(planted);

    const struct {
        const char* what;
        bool nobodysFolder;
        mode_t mode;
        bool trusted;
    } cases[] = {
        {"the user's own, 0700", false, 0700, true},  {"another user's, 0755", true, 0755, false},
        {"another user's, 1777", true, 01777, false}, {"the user's own, 1777", false, 01777, false},
        {"the user's own, 0775", false, 0775, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder place;
        const std::string cache = place / "korvel3d";
        ASSERT_EQ(mkdir(cache.c_str(), 0700), 0);
        // The planted file sits where the request's atlas would: find that name by drawing once.
        {
            TempFolder scratch;
            testing::internal::CaptureStderr();
            MakeGlyphAtlas(request, scratch.path());
            testing::internal::GetCapturedStderr();
            const std::string at = cache + "/" + std::filesystem::path(AtlasIn(scratch.path())).filename().string();
            WriteWholeFile(at, planted);
        }
        if (c.nobodysFolder) {
            for (const std::string& entry : FolderEntries(cache))
                ASSERT_EQ(chown((cache + "/" + entry).c_str(), kNobody, kNobody), 0);
            ASSERT_EQ(chown(cache.c_str(), kNobody, kNobody), 0);
        }
        ASSERT_EQ(chmod(cache.c_str(), c.mode), 0);
        const std::vector<std::string> before = FolderEntries(cache);

        const long renders = FontFace::RendersSoFar();
        testing::internal::CaptureStderr();
        const AtlasPicture atlas = MakeGlyphAtlas(request, cache);
        const std::string log = testing::internal::GetCapturedStderr();
        if (c.trusted) {
            // The fixture's check: in a folder of the user's own the planted atlas is read.
            EXPECT_NE(atlas.gray, clean.atlas.gray);
            EXPECT_EQ(FontFace::RendersSoFar(), renders);
            continue;
        }
        EXPECT_EQ(atlas.gray, clean.atlas.gray) << "the planted atlas was drawn";
        EXPECT_GT(FontFace::RendersSoFar(), renders);
        EXPECT_EQ(FolderEntries(cache), before) << "something was made in the folder";
        EXPECT_EQ(Count(log, "\n"), 1) << log;
        EXPECT_NE(log.find("the glyph atlas cache " + cache), std::string::npos) << log;
        EXPECT_NE(log.find("nothing is read from it or kept in it"), std::string::npos) << log;
    }
}

// What stands where the cache or an atlas should be is said as what it is, in one line.
TEST(AtlasCacheTest, AFileForTheFolderOrALinkForTheAtlasIsSaidAsSuch) {
    const GlyphRequest request = Greek();
    const Clean clean = Draw(request);
    TempFolder scratch;
    const ChildRun once = MakeInChild(request, scratch.path(), clean.atlas);
    ASSERT_TRUE(once.drewClean);
    const std::string atlasName = std::filesystem::path(AtlasIn(scratch.path())).filename().string();

    TempFolder place;
    const std::string file = place / "file";
    WriteWholeFile(file, "not a folder");
    const std::string linked = place / "linked";
    ASSERT_EQ(mkdir(linked.c_str(), 0700), 0);
    ASSERT_EQ(symlink(file.c_str(), (linked + "/" + atlasName).c_str()), 0);
    const struct {
        std::string cache, says;
    } cases[] = {
        {file, "the glyph atlas cache " + file + " is not a folder"},
        {file + "/korvel3d", "the glyph atlas cache " + file + "/korvel3d is under a file, not a folder"},
        {linked, "the kept glyph atlas " + linked + "/" + atlasName + " is a symbolic link, which is not followed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cache);
        const ChildRun run = MakeInChild(request, c.cache, clean.atlas);
        EXPECT_TRUE(run.drewClean);
        EXPECT_EQ(Count(run.log, "\n"), 1) << run.log;
        EXPECT_NE(run.log.find(c.says), std::string::npos) << run.log;
    }
    EXPECT_EQ(ReadWholeFile(file), "not a folder");
}

// A temporary of a saver killed while writing goes with the next write's pruning; one that is
// new (a write under way) stays, and so does what is not a temporary of the cache.
TEST(AtlasCacheTest, TemporariesOfKilledWritersGoWithTheNextPruning) {
    TempFolder cache;
    const std::string stale = cache / ".atlas-Ab12Cd";
    const std::string writing = cache / ".atlas-Ef34Gh";
    const std::string notOurs = cache / ".atlas-notours";
    const std::string linked = cache / ".atlas-Ij56Kl";
    for (const std::string& path : {stale, writing, notOurs}) WriteWholeFile(path, "half an atlas");
    TempFolder elsewhere;
    WriteWholeFile(elsewhere / "victim", "kept");
    ASSERT_EQ(symlink((elsewhere / "victim").c_str(), linked.c_str()), 0);
    const time_t hourAgo = std::time(nullptr) - 3600;
    const struct timeval times[2] = {{hourAgo, 0}, {hourAgo, 0}};
    for (const std::string& path : {stale, notOurs}) ASSERT_EQ(utimes(path.c_str(), times), 0);
    ASSERT_EQ(lutimes(linked.c_str(), times), 0);

    testing::internal::CaptureStderr();
    ASSERT_FALSE(MakeGlyphAtlas(Greek(), cache.path()).empty());
    testing::internal::GetCapturedStderr();
    std::vector<std::string> left = FolderEntries(cache.path());
    left.erase(std::remove_if(left.begin(), left.end(), [](const std::string& n) { return n.rfind("atlas-", 0) == 0; }),
               left.end());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".atlas-Ef34Gh", ".atlas-Ij56Kl", ".atlas-notours"}));
    EXPECT_EQ(ReadWholeFile(elsewhere / "victim"), "kept");
}

}  // namespace
