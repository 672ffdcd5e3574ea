// korvel3d: the Korvel 3D screen saver for Linux desktops.
#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "app/gl_info.h"
#include "app/heap_policy.h"
#include "app/hosts.h"
#include "app/seeded_clocks.h"
#include "app/settings_program.h"
#include "base/log.h"

int main(int argc, char** argv) {
    KeepLargeBlocksInTheHeap();
    std::string error;
    const std::optional<CommandLine> line = ParseCommandLine(argc, argv, &error);
    if (!line) return UsageError(error);
    if (line->verbose) SetLogThreshold(LogLevel::Debug);
    for (const std::string& notice : line->notices) LogLine(LogLevel::Warning, notice);
    // Headless rendering steps its own clocks from the seed.
    if (line->seed && line->mode != HostMode::Render) StartClocksAtSeed(*line->seed);
    switch (line->mode) {
        case HostMode::Help: std::fputs(HelpText().c_str(), stdout); return 0;
        case HostMode::Version: std::printf("korvel3d %s\n", KORVEL3D_VERSION); return 0;
        case HostMode::GLInfo: PrintGLInfo(stdout); return 0;
        case HostMode::Render: return RunRender(*line);
        // The sheet is a program of its own, so that the saver never loads GTK.
        case HostMode::Configure: return RunSettingsProgram(argv);
        case HostMode::Hack:
        case HostMode::Background:
        case HostMode::Window: return RunOnDisplay(*line, line->mode);
        // The preview pane alone is a small window.
        case HostMode::FullScreen: return RunOnDisplay(*line, line->preview ? HostMode::Window : HostMode::FullScreen);
    }
    return 0;
}
