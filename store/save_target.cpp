#include "store/save_target.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/new_file.h"

std::string FollowLinks(const std::string& path) {
    std::string current = path;
    // As many links as the kernel follows; a loop beyond that saves over the last link seen.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        char target[PATH_MAX];
        const ssize_t length = readlink(current.c_str(), target, sizeof target - 1);
        if (length <= 0) return current;
        const std::string next(target, static_cast<size_t>(length));
        current = next[0] == '/' ? next : FolderOf(current) + "/" + next;
    }
    return current;
}

bool IsReadOnly(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return false;
    // The bits, not access(): the superuser may write anything, yet a file its owner made
    // read-only is one the user chose not to have changed.
    return (info.st_mode & S_IWUSR) == 0;
}
