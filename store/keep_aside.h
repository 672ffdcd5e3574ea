#pragma once
// Keeping a file the program cannot use beside it, under a name of its own, so that nothing a
// user wrote is lost when the program starts afresh. An earlier copy is never replaced.
#include <string>

// The first free name of path + suffix, path + suffix + ".1", ".2", ... When path is a
// regular file it is renamed there. When it is a symbolic link, the link stays (the user
// keeps it on purpose) and `bytes`, what it names, are copied there instead. Gives the new
// name, or "" and *why.
std::string KeepAside(const std::string& path, const std::string& suffix, const std::string& bytes, std::string* why);
