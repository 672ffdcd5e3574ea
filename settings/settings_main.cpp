// korvel3d-settings: the settings sheet of the Korvel 3D screen saver, with a live
// preview inside it; what `korvel3d --configure` runs.
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "settings/configure_host.h"
#include "app/heap_policy.h"
#include "app/hosts.h"
#include "app/seeded_clocks.h"
#include "app/settings_program.h"
#include "base/log.h"

int main(int argc, char** argv) {
    KeepLargeBlocksInTheHeap();
    const std::vector<std::string> arguments = SettingsArguments(argc, argv);
    std::vector<char*> pointers;
    // The pointers borrow the strings in arguments, which lives until main returns, so they stay
    // valid for the parse and for RunConfigure; the cast only fits the parser's char** signature.
    for (const std::string& argument : arguments) pointers.push_back(const_cast<char*>(argument.c_str()));
    std::string error;
    const std::optional<CommandLine> line = ParseCommandLine(int(pointers.size()), pointers.data(), &error);
    // The parse's message goes to UsageError, and its result is the exit status.
    if (!line) return UsageError(error);
    if (line->verbose) SetLogThreshold(LogLevel::Debug);
    if (line->mode == HostMode::Help) {
        std::printf(
            "Usage: korvel3d-settings [OPTION...]\n"
            "Opens the settings sheet of the Korvel 3D screen saver, with a live preview inside\n"
            "it: the same as korvel3d --configure, which takes the same options (korvel3d --help).\n");
        return 0;
    }
    if (line->mode == HostMode::Version) {
        std::printf("korvel3d-settings %s\n", KORVEL3D_VERSION);
        return 0;
    }
    // Help and version are handled above; any other mode except Configure is refused here.
    if (line->mode != HostMode::Configure) return UsageError("korvel3d-settings only opens the settings sheet");
    // The clocks are seeded before RunConfigure builds the view, so the preview starts from the
    // given seed.
    if (line->seed) StartClocksAtSeed(*line->seed);
    return RunConfigure(*line);
}
