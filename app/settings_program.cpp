#include "app/settings_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "base/data_files.h"
#include "base/log.h"
#include "base/user_dirs.h"
#include "front/preferences.h"

int RunSettingsProgram(char** argv) {
#ifndef KORVEL_WITH_SETTINGS
    // A build without GTK has no sheet: say where the settings live instead.
    (void)argv;
    Log(LogLevel::Error,
        "this build has no settings program; edit the key file %s/%s (korvel3d --help lists every "
        "preference and the option that sets it for one run)",
        UserConfigDir().c_str(), kPreferencesModule);
    return 1;
#else
    // The first one there is run; one that is there but cannot start is not passed over.
    const std::vector<std::string> candidates = HelperProgramCandidates(kSettingsProgram);
    for (const std::string& program : candidates) {
        if (access(program.c_str(), F_OK) != 0) continue;
        argv[0] = const_cast<char*>(program.c_str());
        execv(program.c_str(), argv);
        Log(LogLevel::Error, "cannot start the settings program %s: %s", program.c_str(), std::strerror(errno));
        return 1;
    }
    std::string places;
    for (size_t i = 0; i < candidates.size(); ++i) places += (i == 0 ? " at " : " or ") + candidates[i];
    Log(LogLevel::Error, "cannot start the settings program: there is no %s%s", kSettingsProgram, places.c_str());
    return 1;
#endif
}

std::vector<std::string> SettingsArguments(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    if (arguments.empty()) arguments.push_back(kSettingsProgram);  // started with no name at all
    bool asked = false;
    for (size_t i = 1; i < arguments.size(); ++i)
        asked |= arguments[i] == "--configure" || arguments[i] == "-configure";
    if (!asked) arguments.insert(arguments.begin() + 1, "--configure");
    return arguments;
}
