#pragma once
// A disk that is really full: a small tmpfs mounted in a test's own folder, filled up.
// Mounting needs root (the tests run as root here and on CI); without it mounted() is false
// and why() says so.
#include <cstddef>
#include <string>

class FullDisk {
public:
    // `size` as tmpfs takes it ("64k", "2m").
    explicit FullDisk(const std::string& at, const std::string& size = "64k");
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    // Takes every free block but about `leaveFree` bytes (whole pages), in the file "filler".
    void fill(size_t leaveFree = 0) const;

private:
    std::string at_, why_;
    bool mounted_ = false;
};
