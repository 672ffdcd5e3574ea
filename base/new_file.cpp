#include "base/new_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// As many tries as names that may be taken before something is wrong with the folder.
constexpr int kMostTries = 100;
// The random characters CreateTemporaryFile adds to a prefix.
constexpr size_t kRandomCharacters = 6;

std::string DefaultTemporaryPrefix(const std::string& path) { return path + ".tmp."; }

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Flushes the folder's entries (a rename in it) to the disk; 0 or an errno.
int SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    // EINVAL: a file system that cannot flush a folder, where there is nothing more to do.
    const int failure = fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    close(fd);
    return failure;
}

// Removes the entries named `prefix` and kRandomCharacters more that `removable` accepts
// (looked at without following a link).
template <typename Removable>
void RemoveTemporariesNamed(const std::string& prefix, Removable removable) {
    DIR* folder = opendir(FolderOf(prefix).c_str());
    if (!folder) return;
    const std::string start = BaseName(prefix);
    const size_t nameLength = start.size() + kRandomCharacters;
    while (const dirent* entry = readdir(folder)) {
        if (std::strlen(entry->d_name) != nameLength || std::strncmp(entry->d_name, start.c_str(), start.size()) != 0)
            continue;
        struct stat info {};
        if (fstatat(dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && removable(info))
            unlinkat(dirfd(folder), entry->d_name, 0);
    }
    closedir(folder);
}

}  // namespace

int CreateNewFile(const std::string& path, mode_t mode) {
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

int CreateTemporaryFile(const std::string& prefix, mode_t mode, std::string* name) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < kMostTries; ++attempt) {
        unsigned char random[kRandomCharacters];
        if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return -1;
        std::string candidate = prefix;
        for (unsigned char byte : random) candidate += kLetters[byte % (sizeof kLetters - 1)];
        const int fd = CreateNewFile(candidate, mode);
        if (fd >= 0) {
            *name = std::move(candidate);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

int WriteAll(int fd, const void* data, size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, at, size);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        if (written == 0) return EIO;  // no progress and no reason: never loop on it
        at += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

int RenameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: a hard link cannot replace either.
    if (link(from.c_str(), to.c_str()) != 0) return errno;
    unlink(from.c_str());
    return 0;
}

std::string FileWrite::why() const { return std::strerror(error); }

FileWrite WriteFileAtomically(const std::string& path, const void* data, size_t size, const FileWriteOptions& options) {
    using Step = FileWrite::Step;
    struct stat existing {};
    const bool exists = lstat(path.c_str(), &existing) == 0;
    if (exists && !options.replace) return {Step::Checking, EEXIST};
    // Only a file replaces a file (or a link): a rename over a device or a pipe would destroy it.
    if (exists && !S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode))
        return {Step::Checking, S_ISDIR(existing.st_mode) ? EISDIR : EEXIST};

    std::string temporary;
    const std::string prefix = options.temporaryPrefix.empty() ? DefaultTemporaryPrefix(path) : options.temporaryPrefix;
    const int fd = CreateTemporaryFile(prefix, options.mode, &temporary);
    if (fd < 0) return {Step::Creating, errno};
    FileWrite result;
    auto fail = [&result](Step step, int error) {
        if (result.error == 0) result = {step, error};
    };
    if (options.keepMode && exists && S_ISREG(existing.st_mode) && fchmod(fd, existing.st_mode & 07777) != 0)
        fail(Step::Creating, errno);
    if (result.error == 0) {
        if (const int failure = WriteAll(fd, data, size)) fail(Step::Writing, failure);
    }
    if (result.error == 0 && fsync(fd) != 0) fail(Step::Writing, errno);
    if (close(fd) != 0) fail(Step::Writing, errno);
    if (result.error == 0) {
        const int failure = options.replace ? (rename(temporary.c_str(), path.c_str()) == 0 ? 0 : errno)
                                            : RenameNoReplace(temporary, path);
        if (failure != 0) fail(Step::Renaming, failure);
    }
    if (result.error != 0) {
        unlink(temporary.c_str());
        return result;
    }
    // The rename itself lasts only once the folder is on the disk.
    if (const int failure = SyncFolder(FolderOf(path))) fail(Step::SyncingFolder, failure);
    return result;
}

void RemoveLeftoverTemporaries(const std::string& path) {
    RemoveTemporariesNamed(DefaultTemporaryPrefix(path), [](const struct stat&) { return true; });
}

void RemoveStaleTemporaries(const std::string& prefix, time_t changedBefore) {
    RemoveTemporariesNamed(prefix, [changedBefore](const struct stat& info) {
        return S_ISREG(info.st_mode) && info.st_mtime < changedBefore;
    });
}

FILE* OpenForAppending(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, "a");
    if (!file) close(fd);
    return file;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
