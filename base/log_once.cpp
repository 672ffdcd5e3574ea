#include "base/log_once.h"

#include <cstdarg>

#include "base/formatted.h"

bool LogOnce::say(LogLevel level, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string line = FormattedV(format, arguments);
    va_end(arguments);
    return sayLine(level, line);
}

bool LogOnce::sayLine(LogLevel level, const std::string& line) {
    // A line the threshold drops is not yet said: raised later, it appears once.
    if (!LogShows(level)) return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!said_.insert(line).second) return false;
    }
    LogLine(level, line);
    return true;
}

LogOnce& LogOnce::process() {
    static LogOnce once;
    return once;
}
