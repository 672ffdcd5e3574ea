/*
 * GLib's validator stops at the first bad byte, and its end pointer gives that offset.
 */
#include "base/utf8_text.h"

#include <glib.h>

size_t FirstNonUtf8Byte(std::string_view text) {
    const gchar* end = nullptr;
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), &end)) return std::string_view::npos;
    return static_cast<size_t>(end - text.data());
}
