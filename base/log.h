#pragma once
// The program's one way to report: a line on stderr, "NAME: text", at a level. Lines less
// urgent than the threshold are dropped. Each line is a single write, so the lines of
// several views or threads never interleave.
#include <string>

enum class LogLevel { Error, Warning, Info, Debug };

void Log(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The line as it is, never read as a format.
void LogLine(LogLevel level, const std::string& line);

// Whether a line of this level would be written.
bool LogShows(LogLevel level);
// The threshold: until set, KORVEL3D_LOG (error, warning, info or debug) names it, else info.
void SetLogThreshold(LogLevel level);
// Reads KORVEL3D_LOG again; a value it does not know leaves info and says so.
void SetLogThresholdFromEnvironment();
// The level of one of those names (any case), or false.
bool ParseLogLevel(const std::string& name, LogLevel* level);

// The name before every line: "korvel3d" unless a tool names itself.
void SetLogProgramName(const std::string& name);

// Progress counting up in place on a terminal: the line is rewritten ("\rNAME: text", at info)
// and the next logged line starts on a fresh one. Not for logs, which keep every byte.
bool LogGoesToTerminal();
void LogProgress(const char* format, ...) __attribute__((format(printf, 1, 2)));
