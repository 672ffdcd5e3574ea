#pragma once
// Whether a program may keep files in a folder (the preferences' folder, the glyph atlas
// cache). In a folder that another user owns, or that others may write, a name can be taken
// before the program comes to it (a link planted at a file, its lock, a temporary or a kept
// copy), and what is there may have been put there by someone else: such a folder is one to
// read nothing from that must be trusted, and to write nothing into.
#include <string>

// Why nothing may be written in the folder, as the end of a sentence naming it ("belongs to
// another user", ...); "" when the program may write there.
std::string WhyFolderIsNotWritten(const std::string& folder);
