/*
 * Printf formatting in two passes: measure the length, then write into a string sized to fit.
 */
#include "base/formatted.h"

#include <cstdio>

std::string FormattedV(const char* format, va_list arguments) {
    va_list measuring;
    // The measuring pass consumes a copy, leaving arguments unread for the second pass.
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (length <= 0) return "";
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, arguments);
    text.resize(static_cast<size_t>(length));
    return text;
}
