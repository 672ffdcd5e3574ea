#include "store/keep_aside.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "base/new_file.h"

namespace {

// Enough for any user; past it something is writing copies in a loop.
constexpr int kMostCopies = 1000;

// A new file, whole or not at all, never over one that is there; 0 or an errno (EEXIST when
// `to` is taken).
int CopyNoReplace(const std::string& bytes, const std::string& to) {
    FileWriteOptions newOnly;
    newOnly.replace = false;
    return WriteFileAtomically(to, bytes.data(), bytes.size(), newOnly).error;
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
