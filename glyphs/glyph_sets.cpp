#include "glyphs/glyph_sets.h"

#include <glib.h>

#include <algorithm>
#include <cstdio>

#include "base/utf8_text.h"
#include "glyphs/glyph_atlas.h"

namespace {

std::u32string Range(char32_t first, char32_t last) {
    std::u32string s;
    for (char32_t c = first; c <= last; ++c) s.push_back(c);
    return s;
}

// Pictographs and the characters that join or dress them: drawn alone in a cell they are
// a colour font's business or nothing at all.
bool IsEmoji(char32_t c) {
    return (c >= 0x1F000 && c <= 0x1FAFF) || c == 0x200D || c == 0x20E3 || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0xE0020 && c <= 0xE007F);
}

// A character that cannot stand in a cell of its own.
bool Refused(char32_t c) {
    if (IsEmoji(c)) return true;
    switch (g_unichar_type(c)) {
        case G_UNICODE_NON_SPACING_MARK:
        case G_UNICODE_SPACING_MARK:
        case G_UNICODE_ENCLOSING_MARK:
        case G_UNICODE_CONTROL:
        case G_UNICODE_FORMAT:
        case G_UNICODE_UNASSIGNED:
        case G_UNICODE_SURROGATE:
        case G_UNICODE_PRIVATE_USE:
        case G_UNICODE_LINE_SEPARATOR:
        case G_UNICODE_PARAGRAPH_SEPARATOR: return true;
        default: return false;
    }
}

bool IsSpace(char32_t c) { return g_unichar_isspace(c) || g_unichar_type(c) == G_UNICODE_SPACE_SEPARATOR; }

// Walks the text's characters; false when it is not UTF-8.
template <typename Each>
bool ForEachCharacter(const std::string& utf8, Each each) {
    if (FirstNonUtf8Byte(utf8) != std::string_view::npos) return false;
    for (const char* p = utf8.c_str(); *p; p = g_utf8_next_char(p)) each(static_cast<char32_t>(g_utf8_get_char(p)));
    return true;
}

void NoteRefused(UserText& text, char32_t c) {
    if (text.refused.find(c) == std::u32string::npos) text.refused.push_back(c);
}

}  // namespace

std::u32string BuiltInSetCharacters(const std::string& name) {
    if (name == "design") return AtlasGlyphs();
    if (name == "katakana") return Range(0xFF66, 0xFF9D);
    if (name == "latin") return Range(U'A', U'Z') + Range(U'a', U'z');
    if (name == "digits") return Range(U'0', U'9');
    if (name == "binary") return U"01";
    if (name == "hexadecimal") return U"0123456789ABCDEF";
    if (name == "dna") return U"ACGT";
    return U"";
}

UserText SetCharactersFrom(const std::string& utf8) {
    UserText text;
    text.notUtf8 = !ForEachCharacter(utf8, [&](char32_t c) {
        if (IsSpace(c)) return;
        if (Refused(c)) return NoteRefused(text, c);
        if (text.characters.find(c) != std::u32string::npos) return;
        if (text.characters.size() == kMaxSetCharacters) {
            text.cut = true;
            return;
        }
        text.characters.push_back(c);
    });
    if (text.notUtf8) text = UserText{{}, {}, false, true};
    return text;
}

UserText MessageCharactersFrom(const std::string& utf8) {
    UserText text;
    bool spaceBefore = false;
    text.notUtf8 = !ForEachCharacter(utf8, [&](char32_t c) {
        if (IsSpace(c)) {
            spaceBefore = !text.characters.empty();
            return;
        }
        if (Refused(c)) return NoteRefused(text, c);
        const size_t needed = spaceBefore ? 2 : 1;
        if (text.characters.size() + needed > kMaxMessageCharacters) {
            text.cut = true;
            return;
        }
        if (spaceBefore) text.characters.push_back(U' ');
        spaceBefore = false;
        text.characters.push_back(c);
    });
    if (text.notUtf8) text = UserText{{}, {}, false, true};
    return text;
}

std::string Utf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        char buf[8] = {};
        out.append(buf, static_cast<size_t>(g_unichar_to_utf8(c, buf)));
    }
    return out;
}

std::string DescribeCharacter(char32_t c) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    std::string out = buf;
    if (g_unichar_isgraph(c) && !Refused(c)) out += " '" + Utf8(std::u32string(1, c)) + "'";
    return out;
}
