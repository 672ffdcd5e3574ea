#pragma once
// korvel3d --configure: the settings sheet, one window with a live preview inside it.
#include "app/command_line.h"

// Shows the sheet with the saver drawing into its preview pane. Save writes the settings and
// ends the program; so do Cancel, Escape and closing the window, without writing. Returns the
// program's exit status: 0, 1 when the sheet or its preview cannot be made, 2 without a display.
int RunConfigure(const CommandLine& line);
