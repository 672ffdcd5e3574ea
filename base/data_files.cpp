#include "base/data_files.h"

#include <limits.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/log_once.h"

namespace {

std::string searchFolder;

bool Readable(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

std::string ProgramFolder() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "";
    std::string program(path, static_cast<size_t>(length));
    return program.substr(0, program.rfind('/'));
}

// Helpers that users do not run themselves are installed apart from bin/.
const std::string kHelperFolder = "/libexec/korvel3d";

// The installation's prefix as a path from the program's folder: the folder above bin/, or
// two above for a helper in libexec/korvel3d/. In the build tree it names the folder above
// app/, where nothing is found.
std::string PrefixOf(const std::string& folder) {
    const size_t at = folder.size() >= kHelperFolder.size() ? folder.size() - kHelperFolder.size() : 0;
    if (folder.compare(at, std::string::npos, kHelperFolder) == 0) return folder.substr(0, at);
    return folder + "/..";
}

}  // namespace

std::vector<std::string> DataFileCandidates(const std::string& file) {
    const std::string folder = ProgramFolder();
    std::vector<std::string> candidates;
    if (!searchFolder.empty()) candidates.push_back(searchFolder + "/" + file);
    if (!folder.empty()) {
        candidates.push_back(folder + "/" + file);
        candidates.push_back(PrefixOf(folder) + "/share/korvel3d/" + file);
    }
    return candidates;
}

std::string DataFilePath(const std::string& file) {
    for (const std::string& path : DataFileCandidates(file)) {
        if (!path.empty() && path[0] == '/' && Readable(path)) {
            LogOnce::process().say(LogLevel::Debug, "using the data file %s", path.c_str());
            return path;
        }
    }
    return "";
}

std::string DataFileMissing(const std::string& file) {
    std::string text = "the data file " + file + " is missing; looked for";
    const std::vector<std::string> candidates = DataFileCandidates(file);
    for (size_t i = 0; i < candidates.size(); ++i)
        text += (i == 0 ? " " : i + 1 == candidates.size() ? " and " : ", ") + candidates[i];
    return text;
}

std::vector<std::string> HelperProgramCandidates(const std::string& name) {
    const std::string folder = ProgramFolder();
    if (folder.empty()) return {};
    return {folder + "/" + name, PrefixOf(folder) + kHelperFolder + "/" + name};
}

void SetDataSearchFolder(const std::string& folder) { searchFolder = folder; }
