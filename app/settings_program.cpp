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
    bool asked = false;
    for (int i = 1; i < argc; ++i) asked |= arguments[i] == "--configure" || arguments[i] == "-configure";
    if (!asked) arguments.insert(arguments.begin() + (argc > 0 ? 1 : 0), "--configure");
    return arguments;
}
