#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/hosts.h"
#include "app/saver_engine.h"
#include "app/saver_views.h"
#include "base/clock.h"
#include "base/data_files.h"
#include "base/log.h"
#include "base/printable_text.h"
#include "base/png_file.h"
#include "front/basic_opengl_view.h"
#include "platform/egl/offscreen_surface.h"
#include "scene/clock.h"

namespace {

constexpr int kDefaultWidth = 1280, kDefaultHeight = 720;

// The simulated clocks of a headless run: frames are exactly 1/F seconds apart.
double gElapsed = 0;
double gWallStart = 0;
constexpr double kMonotonicStart = 1000.0;

double SteppedMonotonic() { return kMonotonicStart + gElapsed; }
double SteppedWall() { return gWallStart + gElapsed; }
std::time_t SteppedCalendar() { return static_cast<std::time_t>(gWallStart + gElapsed); }

// What is at a name that stat() cannot see through yet mkdir() finds taken.
std::string WhatIsAt(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
        return "a symbolic link to nothing is there, which is not followed";
    return "something that is not a folder is there";
}

// The folder, created when missing; "" when it is usable, else why not.
std::string PrepareFolder(const std::string& folder) {
    const std::string quoted = "'" + PrintableText(folder) + "'";
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) {
        if (mkdir(folder.c_str(), 0777) != 0)
            return "cannot create the folder " + quoted + ": " +
                   (errno == EEXIST ? WhatIsAt(folder) : std::strerror(errno));
    } else if (!S_ISDIR(info.st_mode)) {
        return quoted + " is not a folder";
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return "cannot write to the folder " + quoted + ": " + std::strerror(errno);
    return "";
}

std::string FrameName(const std::string& folder, int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", frame);
    return folder + "/" + name;
}

}  // namespace

int RunRender(const CommandLine& line) {
    const int width = line.width > 0 ? line.width : kDefaultWidth;
    const int height = line.height > 0 ? line.height : kDefaultHeight;
    // Frames without the glyph atlas would be blocks, not the saver: no frame is better.
    if (DataFilePath(kResourceArchive).empty()) {
        LogLine(LogLevel::Error, DataFileMissing(kResourceArchive));
        return 1;
    }
    // The option was well formed; a folder that cannot take the frames is a failure to run.
    const std::string problem = PrepareFolder(line.renderFolder);
    if (!problem.empty()) {
        Log(LogLevel::Error, "%s", problem.c_str());
        return 1;
    }

    // Frame times come from the stepped clock, never the real one.
    gElapsed = 0;
    SetSecondsNowSource(SteppedMonotonic);
    if (line.seed) {
        // The view seeds from the wall clock's whole seconds: a wall clock that
        // starts at the seed gives exactly that seed, and the clock overlay
        // shows the same simulated time on every run.
        gWallStart = *line.seed;
        SetWallClockSource(SteppedWall);
        SetClockTimeSource(SteppedCalendar);
    }

    // Its stand-in monitor is the main one: the frames are the main display's picture.
    OffscreenSurface window(width, height);
    if (!window.valid()) {
        Log(LogLevel::Error, "no headless OpenGL context: %s", window.error().c_str());
        return 1;
    }
    std::unique_ptr<Korvel3DSSView> view = MakeSaverView(window, line);
    if (!view || !view->glView) return 1;  // the view has said why

    SaverEngine engine;
    engine.add(view.get(), "render");
    engine.startAnimation();
    const bool terminal = LogGoesToTerminal();
    const double step = 1.0 / line.fps;
    for (int frame = 1; frame <= line.frames; ++frame) {
        gElapsed = frame * step;
        engine.tick(true);
        std::string error;
        if (!WritePNG(FrameName(line.renderFolder, frame), width, height, window.pixels(), &error)) {
            LogLine(LogLevel::Error, PrintableText(error));
            return 1;
        }
        // On a terminal one line counts up in place; in a log, a line every tenth of the way.
        if (terminal)
            LogProgress("frame %d of %d", frame, line.frames);
        else if (frame % std::max(1, line.frames / 10) == 0 || frame == line.frames)
            Log(LogLevel::Info, "frame %d of %d", frame, line.frames);
    }
    const std::string files =
        line.frames == 1 ? "frame-00001.png" : "frame-00001.png to " + FrameName("", line.frames).substr(1);
    Log(LogLevel::Info, "wrote %d %s of %dx%d to %s (%s)", line.frames, line.frames == 1 ? "frame" : "frames", width,
        height, PrintableText(line.renderFolder).c_str(), files.c_str());
    engine.stopAnimation();
    view.reset();
    SetWallClockSource(nullptr);
    SetSecondsNowSource(nullptr);
    SetClockTimeSource(nullptr);
    return 0;
}
