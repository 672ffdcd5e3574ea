#include "tests/support/staged_install.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "tests/support/temp_folder.h"

namespace {

const std::string kBuild = KORVEL_BUILD_DIR;

bool IsFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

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
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

StagedInstall InstallInto(const std::string& destdir, const std::string& prefix, bool viaMake) {
    StagedInstall staged;
    const int lock = open((kBuild + "/.install_test.lock").c_str(), O_CREAT | O_RDWR, 0644);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) {
        staged.output = "cannot lock the build's install manifest";
        if (lock >= 0) close(lock);
        return staged;
    }
    const std::string manifest = kBuild + "/install_manifest.txt";
    const bool hadManifest = IsFile(manifest);
    const std::string saved = hadManifest ? ReadWholeFile(manifest) : "";
    // Only an earlier install into this same stage may tell this one which folders it made,
    // never a real install's manifest.
    const std::string earlier = ReadWholeFile(destdir + "/install_manifest.txt");
    if (!earlier.empty())
        WriteWholeFile(manifest, earlier);
    else if (hadManifest)
        unlink(manifest.c_str());
    const CommandOutput install =
        viaMake ? RunCommand("make -C " + ShellQuoted(KORVEL_SOURCE_DIR) + " install BUILD=" + ShellQuoted(kBuild) +
                             " PREFIX=" + ShellQuoted(prefix) + " DESTDIR=" + ShellQuoted(destdir))
                : RunCommand("DESTDIR=" + ShellQuoted(destdir) + " " + ShellQuoted(KORVEL_CMAKE_COMMAND) +
                             " --install " + ShellQuoted(kBuild) + " --prefix " + ShellQuoted(prefix));
    staged.status = install.status;
    staged.output = install.text;
    staged.manifest = destdir + "/install_manifest.txt";
    WriteWholeFile(staged.manifest, ReadWholeFile(manifest));
    if (hadManifest)
        WriteWholeFile(manifest, saved);
    else
        unlink(manifest.c_str());
    staged.root = destdir + prefix;
    close(lock);
    return staged;
}
