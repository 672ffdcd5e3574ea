#include "glyphs/glyph_sets.h"

#include <gtest/gtest.h>

#include <string>

#include "glyphs/atlas_layout.h"

namespace {

TEST(GlyphSetsTest, BuiltInSetsHoldTheirCharacters) {
    const struct {
        const char* name;
        std::u32string characters;
    } sets[] = {
        {"binary", U"01"},
        {"dna", U"ACGT"},
        {"digits", U"0123456789"},
        {"hexadecimal", U"0123456789ABCDEF"},
    };
    for (const auto& set : sets) EXPECT_EQ(BuiltInSetCharacters(set.name), set.characters) << set.name;
    EXPECT_EQ(BuiltInSetCharacters("katakana").size(), 56u);
    EXPECT_EQ(BuiltInSetCharacters("latin").size(), 52u);
    EXPECT_EQ(BuiltInSetCharacters("design").size(), 128u);
    EXPECT_TRUE(BuiltInSetCharacters("custom").empty());
    EXPECT_TRUE(BuiltInSetCharacters("klingon").empty());
}

TEST(GlyphSetsTest, AUsersSetKeepsEachCharacterOnceAndLeavesOutWhatCannotStandAlone) {
    // Greek with a repeat and spaces, a combining acute, an emoji with its joiner and
    // variation selector, and a tab.
    const UserText text = SetCharactersFrom("αβ γα\u0301\tδ \U0001F600\u200D\uFE0Fε");
    EXPECT_EQ(text.characters, U"αβγδε");
    EXPECT_EQ(text.refused, std::u32string(U"\u0301"));
    EXPECT_EQ(text.emoji, std::u32string(U"\U0001F600\u200D\uFE0F"));
    EXPECT_FALSE(text.cut);
    EXPECT_FALSE(text.notUtf8);

    const UserText broken = SetCharactersFrom("ab\xC3(");
    EXPECT_TRUE(broken.notUtf8);
    EXPECT_TRUE(broken.characters.empty());

    std::string many;
    for (char32_t c = 0x4E00; c < 0x4E00 + kMaxSetCharacters + 10; ++c) {
        char utf8[4] = {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F)), 0};
        many += utf8;
    }
    const UserText cut = SetCharactersFrom(many);
    EXPECT_EQ(cut.characters.size(), kMaxSetCharacters);
    EXPECT_TRUE(cut.cut);
}

// Emoji by Unicode's presentation: a character shown as emoji by default goes unless U+FE0E
// asks for it as text; one shown as text by default stays unless U+FE0F asks for emoji.
TEST(GlyphSetsTest, EmojiAreTheCharactersShownAsEmoji) {
    const struct {
        const char* text;
        std::u32string taken, emoji;
    } cases[] = {
        {"\u2B50", U"", U"\u2B50"},                                          // star: emoji by default
        {"\u2B50\uFE0E", U"\u2B50", U""},                                    // ... asked for as text
        {"\u231A\U0001F004\U0001F9FF", U"", U"\u231A\U0001F004\U0001F9FF"},  // watch, mahjong red dragon, nazar
        {"\U0001F005\U0001F0A1", U"\U0001F005\U0001F0A1", U""},  // a mahjong tile and a card: text by default
        {"\u263A\u00A9\u2122", U"\u263A\u00A9\u2122", U""},      // smile, copyright, trade mark: text by default
        {"\u263A\uFE0F", U"", U"\u263A\uFE0F"},                  // ... asked for as emoji
        {"1\uFE0F\u20E3#", U"#", U"1\uFE0F\u20E3"},              // a keycap; a digit alone is text
        {"\U0001F1EB\U0001F1F7", U"", U"\U0001F1EB\U0001F1F7"},  // a flag's regional indicators
        {"\U0001F44D\U0001F3FD", U"", U"\U0001F44D\U0001F3FD"},  // thumbs up with a skin tone
    };
    for (const auto& c : cases) {
        const UserText set = SetCharactersFrom(c.text);
        EXPECT_EQ(set.characters, c.taken) << c.text;
        EXPECT_EQ(set.emoji, c.emoji) << c.text;
        EXPECT_TRUE(set.refused.empty()) << c.text;
        const UserText message = MessageCharactersFrom(c.text);
        EXPECT_EQ(message.characters, c.taken) << c.text;
        EXPECT_EQ(message.emoji, c.emoji) << c.text;
    }
}

TEST(GlyphSetsTest, AMessageKeepsItsOrderRepeatsAndOneSpaceBetweenWords) {
    EXPECT_EQ(MessageCharactersFrom("  wake  up,\tNeo \n").characters, U"wake up, Neo");
    EXPECT_EQ(MessageCharactersFrom(std::string(300, 'x')).characters.size(), kMaxMessageCharacters);
    EXPECT_EQ(DescribeCharacter(U'λ'), "U+03BB 'λ'");
    EXPECT_EQ(DescribeCharacter(0x0301), "U+0301");
}

TEST(AtlasLayoutTest, EveryCharacterComesUpEquallyOftenFromTheRowsDrawnAtRandom) {
    const struct {
        std::u32string set;
        int randomRows, rows;
    } cases[] = {
        {BuiltInSetCharacters("design"), 8, 8},  // the archive's own layout
        {U"01", 1, 1},
        {U"0123456789", 5, 8},
        {BuiltInSetCharacters("katakana"), 7, 8},
        {BuiltInSetCharacters("latin"), 13, 16},
        {U"abcdefghijklmnopq", 2, 2},  // 17: an even share would take 17 rows
    };
    for (const auto& c : cases) {
        const AtlasLayout layout = LayOutAtlas(c.set, U"");
        EXPECT_EQ(layout.randomRows, c.randomRows) << c.set.size();
        EXPECT_EQ(layout.rows, c.rows) << c.set.size();
        ASSERT_EQ(layout.cells.size(), size_t(16 * c.rows));
        for (int i = 0; i < 16 * c.randomRows; ++i) EXPECT_EQ(layout.cells[i], c.set[i % c.set.size()]);
        for (size_t i = 16 * c.randomRows; i < layout.cells.size(); ++i) EXPECT_EQ(layout.cells[i], 0u);
        EXPECT_TRUE(layout.messageCells.empty());
    }
}

TEST(AtlasLayoutTest, AMessageUsesTheSetsCellsAndRowsOfItsOwnForTheRest) {
    const AtlasLayout layout = LayOutAtlas(U"01", U"10 ab a");
    EXPECT_EQ(layout.randomRows, 1);
    EXPECT_EQ(layout.rows, 2);
    // '1' and '0' from the set; the space a blank cell of its own; 'a', 'b' after it.
    const std::vector<int32_t> expected = {1, 0, 16, 17, 18, 16, 17};
    EXPECT_EQ(layout.messageCells, expected);
    EXPECT_EQ(layout.cells[16], 0u);
    EXPECT_EQ(layout.cells[17], U'a');
    EXPECT_EQ(layout.cells[18], U'b');
}

}  // namespace
