// `korvel3d --configure` and the settings program it runs.
#include "app/settings_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/staged_install.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(SettingsProgramTest, OpensTheSheetWhetherOrNotItIsAskedTo) {
    const struct {
        std::vector<std::string> given, taken;
    } cases[] = {
        {{"korvel3d-settings"}, {"korvel3d-settings", "--configure"}},
        {{"korvel3d-settings", "--seed", "5"}, {"korvel3d-settings", "--configure", "--seed", "5"}},
        {{"korvel3d", "--configure", "--seed", "5"}, {"korvel3d", "--configure", "--seed", "5"}},
        {{"korvel3d", "-configure"}, {"korvel3d", "-configure"}},
        {{}, {"korvel3d-settings", "--configure"}},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv;
        for (const std::string& argument : c.given) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        EXPECT_EQ(SettingsArguments(int(argv.size()) - 1, argv.data()), c.taken) << c.given.size();
    }
}

// A saver copied without the settings program says where it looked, and fails.
TEST(SettingsProgramTest, ConfigureWithoutTheSettingsProgramBesideItSaysWhere) {
    TempFolder folder;
    const std::string copy = folder / "korvel3d";
    std::filesystem::copy_file(KORVEL_BUILD_DIR "/app/korvel3d", copy);
    const CommandOutput run = RunCommand(ShellQuoted(copy) + " --configure");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.text, "korvel3d: cannot start the settings program " + (folder / "korvel3d-settings") +
                            ": No such file or directory\n");
}

}  // namespace
