#include "store/keep_aside.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/new_file.h"

namespace {

// Enough for any user; past it something is writing copies in a loop.
constexpr int kMostCopies = 1000;

// Renames without ever replacing `to`; 0 or an errno (EEXIST when `to` is taken).
int RenameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: a hard link cannot replace either.
    if (link(from.c_str(), to.c_str()) != 0) return errno;
    unlink(from.c_str());
    return 0;
}

int CopyNoReplace(const std::string& bytes, const std::string& to) {
    const int fd = CreateNewFile(to, 0600);
    if (fd < 0) return errno;
    size_t done = 0;
    int failure = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) {
            failure = errno;
            break;
        }
        done += static_cast<size_t>(written);
    }
    if (failure == 0 && fsync(fd) != 0) failure = errno;
    close(fd);
    if (failure != 0) unlink(to.c_str());
    return failure;
}

}  // namespace

std::string KeepAside(const std::string& path, const std::string& suffix, const std::string& bytes, std::string* why) {
    struct stat info {};
    const bool link = lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
    for (int number = 0; number < kMostCopies; ++number) {
        const std::string name = path + suffix + (number == 0 ? "" : "." + std::to_string(number));
        const int failure = link ? CopyNoReplace(bytes, name) : RenameNoReplace(path, name);
        if (failure == 0) return name;
        if (failure != EEXIST) {
            *why = std::strerror(failure);
            return "";
        }
    }
    *why = "every name up to " + path + suffix + "." + std::to_string(kMostCopies - 1) + " is taken";
    return "";
}
