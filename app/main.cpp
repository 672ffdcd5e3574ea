// korvel3d: the Korvel 3D screen saver for Linux desktops.
#include <malloc.h>

#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "app/configure_host.h"
#include "app/gl_info.h"
#include "app/hosts.h"
#include "app/seeded_clocks.h"

namespace {

// The software renderer allocates and frees large blocks for every batch of vertices it
// is handed. With glibc's default thresholds each comes back as fresh pages every frame
// (mapped anew, or the heap grown and trimmed again), and the kernel's page faults and
// zeroing cost about a third of the CPU of a frame. Large blocks kept in the heap are
// reused instead; the heap then stays at its peak, a few tens of megabytes. One heap
// for every thread: the overlay's pictures, decoded on a thread of their own, reuse it
// too, where a heap of that thread's own would keep their pages after they are uploaded.
void KeepLargeBlocksInTheHeap() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    mallopt(M_ARENA_MAX, 1);
}

}  // namespace

int main(int argc, char** argv) {
    KeepLargeBlocksInTheHeap();
    std::string error;
    const std::optional<CommandLine> line = ParseCommandLine(argc, argv, &error);
    if (!line) return UsageError(error);
    // Headless rendering steps its own clocks from the seed.
    if (line->seed && line->mode != HostMode::Render) StartClocksAtSeed(*line->seed);
    switch (line->mode) {
        case HostMode::Help: std::fputs(HelpText().c_str(), stdout); return 0;
        case HostMode::Version: std::printf("korvel3d %s\n", KORVEL3D_VERSION); return 0;
        case HostMode::GLInfo: PrintGLInfo(stdout); return 0;
        case HostMode::Render: return RunRender(*line);
        case HostMode::Configure: return RunConfigure(*line);
        case HostMode::Hack:
        case HostMode::Background:
        case HostMode::Window: return RunOnDisplay(*line, line->mode);
        // The preview pane alone is a small window.
        case HostMode::FullScreen: return RunOnDisplay(*line, line->preview ? HostMode::Window : HostMode::FullScreen);
    }
    return 0;
}
