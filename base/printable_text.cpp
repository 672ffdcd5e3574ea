/*
 * Makes text safe to show on a terminal by escaping control characters and stray bytes.
 * PrintableText cuts the text at the first byte FirstNonUtf8Byte rejects, walks the well-formed
 * run one UTF-8 sequence at a time and escapes C0, DEL and C1 controls in it. It then writes the
 * rejected byte as \xNN and starts again after it.
 */
#include "base/printable_text.h"

#include <cstdio>

#include "base/utf8_text.h"

namespace {

std::string Escaped(const char* form, unsigned value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, form, value);
    return buf;
}

std::string EscapedByte(unsigned char byte) {
    switch (byte) {
        case 0x1b: return "\\e";
        case '\a': return "\\a";
        case '\b': return "\\b";
        case '\t': return "\\t";
        case '\n': return "\\n";
        case '\r': return "\\r";
        default: return Escaped("\\x%02X", byte);
    }
}

// Bytes in a UTF-8 sequence that begins with `lead` (well-formed text only).
size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

}  // namespace

std::string PrintableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const size_t bad = FirstNonUtf8Byte(text);
        const std::string_view good = text.substr(0, bad == std::string_view::npos ? text.size() : bad);
        for (size_t at = 0; at < good.size();) {
            const auto lead = static_cast<unsigned char>(good[at]);
            const size_t length = SequenceLength(lead);
            if (lead < 0x20 || lead == 0x7f) {
                out += EscapedByte(lead);
            } else if (lead == 0xC2 && static_cast<unsigned char>(good[at + 1]) < 0xA0) {
                // U+0080 to U+009F: the C1 controls, CSI among them.
                out += Escaped("\\u%04X", static_cast<unsigned char>(good[at + 1]));
            } else {
                out.append(good.substr(at, length));
            }
            at += length;
        }
        if (bad == std::string_view::npos) break;
        // For "a\xFFb", bad is 1: "a" is copied, the byte becomes \xFF, and the loop resumes at
        // "b".
        out += Escaped("\\x%02X", static_cast<unsigned char>(text[bad]));
        text.remove_prefix(bad + 1);
    }
    return out;
}
