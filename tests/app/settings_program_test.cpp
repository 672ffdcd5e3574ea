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

// The saver runs the settings program beside it (the build tree's layout) or in
// ../libexec/korvel3d (an installation's), with its own arguments and that path as its
// name; without either it names both places, and one that is there but cannot start is
// reported, not passed over. A script stands in for the settings program, saying how it ran.
TEST(SettingsProgramTest, ConfigureRunsTheSettingsProgramWhereItIsInstalled) {
    const struct {
        const char* settings;  // where the settings program is put, from bin/; "" for nowhere
        bool runnable;
        int status;
    } cases[] = {
        {"korvel3d-settings", true, 0},
        {"../libexec/korvel3d/korvel3d-settings", true, 0},
        {"../libexec/korvel3d/korvel3d-settings", false, 1},
        {"", false, 1},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        std::filesystem::create_directories(folder / "bin");
        const std::string copy = folder / "bin/korvel3d";
        std::filesystem::copy_file(KORVEL_BUILD_DIR "/app/korvel3d", copy);
        const std::string settings = c.settings[0] ? folder / "bin/" + c.settings : "";
        if (!settings.empty()) {
            std::filesystem::create_directories(std::filesystem::path(settings).parent_path().lexically_normal());
            WriteWholeFile(settings, "#!/bin/sh\necho \"$0 $*\"\n");
            if (c.runnable) std::filesystem::permissions(settings, std::filesystem::perms::owner_all);
        }
        const CommandOutput run = RunCommand(ShellQuoted(copy) + " --configure --seed 5");
        EXPECT_EQ(run.status, c.status) << c.settings << ": " << run.text;
        if (c.runnable) {
            EXPECT_EQ(run.text, settings + " --configure --seed 5\n");
        } else if (!settings.empty()) {
            EXPECT_EQ(run.text, "korvel3d: cannot start the settings program " + settings + ": Permission denied\n");
        } else {
            EXPECT_EQ(run.text, "korvel3d: cannot start the settings program: there is no korvel3d-settings at " +
                                    (folder / "bin/korvel3d-settings") + " or " +
                                    (folder / "bin/../libexec/korvel3d/korvel3d-settings") + "\n");
        }
    }
}

}  // namespace
