/*
 * Turns built-in set names and user-typed UTF-8 into lists of code points. ForEachCharacter checks
 * the whole text first, then walks it and gives each character a Fate, looking one character ahead
 * for presentation selectors. SetCharactersFrom keeps each character once and drops spaces.
 * MessageCharactersFrom keeps order and repeats and turns each run of white space into one space.
 * Both note emoji and refused characters through LeftOut and, for text that is not UTF-8, return
 * nothing but the notUtf8 flag. Utf8 and DescribeCharacter turn code points back into text for
 * messages.
 */
#include "glyphs/glyph_sets.h"

#include <glib.h>

#include <algorithm>
#include <cstdio>

#include "base/utf8_text.h"
#include "glyphs/emoji_presentation.h"
#include "glyphs/glyph_atlas.h"

namespace {

std::u32string Range(char32_t first, char32_t last) {
    std::u32string s;
    // Both ends are included: Range(0xFF66, 0xFF9D) gives 56 characters.
    for (char32_t c = first; c <= last; ++c) s.push_back(c);
    return s;
}

// A character that cannot stand in a cell of its own.
bool Refused(char32_t c) {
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

constexpr char32_t kTextPresentation = 0xFE0E, kEmojiPresentation = 0xFE0F;

// What becomes of a character, given the one after it (0 at the end): shown as emoji it is a
// colour picture, which a cell of coverage cannot hold; with U+FE0E after it, it is text.
enum class Fate { Taken, Space, Emoji, Refused, Dropped };
Fate FateOf(char32_t c, char32_t next) {
    // U+FE0E goes silently; LeftOut lists it nowhere.
    if (c == kTextPresentation) return Fate::Dropped;  // it asks for what a cell draws anyway
    if (IsEmojiSequencePart(c) || next == kEmojiPresentation) return Fate::Emoji;
    // An emoji-default character followed by U+FE0E is kept as text; the U+FE0E itself is then
    // dropped on its own turn.
    if (HasEmojiPresentation(c)) return next == kTextPresentation ? Fate::Taken : Fate::Emoji;
    if (Refused(c)) return Fate::Refused;
    return Fate::Taken;
}

bool IsSpace(char32_t c) { return g_unichar_isspace(c) || g_unichar_type(c) == G_UNICODE_SPACE_SEPARATOR; }

// Walks the text's characters with the fate of each; false when it is not UTF-8.
template <typename Each>
bool ForEachCharacter(const std::string& utf8, Each each) {
    // One bad byte anywhere means the callback never runs.
    if (FirstNonUtf8Byte(utf8) != std::string_view::npos) return false;
    // The walk ends at the first NUL byte.
    for (const char* p = utf8.c_str(); *p; p = g_utf8_next_char(p)) {
        const char* after = g_utf8_next_char(p);
        const char32_t c = static_cast<char32_t>(g_utf8_get_char(p));
        // Spaces are tested first, so white space never reaches FateOf.
        each(c, IsSpace(c) ? Fate::Space : FateOf(c, *after ? static_cast<char32_t>(g_utf8_get_char(after)) : 0));
    }
    return true;
}

// Notes a character that goes; true when it does.
bool LeftOut(UserText& text, char32_t c, Fate fate) {
    std::u32string* list = fate == Fate::Emoji ? &text.emoji : fate == Fate::Refused ? &text.refused : nullptr;
    // Each emoji or refused character is listed once, however often it appears.
    if (list && list->find(c) == std::u32string::npos) list->push_back(c);
    return fate == Fate::Emoji || fate == Fate::Refused || fate == Fate::Dropped;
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
    text.notUtf8 = !ForEachCharacter(utf8, [&](char32_t c, Fate fate) {
        // Spaces and left-out characters are skipped before the duplicate test.
        if (fate == Fate::Space || LeftOut(text, c, fate)) return;
        if (text.characters.find(c) != std::u32string::npos) return;
        // Once full, cut is set but the walk goes on. Repeats of characters already taken return
        // above and never set cut.
        if (text.characters.size() == kMaxSetCharacters) {
            text.cut = true;
            return;
        }
        text.characters.push_back(c);
    });
    if (text.notUtf8) text = UserText{{}, {}, {}, false, true};
    return text;
}

UserText MessageCharactersFrom(const std::string& utf8) {
    UserText text;
    bool spaceBefore = false;
    text.notUtf8 = !ForEachCharacter(utf8, [&](char32_t c, Fate fate) {
        if (fate == Fate::Space) {
            // Only set after a character has been taken, so leading white space is dropped. A
            // trailing run adds nothing, because the space is written only before a following
            // character.
            spaceBefore = !text.characters.empty();
            return;
        }
        if (LeftOut(text, c, fate)) return;
        // With 199 characters taken, a space and a letter need 2 more, making 201 > 200, so the
        // message is cut there.
        const size_t needed = spaceBefore ? 2 : 1;
        if (text.characters.size() + needed > kMaxMessageCharacters) {
            text.cut = true;
            return;
        }
        if (spaceBefore) text.characters.push_back(U' ');
        spaceBefore = false;
        text.characters.push_back(c);
    });
    if (text.notUtf8) text = UserText{{}, {}, {}, false, true};
    return text;
}

std::string Utf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        char buf[8] = {};
        // g_unichar_to_utf8 writes at most 6 bytes and returns how many it wrote.
        out.append(buf, static_cast<size_t>(g_unichar_to_utf8(c, buf)));
    }
    return out;
}

std::string DescribeCharacter(char32_t c) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    std::string out = buf;
    // U+0301 is a mark and comes out as "U+0301" alone; 'A' gives "U+0041 'A'".
    if (g_unichar_isgraph(c) && !Refused(c)) out += " '" + Utf8(std::u32string(1, c)) + "'";
    return out;
}
