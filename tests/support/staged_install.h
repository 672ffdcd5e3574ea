#pragma once
// The finished build installed into a DESTDIR, as a packager stages it. The build's own
// install manifest and record of made folders, which a real install's `make uninstall` reads,
// are kept as they were; the staged install's copies go into the stage (install_manifest.txt,
// install_folders_made.txt), and the stage's next install starts from them. Installs from
// several tests take turns under a lock in the build tree.
#include <string>

struct StagedInstall {
    int status = -1;       // cmake --install's exit status; -1 when it did not run
    std::string output;    // its standard output and error
    std::string manifest;  // the stage's copy of the install manifest
    std::string root;      // DESTDIR + prefix: where bin/, share/ ... went
};

// Installs under destdir with this prefix, by cmake --install, or with viaMake by the
// Makefile's `make install PREFIX=... DESTDIR=...` as a user or packager runs it.
StagedInstall InstallInto(const std::string& destdir, const std::string& prefix, bool viaMake = false);

// A shell command's exit status (-1 when it did not exit) and its output and errors together.
struct CommandOutput {
    int status = -1;
    std::string text;
};
CommandOutput RunCommand(const std::string& command);
std::string ShellQuoted(const std::string& text);

// The README's programs line for XScreenSaver, as a user copies it into ~/.xscreensaver
// ("GL: \"Korvel 3D\" korvel3d -root \\n\\"), or "" when the README gives none.
std::string ReadmeProgramsLine();
