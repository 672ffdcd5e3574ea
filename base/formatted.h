#pragma once
// printf formatting into a std::string of whatever length the text needs.
#include <cstdarg>
#include <string>

std::string FormattedV(const char* format, va_list arguments);
