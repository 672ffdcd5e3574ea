/*
 * Checks that PrintableText escapes control characters (C0, DEL and a UTF-8-encoded C1) and bytes
 * that are not valid UTF-8 one by one, while keeping valid UTF-8 text and existing backslashes
 * unchanged.
 */
#include "base/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PrintableTextTest, ControlCharactersAndStrayBytesAreEscapedTheRestKept) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"DejaVu Sans Mono", "DejaVu Sans Mono"},
        {"\x1b]0;PWNED\a\x1b[31mred", "\\e]0;PWNED\\a\\e[31mred"},
        {"tab\there\r\nnext\b", "tab\\there\\r\\nnext\\b"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"del\x7f", "del\\x7F"},
        {"\xc2\x9b"
         "31m, a C1 CSI",
         "\\u009B31m, a C1 CSI"},
        {"ⲀⲂⲄ αβγ 𝔸 \xc2\xa0 é", "ⲀⲂⲄ αβγ 𝔸 \xc2\xa0 é"},
        {"bad \xff byte, cut \xe2\x82", "bad \\xFF byte, cut \\xE2\\x82"},
        {"C:\\path \\e", "C:\\path \\e"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PrintableText(c.text), c.shown);
        // Feeding each expected output back in must return it unchanged, so a literal backslash is
        // never escaped again, as the "C:\\path \\e" case shows.
        EXPECT_EQ(PrintableText(c.shown), c.shown) << "what is printable stays as it is";
    }
}

}  // namespace
