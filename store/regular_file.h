#pragma once
// Reading a small file whole without ever waiting on it: only a regular file is opened
// (a FIFO would block open(), a device such as /dev/zero would never end), and only up to a cap.
#include <cstddef>
#include <string>

struct FileContents {
    enum class Outcome { Read, Missing, NotRegular, TooLarge, Failed };
    Outcome outcome = Outcome::Failed;
    std::string bytes;     // when Read
    std::string why;       // otherwise, for a message: what the path holds or the error
    bool viaLink = false;  // the path is a symbolic link (to whatever it names)
};

// The bytes of the regular file at path (through symbolic links), at most `cap` of them.
FileContents ReadRegularFile(const std::string& path, size_t cap);
