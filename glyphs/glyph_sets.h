#pragma once
// What falls: the built-in glyph sets and the characters users give, checked before any of
// them reaches a font. A user's text is UTF-8; what it holds that a cell cannot show is left
// out and named: emoji (a character whose default presentation is emoji, unless U+FE0E
// follows it, any character U+FE0F follows, and the parts of emoji sequences), which are
// colour pictures, and what cannot stand alone (combining marks, control and format
// characters).
#include <cstddef>
#include <string>

// The most characters one atlas draws at random.
constexpr size_t kMaxSetCharacters = 1024;
// The longest message a line spells.
constexpr size_t kMaxMessageCharacters = 200;

// The characters of a built-in set in atlas order; empty for "custom" and unknown names.
// "design" is the design's own 128 cells.
std::u32string BuiltInSetCharacters(const std::string& name);

// What a user's text gives: its characters and what had to go.
struct UserText {
    std::u32string characters;
    std::u32string emoji;    // each character left out as emoji once, in order
    std::u32string refused;  // each other refused character once, in order
    bool cut = false;        // longer than the limit: the rest was dropped
    bool notUtf8 = false;    // not UTF-8 at all: nothing taken
};

// The characters of a set the user types: each once, in order of first appearance, without
// spaces, at most kMaxSetCharacters.
UserText SetCharactersFrom(const std::string& utf8);

// The characters of a message, in order with repeats; a space (any run of white space) stays
// as one U' ' between words, leading and trailing ones go; at most kMaxMessageCharacters.
UserText MessageCharactersFrom(const std::string& utf8);

// Characters as UTF-8.
std::string Utf8(const std::u32string& text);

// "U+0301" and, when printable, the character in quotes after it.
std::string DescribeCharacter(char32_t c);
