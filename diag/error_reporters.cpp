#include "diag/error_reporters.h"

#include "platform/log.h"

void ERRORBOX(const char* message) { Log("%s", message ? message : ""); }

void ERRORCLOSE(const char* message) { Log("%s", message ? message : ""); }
