#pragma once
// Checking text that users type or store before it reaches GTK, a key file or a glyph atlas.
#include <cstddef>
#include <string_view>

// The offset of the first byte that is not part of well-formed UTF-8 (overlong forms,
// surrogates and NUL included), or std::string_view::npos when the whole text is UTF-8.
size_t FirstNonUtf8Byte(std::string_view text);
