#pragma once
// Text from the user (an option's value, a key-file line, a file name) as a message may quote
// it: an escape sequence or a bell in a font's name must not reach the terminal that shows
// the message, where it could retitle the window, recolour what follows or hide lines.
#include <string>
#include <string_view>

// `text` with every control character (C0, DEL, C1) written as an escape: \e, \a, \b, \t,
// \n, \r, \xNN, or \uNNNN for C1, and a byte that is not part of UTF-8 as \xNN. Printable
// characters, those beyond ASCII included, are kept as they are, so text already made
// printable comes back unchanged.
std::string PrintableText(std::string_view text);
