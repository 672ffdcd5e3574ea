// The field's pixels against stored frames: headless frames of the program in
// preview (the field alone, no overlay) for both modes and a few seeds, compared
// with the same frames as the drawing made them before its fill was cut down
// (tests/scene/frames, named in tests/scene/frame_hashes.txt by their pixels' hash).
//
// Quads cut to their glyphs' ink sample the atlas at texture coordinates
// interpolated across a smaller quad: the same values but for rounding, which
// moves a handful of pixels (tens of a frame's 230,400) by one level of 255. The
// comparison allows exactly that and no more: a real change of the picture moves
// more pixels, or moves them further.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kProgram = KORVEL_BUILD_DIR "/app/korvel3d";
const std::string kHasher = KORVEL_BUILD_DIR "/tools/frame_hash";
const std::string kFrames = KORVEL_SOURCE_DIR "/tests/scene/frames/";
const std::string kTable = KORVEL_SOURCE_DIR "/tests/scene/frame_hashes.txt";
constexpr int kWidth = 640, kHeight = 360;
constexpr int kMostLevels = 1;                        // of 255, in any channel
constexpr int kMostPixels = kWidth * kHeight / 1000;  // 0.1 % of the frame

// (mode, seed, frame) -> hash, from the table's lines "MODE SEED FRAME HASH".
using Key = std::tuple<std::string, std::string, int>;
std::map<Key, std::string> ReadTable() {
    std::map<Key, std::string> table;
    std::ifstream in(kTable);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string mode, seed, hash;
        int frame = 0;
        if (fields >> mode >> seed >> frame >> hash) table[{mode, seed, frame}] = hash;
    }
    return table;
}

std::string FrameFile(const TempFolder& folder, int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", frame);
    return folder / name;
}

// frame_hash's output for the arguments; the test fails when it does.
std::string Hasher(const std::vector<std::string>& arguments, int* status) {
    ChildProcess hasher;
    EXPECT_TRUE(hasher.start(kHasher, arguments));
    *status = hasher.wait(60);
    EXPECT_TRUE(*status == 0 || *status == 1) << hasher.errorOutput();
    return hasher.output();
}

class ScenePixelsTest : public ::testing::TestWithParam<std::tuple<std::string, std::string>> {};

TEST_P(ScenePixelsTest, FramesMatchTheStoredOnesUpToFilterRounding) {
    const std::string mode = std::get<0>(GetParam()), seed = std::get<1>(GetParam());
    const std::map<Key, std::string> table = ReadTable();

    // A fresh preference and cache folder: the frames follow the defaults and the options alone.
    TempFolder out, home;
    const std::vector<std::pair<std::string, std::string>> env = {{"KORVEL3D_CONFIG_DIR", home / "config"},
                                                                  {"XDG_CACHE_HOME", home.path()}};
    ChildProcess render;
    ASSERT_TRUE(render.start(kProgram,
                             {"--render", out.path(), "--preview", "--mode", mode, "--seed", seed, "--size",
                              std::to_string(kWidth) + "x" + std::to_string(kHeight), "--frames", "300"},
                             env));
    ASSERT_EQ(render.wait(240), 0) << render.errorOutput();

    for (int frame : {100, 200, 300}) {
        SCOPED_TRACE(mode + " mode, seed " + seed + ", frame " + std::to_string(frame));
        const std::string stored = kFrames + mode + "-" + seed + "-" + std::to_string(frame) + ".png";
        // The stored frame is still the one the table names.
        int status = 0;
        const std::string hash = Hasher({stored}, &status);
        ASSERT_TRUE(table.count({mode, seed, frame})) << kTable << " has no line for this frame";
        EXPECT_EQ(hash.substr(0, 16), table.at({mode, seed, frame})) << stored << " is not the frame in the table";

        const std::string diff = Hasher({"--diff", stored, FrameFile(out, frame)}, &status);
        int levels = -1;
        long pixels = -1;
        ASSERT_EQ(std::sscanf(diff.c_str(), "largest difference %d/255, %ld pixels differ", &levels, &pixels), 2)
            << diff;
        EXPECT_LE(levels, kMostLevels) << diff;
        EXPECT_LE(pixels, kMostPixels) << diff;
    }
}

INSTANTIATE_TEST_SUITE_P(ModesAndSeeds, ScenePixelsTest,
                         ::testing::Combine(::testing::Values(std::string("3d"), std::string("2d")),
                                            ::testing::Values(std::string("1"), std::string("2024"),
                                                              std::string("31337"))),
                         [](const auto& info) { return std::get<0>(info.param) + "_seed" + std::get<1>(info.param); });

}  // namespace
