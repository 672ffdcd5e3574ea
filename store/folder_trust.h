#pragma once
// Whether the store may write in the folder of its file. In a folder that another user owns,
// or that others may write, a name can be taken before the store comes to it (a link planted at
// the file, its lock, a temporary or a kept copy): there the store only reads.
#include <string>

// Why nothing may be written in the folder, as the end of a sentence naming it ("belongs to
// another user", ...); "" when the store may write there.
std::string WhyFolderIsNotWritten(const std::string& folder);
