#include "base/log.h"

#include <strings.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <mutex>

#include "base/formatted.h"
#include "base/new_file.h"
#include "base/printable_text.h"

namespace {

constexpr int kUndecided = -1;
std::atomic<int> gThreshold{kUndecided};

// Guards the program's name, the pending progress line and the writes themselves.
std::mutex& WriteMutex() {
    static std::mutex mutex;
    return mutex;
}
std::string& ProgramName() {
    static std::string name = "korvel3d";
    return name;
}
bool gProgressOpen = false;  // a progress line without its newline is on the terminal

// A progress line is rewritten in place; any other line first ends an open one.
void Write(const std::string& text, bool progress) {
    std::lock_guard<std::mutex> lock(WriteMutex());
    // Every line is one line of plain text, whatever user text it quotes (a file name, an
    // option's value): a control character from it is shown escaped, never sent to the terminal.
    const std::string line = ProgramName() + ": " + PrintableText(text);
    // write(2) itself, not stdio: one call per line however stderr is buffered. A line that
    // cannot be written has nowhere else to go.
    const std::string bytes = progress ? "\r" + line : (gProgressOpen ? "\n" : "") + line + "\n";
    WriteAll(STDERR_FILENO, bytes.data(), bytes.size());
    gProgressOpen = progress;
}

int Threshold() {
    int threshold = gThreshold.load();
    if (threshold == kUndecided) {
        static std::once_flag once;
        std::call_once(once, [] {
            if (gThreshold.load() == kUndecided) SetLogThresholdFromEnvironment();
        });
        threshold = gThreshold.load();
    }
    return threshold;
}

}  // namespace

bool ParseLogLevel(const std::string& name, LogLevel* level) {
    static const char* const kNames[] = {"error", "warning", "info", "debug"};
    for (int i = 0; i < 4; ++i) {
        if (strcasecmp(name.c_str(), kNames[i]) == 0) {
            *level = static_cast<LogLevel>(i);
            return true;
        }
    }
    return false;
}

void SetLogThreshold(LogLevel level) { gThreshold = static_cast<int>(level); }

void SetLogThresholdFromEnvironment() {
    const char* value = std::getenv("KORVEL3D_LOG");
    LogLevel level = LogLevel::Info;
    const bool known = !value || !*value || ParseLogLevel(value, &level);
    SetLogThreshold(level);
    if (!known) Log(LogLevel::Warning, "KORVEL3D_LOG=%s is not error, warning, info or debug; logging at info", value);
}

bool LogShows(LogLevel level) { return static_cast<int>(level) <= Threshold(); }

void LogLine(LogLevel level, const std::string& line) {
    if (LogShows(level)) Write(line, false);
}

void Log(LogLevel level, const char* format, ...) {
    if (!LogShows(level)) return;
    va_list arguments;
    va_start(arguments, format);
    const std::string line = FormattedV(format, arguments);
    va_end(arguments);
    Write(line, false);
}

void SetLogProgramName(const std::string& name) {
    std::lock_guard<std::mutex> lock(WriteMutex());
    ProgramName() = name;
}

bool LogGoesToTerminal() { return isatty(STDERR_FILENO) != 0; }

void LogProgress(const char* format, ...) {
    if (!LogShows(LogLevel::Info)) return;
    va_list arguments;
    va_start(arguments, format);
    const std::string line = FormattedV(format, arguments);
    va_end(arguments);
    Write(line, true);
}
