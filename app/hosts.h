#pragma once
// The ways the program hosts the saver. Each returns the program's exit status.
// app/ (the korvel3d program) may use everything: it opens a back end through
// app/backends.h and drives the saver view of front/.
#include <string>

#include "app/command_line.h"
#include "platform/window_system.h"

// On a display server: full screen on every monitor until any input
// (HostMode::FullScreen), one window until Escape, q or close (HostMode::Window,
// also the small preview pane), or XScreenSaver's window until SIGTERM or the
// window goes (HostMode::Hack).
int RunOnDisplay(const CommandLine& line, HostMode mode);
// The same on a window system already open (RunOnDisplay opens the line's back end;
// tests give a scripted one).
int RunOnWindowSystem(WindowSystem& system, const CommandLine& line, HostMode mode);
// Headless frames into PNG files.
int RunRender(const CommandLine& line);

// A one-line complaint about how the program was called, and its exit status (2).
int UsageError(const std::string& message);
