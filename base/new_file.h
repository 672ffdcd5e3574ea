#pragma once
// Making a file that did not exist, never through a symbolic link: what is already at the name
// (a file, or a link someone planted in a shared folder) makes the open fail instead of being
// written through. A file is put in place by renaming the new one over the name, and
// WriteFileAtomically is the one way the program does that.
#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <ctime>

#include <string>

// Opens `path` for writing only when nothing is there (O_CREAT | O_EXCL | O_NOFOLLOW); the
// descriptor, or -1 with errno set.
int CreateNewFile(const std::string& path, mode_t mode);

// A new file named `prefix` and six random characters, made as CreateNewFile makes one; its
// name in *name. The descriptor, or -1 with errno set.
int CreateTemporaryFile(const std::string& prefix, mode_t mode, std::string* name);

// Writes all `size` bytes to `fd`, again after an interrupted or a short write. 0, or the
// errno of the write that failed (ENOSPC on a full disk).
int WriteAll(int fd, const void* data, size_t size);

// Renames without ever replacing what is at `to`. 0, or an errno: EEXIST when `to` is taken.
int RenameNoReplace(const std::string& from, const std::string& to);

// How WriteFileAtomically makes the new file, and what it may put it over.
struct FileWriteOptions {
    mode_t mode = 0600;           // the new file's permissions, less the umask
    bool keepMode = false;        // instead, those of the regular file already at the name, if any
    bool replace = true;          // false: whatever is at the name stays, and the write fails (EEXIST)
    std::string temporaryPrefix;  // the temporary's name but its six random characters, in the
                                  // target's folder; "" for the target's name and ".tmp."
};

// What came of WriteFileAtomically: error is 0 when the file is in place, else the errno of
// the step that failed.
struct FileWrite {
    enum class Step { Done, Checking, Creating, Writing, Renaming, SyncingFolder };
    Step step = Step::Done;
    int error = 0;
    explicit operator bool() const { return error == 0; }
    std::string why() const;  // the errno's text
};

// Puts `size` bytes at `path` whole or not at all. A temporary file is made beside it (by
// CreateTemporaryFile: exclusively, never through a link), every byte written, the file
// flushed to the disk and renamed over `path`, then the folder flushed so that the rename
// lasts too. A regular file or a symbolic link at `path` is replaced, never written through;
// a folder (EISDIR), a device, a pipe or a socket (EEXIST) is never replaced. On any failure
// the temporary is removed and what was at `path` is as it was, except when the folder alone
// could not be flushed: the new file is then in place, whole, but maybe not yet on the disk.
FileWrite WriteFileAtomically(const std::string& path, const void* data, size_t size,
                              const FileWriteOptions& options = {});

// Removes the temporaries that writes to `path` with the default temporaryPrefix left when
// they were killed. Only call when no such write can be under way (while holding a lock that
// every writer of `path` takes): then every temporary is a leftover.
void RemoveLeftoverTemporaries(const std::string& path);

// Removes the temporaries named `prefix` and six characters (as CreateTemporaryFile names
// them) last changed before `changedBefore`. For a folder that writers share without a lock:
// a write takes moments, so a temporary that old was left by a writer that was killed.
void RemoveStaleTemporaries(const std::string& prefix, time_t changedBefore);

// Opens `path` to append to, made when missing, never through a symbolic link; null with
// errno set when it cannot.
FILE* OpenForAppending(const std::string& path);

// The folder part of a path: "." when there is none, "/" for a file at the root.
std::string FolderOf(const std::string& path);
