/*
 * Finds an installed data file by trying, in order, the folder given to SetDataSearchFolder, the
 * running program's folder, and ../share/korvel3d beside it. It returns the first readable
 * candidate, or "" when none is readable. The program's folder is the /proc/self/exe link with its
 * last path element cut.
 */
#include "platform/data_files.h"

#include <limits.h>
#include <unistd.h>

#include <string>

namespace {

std::string searchFolder;

bool Readable(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

std::string ProgramFolder() {
    char path[PATH_MAX];
    // readlink writes no terminating NUL, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "";
    std::string program(path, static_cast<size_t>(length));
    return program.substr(0, program.rfind('/'));
}

}  // namespace

std::string DataFilePath(const std::string& file) {
    const std::string folder = ProgramFolder();
    const std::string candidates[] = {
        searchFolder.empty() ? std::string() : searchFolder + "/" + file,
        folder + "/" + file,
        folder + "/../share/korvel3d/" + file,
    };
    for (const std::string& path : candidates)
        if (!path.empty() && path[0] == '/' && Readable(path)) return path;
    return "";
}

void SetDataSearchFolder(const std::string& folder) { searchFolder = folder; }
