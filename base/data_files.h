#pragma once
// The program's data files (the resource archive, the sheet's interface file) and its
// helper program: beside the program in the build tree, or in the share and libexec
// folders of its installation.
#include <string>
#include <vector>

// The full path of the data file, or "" when it is not found. Looked up
// in the folder of the running program (the build tree), then in the share
// folder of its installation (<prefix>/share/korvel3d, where the prefix is the
// folder above bin/ or above libexec/korvel3d/, from /proc/self/exe).
// No install prefix is compiled in, so an installed tree can be moved and a
// program run from the build never picks up an installed copy.
std::string DataFilePath(const std::string& file);
// Every path DataFilePath tries, in its order.
std::vector<std::string> DataFileCandidates(const std::string& file);
// One line saying that the file is missing and every path that was tried.
std::string DataFileMissing(const std::string& file);

// Where a helper program of ours may be, in order: beside this one (the build
// tree's app/), then the installation's <prefix>/libexec/korvel3d. Empty when
// this program's folder is unknown.
std::vector<std::string> HelperProgramCandidates(const std::string& name);

// Looks in this folder first (tests point it at the build tree's resources);
// "" removes it.
void SetDataSearchFolder(const std::string& folder);
