/*
 * Builds a temporary folder holding a shared folder and a victim file with known bytes, then lets
 * a forked child plant symbolic links in the shared folder, as user and group 65534 or as the
 * test's own user. Afterwards untouched() checks that the victim kept its type and bytes and that
 * the absent path was never made. Forking keeps the test process's own identity unchanged.
 */
#include "tests/support/planted_links.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;
// A key file without the version line: the bytes a store would keep aside and save over.
const char kVictimBytes[] = "[Integers]\nGlyphSize=31\n# the victim's own bytes\n";

}  // namespace

PlantedLinks::PlantedLinks(mode_t sharedMode)
    : shared_(place_ / "shared"), victim_(place_ / "victim"), absent_(place_ / "absent") {
    // With 0711, other users may pass through the folder to reach shared but cannot list it.
    chmod(place_.path().c_str(), 0711);
    mkdir(shared_.c_str(), 0700);
    // mkdir's mode is masked by the umask, so chmod sets the requested bits exactly; 01777, for
    // example, keeps its sticky bit.
    chmod(shared_.c_str(), sharedMode);  // past the umask
    WriteWholeFile(victim_, kVictimBytes);
}

bool PlantedLinks::CanRunAsNobody() { return geteuid() == 0; }

bool PlantedLinks::plant(const std::string& name, bool toAbsent, bool asNobody) const {
    const std::string target = toAbsent ? absent_ : victim_;
    const std::string link = *this / name;
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // Groups must be dropped before the user id, because the child can no longer change them
        // afterwards. Exit code 126 marks a failed drop, apart from a failed symlink, which exits
        // with 1.
        if (asNobody && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(126);
        _exit(symlink(target.c_str(), link.c_str()) == 0 ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    struct stat info {};
    // The link must exist as a link, and be owned by 65534 exactly when asNobody was asked.
    return lstat(link.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && (info.st_uid == kNobody) == asNobody;
}

bool PlantedLinks::untouched(std::string* why) const {
    struct stat info {};
    // The checks run in order, and *why gets the first one that fails.
    if (lstat(victim_.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        *why = "the victim is gone or replaced";
    else if (ReadWholeFile(victim_) != kVictimBytes)
        *why = "the victim was written: " + ReadWholeFile(victim_);
    else if (lstat(absent_.c_str(), &info) == 0)
        *why = "a file was made through a link";
    else
        return true;
    return false;
}
