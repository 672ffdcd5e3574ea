#pragma once
// Making a file that did not exist, never through a symbolic link: what is already at the name
// (a file, or a link someone planted in a shared folder) makes the open fail instead of being
// written through. A file is put in place by renaming the new one over the name.
#include <sys/types.h>

#include <cstdio>

#include <string>

// Opens `path` for writing only when nothing is there (O_CREAT | O_EXCL | O_NOFOLLOW); the
// descriptor, or -1 with errno set.
int CreateNewFile(const std::string& path, mode_t mode);

// A new file named `prefix` and six random characters, made as CreateNewFile makes one; its
// name in *name. The descriptor, or -1 with errno set.
int CreateTemporaryFile(const std::string& prefix, mode_t mode, std::string* name);

// Opens `path` to append to, made when missing, never through a symbolic link; null with
// errno set when it cannot.
FILE* OpenForAppending(const std::string& path);

// The folder part of a path: "." when there is none, "/" for a file at the root.
std::string FolderOf(const std::string& path);
