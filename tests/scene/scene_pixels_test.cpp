// The field's pixels against a stored table: headless frames of the program in
// preview (the field alone, no overlay) for both modes and a few seeds, each
// named by the hash of its decoded pixels. Speed work on the drawing must leave
// every one of them as it was; tests/scene/frame_hashes.txt holds the table,
// made by the same commands on the drawing as it stood before that work.
#include <gtest/gtest.h>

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
const std::string kTable = KORVEL_SOURCE_DIR "/tests/scene/frame_hashes.txt";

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

class ScenePixelsTest : public ::testing::TestWithParam<std::tuple<std::string, std::string>> {};

TEST_P(ScenePixelsTest, FramesMatchTheStoredHashes) {
    const std::string mode = std::get<0>(GetParam()), seed = std::get<1>(GetParam());
    const std::map<Key, std::string> table = ReadTable();
    const int frames[] = {100, 200, 300};
    for (int frame : frames)
        ASSERT_TRUE(table.count({mode, seed, frame})) << kTable << " has no line for " << mode << " " << seed << " "
                                                      << frame;

    // A fresh preference and cache folder: the frames follow the defaults and the options alone.
    TempFolder out, home;
    const std::vector<std::pair<std::string, std::string>> env = {
        {"KORVEL3D_CONFIG_DIR", home / "config"}, {"XDG_CACHE_HOME", home.path()}};
    ChildProcess render;
    ASSERT_TRUE(render.start(kProgram, {"--render", out.path(), "--preview", "--mode", mode, "--seed", seed, "--size",
                                        "640x360", "--frames", "300"},
                             env));
    ASSERT_EQ(render.wait(240), 0) << render.errorOutput();

    ChildProcess hasher;
    std::vector<std::string> files;
    for (int frame : frames) files.push_back(FrameFile(out, frame));
    ASSERT_TRUE(hasher.start(kHasher, files));
    ASSERT_EQ(hasher.wait(60), 0) << hasher.errorOutput();
    const std::vector<std::string> lines = Lines(hasher.output());
    ASSERT_EQ(lines.size(), files.size()) << hasher.output();
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(lines[i].substr(0, 16), table.at({mode, seed, frames[i]}))
            << mode << " mode, seed " << seed << ", frame " << frames[i] << " has other pixels";
}

INSTANTIATE_TEST_SUITE_P(ModesAndSeeds, ScenePixelsTest,
                         ::testing::Combine(::testing::Values(std::string("3d"), std::string("2d")),
                                            ::testing::Values(std::string("1"), std::string("2024"),
                                                              std::string("31337"))),
                         [](const auto& info) { return std::get<0>(info.param) + "_seed" + std::get<1>(info.param); });

}  // namespace
