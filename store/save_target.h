#pragma once
// The file a save replaces, respecting the file the user has: a symbolic link is written
// through (the save replaces what it names, and the link stays), a read-only file is left
// alone. The save itself is base/'s WriteFileAtomically, keeping the file's permissions.
#include <string>

// The file that `path` names once its symbolic links are followed; a link to a file that
// does not exist yet names that file. The path itself when it is no link.
std::string FollowLinks(const std::string& path);

// True when the file exists and its owner may not write it (its permission bits say so,
// whoever runs the program).
bool IsReadOnly(const std::string& path);
