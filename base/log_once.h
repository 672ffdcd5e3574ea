#pragma once
// Lines that must not repeat: each distinct line is logged the first time only. An instance
// keeps its own memory (a preference store says each problem once per store); process()
// is the one for notes said once per process, however many views or monitors meet them.
#include <mutex>
#include <set>
#include <string>

#include "base/log.h"

class LogOnce {
public:
    // Logs the line unless this instance has said it before; true when it was said now.
    bool say(LogLevel level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    bool sayLine(LogLevel level, const std::string& line);

    static LogOnce& process();

private:
    std::mutex mutex_;
    std::set<std::string> said_;
};
