#pragma once
// Replacing a file so that a reader, or a crash, only ever finds the old text or the new one,
// and respecting the file the user has: a symbolic link is written through, a read-only file
// is left alone, the file's permissions are kept.
#include <string>

// The file that `path` names once its symbolic links are followed; a link to a file that
// does not exist yet names that file. The path itself when it is no link.
std::string FollowLinks(const std::string& path);

// True when the file exists and its owner may not write it (its permission bits say so,
// whoever runs the program).
bool IsReadOnly(const std::string& path);

// Writes the data to a temporary file beside the target, flushes it to the disk and renames
// it over the target, then flushes the folder. A target that exists but is no regular file
// (a device, a pipe, a folder) is never replaced. Gives 0, or the errno of the step that failed.
int SaveAtomically(const std::string& target, const std::string& data);

// Removes the temporaries of saves to `target` that were killed. Only call while holding the
// writers' lock: then no save is under way, and every temporary is a leftover.
void RemoveLeftoverTemporaries(const std::string& target);
