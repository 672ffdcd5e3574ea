#include "diag/debug_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace {

// Points the cache folder at a fresh temporary folder for each test.
class DebugOutputTest : public ::testing::Test {
protected:
    std::string DebugFile() const { return root + "/cache/korvel3d/debug.txt"; }
    static bool Exists(const std::string& path) {
        struct stat info {};
        return stat(path.c_str(), &info) == 0;
    }

    TempFolder folder;
    const std::string root = folder.path();
    ScopedEnvironment environment{{"XDG_CACHE_HOME", root + "/cache"}};
};

TEST_F(DebugOutputTest, EachWriterAppendsOneLineInCallOrder) {
    // The folder does not exist yet: the first writer creates it.
    DEBUG(1.5);
    DEBUGp3d({1, 2, 3});
    DEBUGstr("");
    DEBUGstr("hello, world");
    DEBUG(-0.0000004);
    DEBUGp3d({0.1f, -2.5f, 1e6f});
    EXPECT_EQ(ReadWholeFile(DebugFile()),
              "1.500000\n"
              "1.000000,2.000000,3.000000\n"
              "\n"
              "hello, world\n"
              "-0.000000\n"
              "0.100000,-2.500000,1000000.000000\n");
}

TEST_F(DebugOutputTest, AppendsToWhatEarlierRunsWrote) {
    ASSERT_EQ(system(("mkdir -p '" + root + "/cache/korvel3d' && printf 'earlier\\n' > '" + DebugFile() + "'").c_str()),
              0);
    DEBUG(2);
    EXPECT_EQ(ReadWholeFile(DebugFile()), "earlier\n2.000000\n");
}

TEST_F(DebugOutputTest, WritesNothingWhenTheFolderOrFileCannotBeMade) {
    // The cache "folder" is a plain file, so korvel3d cannot be created under it.
    ASSERT_EQ(system(("printf 'x' > '" + root + "/cache'").c_str()), 0);
    DEBUG(1.5);
    DEBUGstr("lost");
    DEBUGp3d({1, 2, 3});
    EXPECT_EQ(ReadWholeFile(root + "/cache"), "x");

    // The folder exists but debug.txt is a folder: fopen fails.
    environment.set("XDG_CACHE_HOME", root + "/other");
    ASSERT_EQ(system(("mkdir -p '" + root + "/other/korvel3d/debug.txt'").c_str()), 0);
    DEBUG(1.5);
    DEBUGstr("lost");
    DEBUGp3d({1, 2, 3});
    struct stat info {};
    ASSERT_EQ(stat((root + "/other/korvel3d/debug.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));

    // debug.txt is a symbolic link: it is not followed.
    environment.set("XDG_CACHE_HOME", root + "/linked");
    ASSERT_EQ(system(("mkdir -p '" + root + "/linked/korvel3d' && printf 'victim' > '" + root + "/victim'").c_str()),
              0);
    ASSERT_EQ(symlink((root + "/victim").c_str(), (root + "/linked/korvel3d/debug.txt").c_str()), 0);
    DEBUG(1.5);
    EXPECT_EQ(ReadWholeFile(root + "/victim"), "victim");
}

TEST_F(DebugOutputTest, NullTextWritesNothing) {
    DEBUGstr(nullptr);
    EXPECT_FALSE(Exists(DebugFile()));
    DEBUGstr("after");
    EXPECT_EQ(ReadWholeFile(DebugFile()), "after\n");
}

}  // namespace
