// The installed `korvel3d --configure` on a private X server: the saver in bin/ runs the
// settings program from libexec/korvel3d/, which finds its data in share/korvel3d two
// folders up, in a moved copy of the tree as in place.
#include <signal.h>
#include <stdio.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"
#include "tests/support/program_on_xvfb.h"
#include "tests/support/staged_install.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait_until.h"
#include "tests/support/xvfb_server.h"

namespace {

TEST(InstalledSettingsTest, TheSheetFromLibexecFindsItsDataInTheMovedTree) {
    TempFolder stage, config;
    const StagedInstall install = InstallInto(stage / "stage", "/usr");
    ASSERT_EQ(install.status, 0) << install.output;
    const std::string moved = stage / "moved";
    ASSERT_EQ(rename((stage / "stage").c_str(), moved.c_str()), 0);

    XvfbServer server;
    ASSERT_TRUE(server.start(1024, 768)) << server.error();
    ChildProcess sheet;
    ASSERT_TRUE(sheet.start(moved + "/usr/bin/korvel3d", {"--configure", "--verbose"},
                            ProgramOnXEnvironment(server.name(), config.path())));
    // The sheet's interface and the preview's archive, each from the moved tree's share folder.
    const std::string share = moved + "/usr/share/korvel3d/";
    const auto used = [&](const std::string& file) {
        return sheet.errorOutput().find("using the data file " + share + file + "\n") != std::string::npos;
    };
    EXPECT_TRUE(WaitUntil(20, [&] { return used("Korvel3DSS.ui") && used("quimble.drovanets"); }))
        << sheet.errorOutput();
    EXPECT_TRUE(sheet.running()) << sheet.errorOutput();
    sheet.signal(SIGTERM);
    sheet.wait(5);
}

}  // namespace
