#include "app/settings_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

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
    const std::string program = ProgramBesideThis(kSettingsProgram);
    if (!program.empty()) {
        argv[0] = const_cast<char*>(program.c_str());
        execv(program.c_str(), argv);
    }
    const int why = program.empty() ? ENOENT : errno;
    Log(LogLevel::Error, "cannot start the settings program %s: %s",
        program.empty() ? kSettingsProgram : program.c_str(), std::strerror(why));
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
