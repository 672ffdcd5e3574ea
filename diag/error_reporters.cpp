#include "diag/error_reporters.h"

#include "base/log.h"

void ERRORBOX(const char* message) { Log("%s", message ? message : ""); }

void ERRORCLOSE(const char* message) { Log("%s", message ? message : ""); }
