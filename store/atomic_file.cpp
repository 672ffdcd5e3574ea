#include "store/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/new_file.h"

namespace {

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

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

int SaveAtomically(const std::string& target, const std::string& data) {
    // Only ever a file replaces a file: a rename over a device or a pipe would destroy it.
    struct stat existing {};
    if (stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        return S_ISDIR(existing.st_mode) ? EISDIR : EEXIST;
    // Never through a link planted at the temporary's name.
    std::string name;
    const int fd = CreateTemporaryFile(target + ".tmp.", 0600, &name);
    if (fd < 0) return errno;
    int failure = 0;
    struct stat old {};
    if (stat(target.c_str(), &old) == 0 && fchmod(fd, old.st_mode & 07777) != 0) failure = errno;
    if (failure == 0 && !(WriteAll(fd, data.data(), data.size()) && fsync(fd) == 0)) failure = errno;
    if (close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0 && rename(name.c_str(), target.c_str()) != 0) failure = errno;
    if (failure != 0) {
        unlink(name.c_str());
        return failure;
    }
    // The rename itself is durable only once the folder is.
    const int folder = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return errno;
    failure = fsync(folder) == 0 ? 0 : errno;
    close(folder);
    return failure;
}

void RemoveLeftoverTemporaries(const std::string& target) {
    DIR* folder = opendir(FolderOf(target).c_str());
    if (!folder) return;
    const std::string prefix = BaseName(target) + ".tmp.";
    const size_t nameLength = prefix.size() + 6;  // CreateTemporaryFile's six characters
    while (const dirent* entry = readdir(folder)) {
        if (std::strlen(entry->d_name) == nameLength && std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
            unlinkat(dirfd(folder), entry->d_name, 0);
    }
    closedir(folder);
}
