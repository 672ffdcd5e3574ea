/*
 * Mounts a size-limited tmpfs on a folder and fills it with a file of zero blocks until a write
 * fails, optionally shrinking the file afterwards.
 */
#include "tests/support/full_disk.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

FullDisk::FullDisk(const std::string& at, const std::string& size) : at_(at) {
    mkdir(at.c_str(), 0700);
    // Without mount rights this fails; why_ keeps strerror's text for the test's message.
    mounted_ = mount("tmpfs", at.c_str(), "tmpfs", 0, ("size=" + size + ",mode=0700").c_str()) == 0;
    if (!mounted_) why_ = std::strerror(errno);
}

FullDisk::~FullDisk() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
}

void FullDisk::fill(size_t leaveFree) const {
    const std::string filler = at_ + "/filler";
    FILE* file = std::fopen(filler.c_str(), "wb");
    if (!file) return;
    const std::string block(4096, '\0');
    off_t written = 0;
    // The fflush after each block makes a full disk show up here. written counts only blocks that
    // both wrote and flushed.
    while (std::fwrite(block.data(), 1, block.size(), file) == block.size() && std::fflush(file) == 0)
        written += static_cast<off_t>(block.size());
    std::fclose(file);
    // A tmpfs gives back the pages a file no longer holds.
    if (leaveFree > 0) truncate(filler.c_str(), written > static_cast<off_t>(leaveFree) ? written - leaveFree : 0);
}
