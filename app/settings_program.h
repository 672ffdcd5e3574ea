#pragma once
// `korvel3d --configure` runs the settings program, korvel3d-settings, found beside it
// in the build tree or in libexec/korvel3d of its installation: the sheet needs GTK,
// and the saver itself then never loads it.
#include <string>
#include <vector>

// The settings program's file name.
inline constexpr const char* kSettingsProgram = "korvel3d-settings";

// Replaces this process by the settings program with the same arguments. Returns
// only when it cannot be started: 1, after one line saying why.
int RunSettingsProgram(char** argv);

// The settings program's own arguments: argv with --configure put in when it has
// none (it runs the sheet whether or not it is asked to).
std::vector<std::string> SettingsArguments(int argc, char** argv);
