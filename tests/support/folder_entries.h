#pragma once
// What a folder holds, to compare with what a test expects it to hold.
#include <string>
#include <vector>

// The names in the folder (not "." or ".."), sorted.
std::vector<std::string> FolderEntries(const std::string& folder);
