#pragma once
// Alerts as modal GTK error dialogs with one OK button, for hosts that run GTK
// on a display the user sees (the settings sheet).
#include "base/alert.h"

// A handler for SetAlertHandler; it falls back to the log line while GTK has no display.
AlertHandler DialogAlertHandler();
