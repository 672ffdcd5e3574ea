// Installs the finished build into a temporary DESTDIR as a packager does, checks what went
// where and that the desktop's validators accept it, runs the installed program from a
// moved copy of the tree, and removes it again by the install manifest.
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "tests/support/environment.h"
#include "tests/support/png_frames.h"
#include "tests/support/staged_install.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kBuild = KORVEL_BUILD_DIR;
const std::string kMetainfo = "share/metainfo/io.github.korvel3d.korvel3d.metainfo.xml";
const std::string kSettings = "libexec/korvel3d/korvel3d-settings";

bool IsFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool HasTool(const std::string& name) { return RunCommand("command -v " + name).status == 0; }

// Everything in the folder, "" for the folder itself; its entries listed relative to it.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> entries;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") entries.push_back(name);
        }
        closedir(dir);
    }
    return entries;
}

CommandOutput Uninstall(const std::string& destdir, const std::string& manifest) {
    return RunCommand("DESTDIR=" + ShellQuoted(destdir) + " " + ShellQuoted(KORVEL_CMAKE_COMMAND) +
                      " -DMANIFEST=" + ShellQuoted(manifest) + " -P " +
                      ShellQuoted(std::string(KORVEL_SOURCE_DIR) + "/app/uninstall.cmake"));
}

// The files of an install under its prefix.
const std::vector<std::string> kInstalled = {
    "bin/korvel3d",
    kSettings,
    "share/korvel3d/quimble.drovanets",
    "share/korvel3d/Korvel3DSS.ui",
    "libexec/xscreensaver/korvel3d",
    "share/xscreensaver/config/korvel3d.xml",
    "share/applications/korvel3d.desktop",
    "share/applications/screensavers/korvel3d.desktop",
    "share/icons/hicolor/scalable/apps/korvel3d.svg",
    kMetainfo,
    "share/man/man6/korvel3d.6",
    "share/doc/korvel3d/LICENSE",
};

TEST(InstallTest, InstallsAMovableTreeThatRunsAndUninstallsToNothing) {
    TempFolder stage, work;
    const StagedInstall install = InstallInto(stage / "stage", "/usr");
    ASSERT_EQ(install.status, 0) << install.output;
    const std::string& root = install.root;
    for (const std::string& file : kInstalled) EXPECT_TRUE(IsFile(root + "/" + file)) << file;
    for (const std::string& program : {std::string("bin/korvel3d"), kSettings})
        EXPECT_EQ(access((root + "/" + program).c_str(), X_OK), 0) << program;

    // XScreenSaver's copy is a relative link to the program, so the tree can move.
    char target[256] = {};
    ASSERT_GT(readlink((root + "/libexec/xscreensaver/korvel3d").c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), "../../bin/korvel3d");
    EXPECT_NE(ReadWholeFile(root + "/share/applications/korvel3d.desktop").find("\nExec=korvel3d --configure\n"),
              std::string::npos);
    EXPECT_NE(ReadWholeFile(root + "/share/applications/screensavers/korvel3d.desktop").find("\nExec=korvel3d -root --stored-settings\n"),
              std::string::npos);
    EXPECT_EQ(ReadWholeFile(root + "/share/xscreensaver/config/korvel3d.xml"),
              ReadWholeFile(kBuild + "/app/korvel3d.xml"));
    // No install prefix is built into what was installed (the build's own is the default).
    for (const char* file : {"share/man/man6/korvel3d.6", "bin/korvel3d"})
        for (const char* prefix : {"/usr/local/share/korvel3d", "/usr/share/korvel3d"})
            EXPECT_EQ(ReadWholeFile(root + "/" + file).find(prefix), std::string::npos) << file << " names " << prefix;

    // The packager's moved stage: the program finds its data beside itself, wherever it lies,
    // and the only archive on its search path is the moved tree's.
    const std::string moved = stage / "moved";
    ASSERT_EQ(rename((stage / "stage").c_str(), moved.c_str()), 0);
    const std::string program = ShellQuoted(moved + "/usr/bin/korvel3d");
    const std::string env = "KORVEL3D_CONFIG_DIR=" + ShellQuoted(work / "config") + " ";
    const CommandOutput help = RunCommand(env + program + " --help");
    EXPECT_EQ(help.status, 0) << help.text;
    EXPECT_EQ(help.text, HelpText());
    // The saver loads no GTK; the settings program that --configure runs does.
    const std::string settings = ShellQuoted(moved + "/usr/" + kSettings);
    EXPECT_EQ(RunCommand("ldd " + program).text.find("libgtk-3"), std::string::npos);
    EXPECT_NE(RunCommand("ldd " + settings).text.find("libgtk-3"), std::string::npos);
    EXPECT_EQ(RunCommand(settings + " --version").text, "korvel3d-settings " KORVEL3D_VERSION "\n");
    const CommandOutput bad = RunCommand(env + program + " --glyph-size 500");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.text, "korvel3d: --glyph-size takes a whole number from 5 to 60, not '500'\n");
    const std::string frames = work / "frames";
    const CommandOutput render =
        RunCommand(env + ShellQuoted(moved + "/usr/libexec/xscreensaver/korvel3d") + " --render " +
                   ShellQuoted(frames) + " --frames 3 --fps 0.25 --size 160x120 --seed 5 --mode 2d --lines 400");
    EXPECT_EQ(render.status, 0) << render.text;
    // Four seconds apart: by the last frame the columns have come into view.
    EXPECT_GT(LitShare(frames + "/frame-00003.png"), 0.01) << "the moved tree's archive was not found";

    // Uninstalling by the manifest removes every file and every folder the install made.
    const CommandOutput uninstall = Uninstall(moved, moved + "/install_manifest.txt");
    EXPECT_EQ(uninstall.status, 0) << uninstall.text;
    EXPECT_FALSE(Exists(moved + "/usr")) << uninstall.text;
}

// The desktop's own checkers accept the desktop entry, the savers' theme and the AppStream
// description exactly as installed.
TEST(InstallTest, DesktopFilesPassTheirValidators) {
    REQUIRE_ENVIRONMENT(HasTool("desktop-file-validate") && HasTool("appstreamcli"),
                        "desktop-file-validate (desktop-file-utils) or appstreamcli (appstream) is not installed");
    TempFolder stage;
    const StagedInstall install = InstallInto(stage.path(), "/usr");
    ASSERT_EQ(install.status, 0) << install.output;
    for (const char* entry :
         {"share/applications/korvel3d.desktop", "share/applications/screensavers/korvel3d.desktop"}) {
        const CommandOutput check = RunCommand("desktop-file-validate " + ShellQuoted(install.root + "/" + entry));
        EXPECT_EQ(check.status, 0) << entry << ": " << check.text;
        EXPECT_EQ(check.text.find("error"), std::string::npos) << entry << ": " << check.text;
    }
    // Offline: the screenshots' addresses are checked for form, not fetched. Pedantic, as a
    // distribution's checks are: even its hints are failures here.
    const CommandOutput metainfo =
        RunCommand("appstreamcli validate --pedantic --no-net " + ShellQuoted(install.root + "/" + kMetainfo));
    EXPECT_EQ(metainfo.status, 0) << metainfo.text;
    // Any note at all, down to a pedantic one, is counted after "successful:".
    EXPECT_NE(metainfo.text.find("Validation was successful."), std::string::npos) << metainfo.text;
    // The icon the menu entry and the description name is the one installed.
    const std::string icon = install.root + "/share/icons/hicolor/scalable/apps/korvel3d.svg";
    EXPECT_NE(ReadWholeFile(install.root + "/share/applications/korvel3d.desktop").find("\nIcon=korvel3d\n"),
              std::string::npos);
    EXPECT_NE(ReadWholeFile(install.root + "/" + kMetainfo).find("<icon type=\"stock\">korvel3d</icon>"),
              std::string::npos);
    EXPECT_EQ(ReadWholeFile(icon).rfind("<?xml", 0), 0u) << icon;
    // Its screenshots are the README's pictures.
    const std::string text = ReadWholeFile(install.root + "/" + kMetainfo);
    for (const char* picture : {"docs/frame_3d.png", "docs/frame_flat.png", "docs/sheet.png"}) {
        EXPECT_NE(text.find(std::string("/") + picture + "</image>"), std::string::npos) << picture;
        EXPECT_TRUE(IsFile(std::string(KORVEL_SOURCE_DIR) + "/" + picture)) << picture;
    }
}

// `make install` with a prefix other than the configured one, after the build: nothing is
// compiled or linked and no package is installed, and installing twice then uninstalling
// once still leaves nothing behind.
TEST(InstallTest, MakeInstallWithAnotherPrefixBuildsNothing) {
    TempFolder stage;
    const StagedInstall first = InstallInto(stage.path(), "/opt/korvel3d", true);
    ASSERT_EQ(first.status, 0) << first.output;
    for (const char* word : {"Building", "Linking", "apt-get", "installing"})
        EXPECT_EQ(first.output.find(word), std::string::npos) << word << " in:\n" << first.output;
    for (const std::string& file : kInstalled) EXPECT_TRUE(IsFile(first.root + "/" + file)) << file;

    const StagedInstall again = InstallInto(stage.path(), "/opt/korvel3d", true);
    ASSERT_EQ(again.status, 0) << again.output;
    const CommandOutput uninstall = Uninstall(stage.path(), again.manifest);
    EXPECT_EQ(uninstall.status, 0) << uninstall.text;
    std::vector<std::string> left = Entries(stage.path());
    for (const char* record : {"install_manifest.txt", "install_folders_made.txt"})
        left.erase(std::remove(left.begin(), left.end(), record), left.end());
    EXPECT_TRUE(left.empty()) << left.front() << " is left in the stage\n" << uninstall.text;
}

// An install into a tree where a folder already existed, right after an install elsewhere that
// made that folder: uninstalling removes only what this install made, and the folder stays.
TEST(InstallTest, UninstallLeavesFoldersThatWereThereBefore) {
    TempFolder elsewhere, stage;
    ASSERT_EQ(InstallInto(elsewhere.path(), "/usr", true).status, 0);
    const std::string before = stage.path() + "/usr/share/metainfo";
    ASSERT_EQ(RunCommand("mkdir -p " + ShellQuoted(before)).status, 0);
    // The stage's install follows the one elsewhere, as two `make install` runs in a row do.
    for (const char* record : {"/install_manifest.txt", "/install_folders_made.txt"})
        WriteWholeFile(stage.path() + record, ReadWholeFile(elsewhere.path() + record));
    const StagedInstall install = InstallInto(stage.path(), "/usr", true);
    ASSERT_EQ(install.status, 0) << install.output;
    const CommandOutput uninstall = Uninstall(stage.path(), install.manifest);
    EXPECT_EQ(uninstall.status, 0) << uninstall.text;
    EXPECT_TRUE(IsFolder(before)) << uninstall.text;
    EXPECT_FALSE(Exists(stage.path() + "/usr/bin")) << uninstall.text;
}

}  // namespace
