/*
 * Both log the message as one error line; a null message logs an empty line.
 */
#include "diag/error_reporters.h"

#include "base/log.h"

void ERRORBOX(const char* message) { LogLine(LogLevel::Error, message ? message : ""); }

void ERRORCLOSE(const char* message) { LogLine(LogLevel::Error, message ? message : ""); }
