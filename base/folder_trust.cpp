#include "base/folder_trust.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string WhyFolderIsNotWritten(const std::string& folder) {
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) {
        if (errno == ENOTDIR) return "is under a file, not a folder";
        if (errno == ELOOP) return "is reached through too many symbolic links";
        return std::string("cannot be looked at (") + std::strerror(errno) + ")";
    }
    if (!S_ISDIR(info.st_mode)) return "is not a folder";
    if (info.st_uid != geteuid()) return "belongs to another user";
    // The sticky bit does not help: it keeps others from removing our files, not from taking a
    // name (a lock, a temporary, a kept copy) before we make it.
    if (info.st_mode & (S_IWGRP | S_IWOTH)) return "can be written by other users";
    // The bits as well as access(): the superuser may write anything, yet a folder its owner
    // made read-only is one the user chose not to have changed.
    if ((info.st_mode & S_IWUSR) == 0 || access(folder.c_str(), W_OK | X_OK) != 0) return "cannot be written";
    return "";
}
