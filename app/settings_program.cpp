#include "app/settings_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/data_files.h"

int RunSettingsProgram(char** argv) {
    const std::string program = ProgramBesideThis(kSettingsProgram);
    if (!program.empty()) {
        argv[0] = const_cast<char*>(program.c_str());
        execv(program.c_str(), argv);
    }
    const int why = program.empty() ? ENOENT : errno;
    std::fprintf(stderr, "korvel3d: cannot start the settings program %s: %s\n",
                 program.empty() ? kSettingsProgram : program.c_str(), std::strerror(why));
    return 1;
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
