#include "base/log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/log_once.h"
#include "tests/support/temp_folder.h"

namespace {

// Stderr (fd 2) goes into a file of a temporary folder while one lives; the log's settings
// are put back to the program's defaults on both sides.
class LogTest : public testing::Test {
protected:
    void SetUp() override {
        Reset();
        saved_ = dup(STDERR_FILENO);
        const int file = open((folder_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(file, 0);
        dup2(file, STDERR_FILENO);
        close(file);
    }
    void TearDown() override {
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        unsetenv("KORVEL3D_LOG");
        Reset();
    }
    static void Reset() {
        SetLogThreshold(LogLevel::Info);
        SetLogProgramName("korvel3d");
    }
    // What went to stderr so far.
    std::string said() const { return ReadWholeFile(folder_ / "stderr"); }

    TempFolder folder_;
    int saved_ = -1;
};

constexpr LogLevel kLevels[] = {LogLevel::Error, LogLevel::Warning, LogLevel::Info, LogLevel::Debug};

// Every level at and above the threshold's urgency is written, the rest are dropped.
std::string LineAtEveryLevel(LogLevel threshold) {
    std::string expected;
    for (LogLevel level : kLevels) {
        Log(level, "level %d", static_cast<int>(level));
        if (level <= threshold) expected += "korvel3d: level " + std::to_string(static_cast<int>(level)) + "\n";
    }
    return expected;
}

TEST_F(LogTest, WritesTheLevelsTheThresholdLetThrough) {
    std::string expected;
    for (LogLevel threshold : kLevels) {
        SetLogThreshold(threshold);
        expected += LineAtEveryLevel(threshold);
    }
    EXPECT_EQ(said(), expected);
}

// KORVEL3D_LOG names the threshold in any case; unset or empty is info, and a name it does
// not know is info with a warning that names the value.
TEST_F(LogTest, TakesTheThresholdFromTheEnvironment) {
    struct Case {
        const char* value;  // null: unset
        LogLevel threshold;
    };
    const Case cases[] = {
        {"debug", LogLevel::Debug}, {"ERROR", LogLevel::Error}, {"Warning", LogLevel::Warning},
        {"info", LogLevel::Info},   {"", LogLevel::Info},       {nullptr, LogLevel::Info},
    };
    std::string expected;
    for (const Case& c : cases) {
        if (c.value)
            setenv("KORVEL3D_LOG", c.value, 1);
        else
            unsetenv("KORVEL3D_LOG");
        SetLogThreshold(LogLevel::Error);  // the environment replaces whatever was set
        SetLogThresholdFromEnvironment();
        expected += LineAtEveryLevel(c.threshold);
    }
    EXPECT_EQ(said(), expected);

    setenv("KORVEL3D_LOG", "loud", 1);
    SetLogThresholdFromEnvironment();
    EXPECT_EQ(said(), expected + "korvel3d: KORVEL3D_LOG=loud is not error, warning, info or debug; logging at info\n");
    EXPECT_TRUE(LogShows(LogLevel::Info));
    EXPECT_FALSE(LogShows(LogLevel::Debug));
}

// A tool's lines carry its own name; a line of any length is whole, and LogLine's text is
// never read as a format.
TEST_F(LogTest, PrefixesTheProgramNameAndKeepsTheLineWhole) {
    SetLogProgramName("pack_archive");
    const std::string longText(5000, 'x');
    Log(LogLevel::Error, "%d%% of %s", 50, longText.c_str());
    LogLine(LogLevel::Warning, "100% %s %n");
    EXPECT_EQ(said(), "pack_archive: 50% of " + longText + "\npack_archive: 100% %s %n\n");
}

// Lines from several threads at once arrive whole, each on its own.
TEST_F(LogTest, LinesOfSeveralThreadsNeverInterleave) {
    constexpr int kThreads = 8, kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            const std::string body(3000, static_cast<char>('a' + t));
            for (int i = 0; i < kLines; ++i) Log(LogLevel::Info, "%d %s", t, body.c_str());
        });
    }
    for (std::thread& thread : threads) thread.join();

    std::istringstream lines(said());
    std::string line;
    std::vector<int> counts(kThreads, 0);
    while (std::getline(lines, line)) {
        ASSERT_EQ(line.rfind("korvel3d: ", 0), 0u) << line.substr(0, 40);
        const int t = line[10] - '0';
        ASSERT_TRUE(t >= 0 && t < kThreads) << line.substr(0, 40);
        ASSERT_EQ(line, "korvel3d: " + std::to_string(t) + " " + std::string(3000, static_cast<char>('a' + t)));
        ++counts[t];
    }
    EXPECT_EQ(counts, std::vector<int>(kThreads, kLines));
}

// Progress is rewritten in place, and the next line starts on a line of its own; a
// threshold below info drops it like any info line.
TEST_F(LogTest, ProgressCountsUpInPlaceUntilTheNextLine) {
    LogProgress("frame %d of %d", 1, 2);
    LogProgress("frame %d of %d", 2, 2);
    Log(LogLevel::Info, "done");
    Log(LogLevel::Info, "after");
    SetLogThreshold(LogLevel::Warning);
    LogProgress("frame %d of %d", 1, 1);
    Log(LogLevel::Error, "failed");
    EXPECT_EQ(said(),
              "\rkorvel3d: frame 1 of 2\rkorvel3d: frame 2 of 2\nkorvel3d: done\nkorvel3d: after\n"
              "korvel3d: failed\n");
}

// Each instance says a line once (a preference store's problems once per store); the
// threshold's dropped lines are not yet said.
TEST_F(LogTest, LogOnceSaysEachLineOncePerInstance) {
    LogOnce first, second;
    EXPECT_TRUE(first.say(LogLevel::Warning, "the file %s is bad", "a"));
    EXPECT_FALSE(first.say(LogLevel::Warning, "the file %s is bad", "a"));
    EXPECT_FALSE(first.sayLine(LogLevel::Error, "the file a is bad"));  // the same line at another level
    EXPECT_TRUE(first.say(LogLevel::Warning, "the file %s is bad", "b"));
    EXPECT_TRUE(second.sayLine(LogLevel::Warning, "the file a is bad"));
    EXPECT_FALSE(first.say(LogLevel::Debug, "details"));
    SetLogThreshold(LogLevel::Debug);
    EXPECT_TRUE(first.say(LogLevel::Debug, "details"));
    EXPECT_EQ(said(),
              "korvel3d: the file a is bad\nkorvel3d: the file b is bad\nkorvel3d: the file a is bad\n"
              "korvel3d: details\n");
}

// The process-wide instance is one, however many places and threads say the line through it.
TEST_F(LogTest, ProcessLogOnceSaysALineOncePerProcess) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([] { LogOnce::process().say(LogLevel::Warning, "no accelerated renderer"); });
    for (std::thread& thread : threads) thread.join();
    EXPECT_FALSE(LogOnce::process().sayLine(LogLevel::Warning, "no accelerated renderer"));
    EXPECT_TRUE(LogOnce().sayLine(LogLevel::Warning, "no accelerated renderer"));  // another instance's memory
    EXPECT_EQ(said(), "korvel3d: no accelerated renderer\nkorvel3d: no accelerated renderer\n");
}

}  // namespace
