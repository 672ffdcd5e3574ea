/*
 * Runs a real install of the build tree into a staging folder, and gives tests small shell
 * helpers. InstallInto serialises installs with an flock on a file in the build folder and swaps
 * the build's manifest files for the stage's own copies. It then runs cmake --install or make
 * install, copies the results into the stage and puts the build's originals back. RunCommand
 * captures a command's combined output, ShellQuoted wraps an argument so the shell takes it as one
 * word, and ReadmeProgramsLine pulls one line out of the README.
 */
#include "tests/support/staged_install.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

const std::string kBuild = KORVEL_BUILD_DIR;

bool IsFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// Appends 2>&1, so the text holds stdout and stderr interleaved. A failed popen, or a command that
// did not exit normally, leaves status at -1.
CommandOutput RunCommand(const std::string& command) {
    CommandOutput output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.text.append(buffer, n);
    const int status = pclose(pipe);
    if (WIFEXITED(status)) output.status = WEXITSTATUS(status);
    return output;
}

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    // Each quote closes the quoted run, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

StagedInstall InstallInto(const std::string& destdir, const std::string& prefix, bool viaMake) {
    StagedInstall staged;
    // The lock blocks and is held until the end, so concurrent test processes install one after
    // another; the descriptor is closed on both return paths once it has been opened.
    const int lock = open((kBuild + "/.install_test.lock").c_str(), O_CREAT | O_RDWR, 0644);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) {
        staged.output = "cannot lock the build's install manifest";
        if (lock >= 0) close(lock);
        return staged;
    }
    // The build's manifest and its record of the folders an install made are a real install's
    // (a user's `make uninstall` reads them): kept aside, and in their place the ones this stage
    // had from its own last install, as if it had been the last install from this build.
    struct BuildFile {
        std::string path, stageCopy, saved;
        bool had = false;
    };
    std::vector<BuildFile> files = {{kBuild + "/install_manifest.txt", destdir + "/install_manifest.txt", "", false},
                                    {kBuild + "/install_folders_made.txt", destdir + "/install_folders_made.txt", "", false}};
    // Saves whether the build had each file, and its content, then puts the stage's copy in its
    // place. When the stage has no copy, the build's file is removed, so the install sees only the
    // stage's own history.
    for (BuildFile& file : files) {
        file.had = IsFile(file.path);
        if (file.had) file.saved = ReadWholeFile(file.path);
        if (IsFile(file.stageCopy))
            WriteWholeFile(file.path, ReadWholeFile(file.stageCopy));
        else
            unlink(file.path.c_str());
    }
    const CommandOutput install =
        viaMake ? RunCommand("make -C " + ShellQuoted(KORVEL_SOURCE_DIR) + " install BUILD=" + ShellQuoted(kBuild) +
                             " PREFIX=" + ShellQuoted(prefix) + " DESTDIR=" + ShellQuoted(destdir))
                : RunCommand("DESTDIR=" + ShellQuoted(destdir) + " " + ShellQuoted(KORVEL_CMAKE_COMMAND) +
                             " --install " + ShellQuoted(kBuild) + " --prefix " + ShellQuoted(prefix));
    staged.status = install.status;
    staged.output = install.text;
    staged.manifest = files[0].stageCopy;
    // Copies whatever the install left into the stage, then restores the build's originals,
    // deleting any file the build did not have before.
    for (BuildFile& file : files) {
        WriteWholeFile(file.stageCopy, ReadWholeFile(file.path));
        if (file.had)
            WriteWholeFile(file.path, file.saved);
        else
            unlink(file.path.c_str());
    }
    // prefix is appended as it is, so an absolute prefix such as /usr under /tmp/stage gives
    // /tmp/stage/usr.
    staged.root = destdir + prefix;
    close(lock);
    return staged;
}

std::string ReadmeProgramsLine() {
    const std::string readme = ReadWholeFile(std::string(KORVEL_SOURCE_DIR) + "/README.md");
    const size_t start = readme.find("GL: \"Korvel 3D\"");
    if (start == std::string::npos) return "";
    // The line runs from the marker to the next newline; with no newline after it, the npos-based
    // length makes substr take the rest of the file.
    return readme.substr(start, readme.find('\n', start) - start);
}
