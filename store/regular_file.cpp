/*
 * Reads a small regular file whole, up to a byte cap, and reports the result as a FileContents
 * outcome with a reason. The path is checked with lstat and stat before it is opened, since
 * opening a FIFO or a device could wait, and the open descriptor is checked again with fstat.
 * Bytes then arrive in 64 KiB pieces until end of file or one byte past the cap.
 */
#include "store/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Takes contents by value, so fields set before the refusal, such as viaLink, still reach the
// caller.
FileContents Refused(FileContents contents, FileContents::Outcome outcome, std::string why) {
    contents.outcome = outcome;
    contents.why = std::move(why);
    return contents;
}

}  // namespace

FileContents ReadRegularFile(const std::string& path, size_t cap) {
    using Outcome = FileContents::Outcome;
    FileContents contents;
    struct stat link {};
    if (lstat(path.c_str(), &link) != 0)
        return Refused(contents, errno == ENOENT ? Outcome::Missing : Outcome::Failed, std::strerror(errno));
    // Only lstat sees the link itself; stat below follows it to its target.
    contents.viaLink = S_ISLNK(link.st_mode);

    // Looked at before it is opened: opening a FIFO or a device may itself wait.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return Refused(contents, errno == ENOENT ? Outcome::Missing : Outcome::Failed, std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return Refused(contents, Outcome::NotRegular, KindOf(info.st_mode));
    if (static_cast<unsigned long long>(info.st_size) > cap)
        return Refused(contents, Outcome::TooLarge, "larger than " + std::to_string(cap) + " bytes");

    // Non-blocking and checked again once open: the path may have changed in between.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Refused(contents, errno == ENOENT ? Outcome::Missing : Outcome::Failed, std::strerror(errno));
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return Refused(contents, Outcome::NotRegular, KindOf(info.st_mode));
    }
    // Read in pieces, one byte past the cap at most: that byte tells a file that grew past it.
    std::string bytes;
    char piece[65536];
    while (bytes.size() <= cap) {
        // At most cap + 1 - size bytes are asked for: with cap 100 and 100 bytes held, one more
        // byte is asked for, and getting it means the file grew too large.
        const ssize_t got = read(fd, piece, std::min(sizeof piece, cap + 1 - bytes.size()));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int failure = errno;
            close(fd);
            return Refused(contents, Outcome::Failed, std::strerror(failure));
        }
        if (got == 0) break;
        bytes.append(piece, static_cast<size_t>(got));
    }
    close(fd);
    if (bytes.size() > cap)
        return Refused(contents, Outcome::TooLarge, "larger than " + std::to_string(cap) + " bytes");
    contents.outcome = Outcome::Read;
    contents.bytes = std::move(bytes);
    return contents;
}
