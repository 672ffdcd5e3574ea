#include "glyphs/atlas_maker.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "glyphs/glyph_fonts.h"
#include "glyphs/glyph_sets.h"
#include "tests/support/child_process.h"
#include "tests/support/planted_links.h"
#include "tests/support/temp_folder.h"

namespace {

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The atlas, the FreeType renders it took and what was logged while it was made.
struct Made {
    AtlasPicture atlas;
    long renders = 0;
    std::string log;
};

Made Make(const GlyphRequest& request, const std::string& cache) {
    Made made;
    const long before = FontFace::RendersSoFar();
    testing::internal::CaptureStderr();
    made.atlas = MakeGlyphAtlas(request, cache);
    made.log = testing::internal::GetCapturedStderr();
    made.renders = FontFace::RendersSoFar() - before;
    return made;
}

GlyphRequest Request(const std::string& set, const std::string& custom = "", const std::string& font = "",
                     const std::string& message = "", int cell = 32) {
    GlyphRequest r;
    r.set = set;
    r.customGlyphs = custom;
    r.font = font;
    r.message = message;
    r.cell = cell;
    return r;
}

// A cell of the picture as its own coverage.
std::vector<uint8_t> CellOf(const AtlasPicture& atlas, int index) {
    std::vector<uint8_t> cell;
    const int x0 = (index % 16) * atlas.cell, y0 = (index / 16) * atlas.cell;
    for (int y = 0; y < atlas.cell; ++y)
        for (int x = 0; x < atlas.cell; ++x) cell.push_back(atlas.gray[size_t(y0 + y) * atlas.width() + x0 + x]);
    return cell;
}

bool AnyInk(const std::vector<uint8_t>& cell) {
    for (uint8_t v : cell)
        if (v) return true;
    return false;
}

TEST(AtlasMakerTest, TheDesignsSetInTheProgramsOwnFontAt32PixelsIsTheArchivesAtlas) {
    EXPECT_TRUE(Make(Request("design"), "").atlas.empty());
    // With a message the design's rows are drawn at run time, byte for byte as the build
    // draws them into the archive.
    GlyphFonts own("");
    ASSERT_NE(own.primary(), nullptr);
    Image archive(1, 1);
    std::string error;
    ASSERT_TRUE(DrawGlyphAtlas(*own.primary(), archive, error)) << error;
    const Made made = Make(Request("design", "", "", "\u00A7"), "");
    ASSERT_FALSE(made.atlas.empty());
    EXPECT_EQ(made.atlas.randomRows, 8);
    EXPECT_EQ(made.atlas.rows, 16);
    for (int y = 0; y < archive.height; ++y)
        for (int x = 0; x < archive.width; ++x)
            ASSERT_EQ(made.atlas.gray[size_t(y) * made.atlas.width() + x], archive.pixel(x, y)[0]) << x << "," << y;
    EXPECT_EQ(made.atlas.messageCells, std::vector<int32_t>{128});
    EXPECT_TRUE(AnyInk(CellOf(made.atlas, 128)));
}

TEST(AtlasMakerTest, EverySetFillsItsRandomRowsWithItsOwnGlyphsOnly) {
    for (const char* set : {"katakana", "latin", "digits", "binary", "hexadecimal", "dna"}) {
        const std::u32string characters = BuiltInSetCharacters(set);
        const Made made = Make(Request(set), "");
        ASSERT_FALSE(made.atlas.empty()) << set;
        EXPECT_TRUE(made.log.empty()) << made.log;
        // Cell i holds character i % N: each character's first cell is repeated wherever it
        // comes again, and no cell of the random rows is blank.
        for (int i = 0; i < 16 * made.atlas.randomRows; ++i) {
            const std::vector<uint8_t> cell = CellOf(made.atlas, i);
            EXPECT_TRUE(AnyInk(cell)) << set << " cell " << i;
            EXPECT_EQ(cell, CellOf(made.atlas, i % int(characters.size()))) << set << " cell " << i;
        }
        for (int i = 16 * made.atlas.randomRows; i < 16 * made.atlas.rows; ++i)
            EXPECT_FALSE(AnyInk(CellOf(made.atlas, i))) << set << " cell " << i;
    }
}

TEST(AtlasMakerTest, AFontThatIsNotThereIsNamedOnceAndTheOwnFontDraws) {
    const Made own = Make(Request("digits"), "");
    const Made missing = Make(Request("digits", "", "Korvel No Such Family"), "");
    EXPECT_EQ(Count(missing.log, "'Korvel No Such Family'"), 1) << missing.log;
    EXPECT_EQ(missing.atlas.gray, own.atlas.gray);
    const Made again = Make(Request("digits", "", "Korvel No Such Family"), "");
    EXPECT_EQ(Count(again.log, "Korvel No Such Family"), 0) << "said once per process";

    TempFolder folder;
    const Made notAFile = Make(Request("digits", "", "/dev/zero"), folder.path());
    EXPECT_EQ(Count(notAFile.log, "'/dev/zero' is not there (or not a file)"), 1) << notAFile.log;
    EXPECT_EQ(notAFile.atlas.gray, own.atlas.gray);

    // A family that is installed is the one drawn with.
    const Made dejavu = Make(Request("digits", "", "DejaVu Sans Mono"), "");
    EXPECT_TRUE(dejavu.log.empty()) << dejavu.log;
    EXPECT_NE(dejavu.atlas.gray, own.atlas.gray);
}

// The file fontconfig's own fc-match picks for a pattern.
std::string FcMatchFile(const std::string& pattern) {
    ChildProcess fcMatch;
    if (!fcMatch.start("/usr/bin/fc-match", {"-f", "%{file}", pattern}) || fcMatch.wait(30) != 0) return "";
    return fcMatch.output();
}

std::string StampedFile(const std::string& stamp) { return stamp.substr(0, stamp.find('\t')); }

// Names as the sheet's font button, the command line, GTK's font chooser and fc-list give
// them: each draws with the face fc-match gives for the pattern beside it, or, resolving to no
// installed font, is named once and the program's own font draws.
TEST(AtlasMakerTest, EachFontNameDrawsWithTheFaceFontconfigPicksForIt) {
    const std::string ownFont = StampedFile(Make(Request("latin"), "").atlas.fonts.at(0));
    const std::string sansBold = FcMatchFile("DejaVu Sans:style=Bold");
    ASSERT_NE(sansBold.find("DejaVuSans-Bold"), std::string::npos) << "needs fonts-dejavu-core";
    const struct {
        std::string name;
        std::string pattern;  // for fc-match; empty: no font is called so
    } cases[] = {
        {"Sans", "Sans"},
        {"Serif", "Serif"},
        {"Monospace", "Monospace"},
        {"System-ui", "System\\-ui"},  // a generic name of GTK's chooser that fontconfig has no rule for
        {"DejaVu Sans Bold", "DejaVu Sans:style=Bold"},
        {"dejavu sans mono bold oblique", "DejaVu Sans Mono:style=Bold Oblique"},
        {"DejaVu Sans Mono:style=Bold", "DejaVu Sans Mono:style=Bold"},
        {sansBold, "DejaVu Sans:style=Bold"},
        {"Korvel Sans Bold", ""},
        {"DejaVu Sans Korvel", ""},
    };
    for (const auto& c : cases) {
        const Made made = Make(Request("latin", "", c.name), "");
        ASSERT_FALSE(made.atlas.empty()) << c.name;
        const std::string drawnWith = StampedFile(made.atlas.fonts.at(0));
        if (c.pattern.empty()) {
            EXPECT_EQ(Count(made.log, "'" + c.name + "'"), 1) << made.log;
            EXPECT_EQ(drawnWith, ownFont) << c.name;
            continue;
        }
        const std::string expected = FcMatchFile(c.pattern);
        ASSERT_FALSE(expected.empty()) << c.pattern;
        EXPECT_TRUE(made.log.empty()) << c.name << ": " << made.log;
        EXPECT_EQ(made.atlas.fonts.size(), 1u) << c.name;
        EXPECT_EQ(drawnWith, expected) << c.name;
        EXPECT_NE(drawnWith, ownFont) << c.name;
        // Drawn with that face: the same cells as the file itself gives.
        EXPECT_EQ(made.atlas.gray, Make(Request("latin", "", expected), "").atlas.gray) << c.name;
    }
}

// A code point no installed font has, or 0.
char32_t CharacterNoFontHas() {
    FcInit();
    FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetSystem);
    // Assigned characters of scripts few fonts cover: Sutton SignWriting, Linear A, Adlam,
    // Mro, Brahmi, Kana Extended-A.
    for (char32_t c : {char32_t(0x1D800), char32_t(0x10600), char32_t(0x1E900), char32_t(0x16A40), char32_t(0x11005),
                       char32_t(0x1B100)}) {
        bool had = false;
        for (int i = 0; fonts && i < fonts->nfont && !had; ++i) {
            FcCharSet* set = nullptr;
            had =
                FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &set) == FcResultMatch && FcCharSetHasChar(set, c);
        }
        if (!had) return c;
    }
    return 0;
}

TEST(AtlasMakerTest, GreekFromTheFallbackAndACharacterNoFontHasLeftOutWithItsName) {
    const char32_t absent = CharacterNoFontHas();
    ASSERT_NE(absent, 0u) << "needs a character no installed font has; fonts cover every candidate here";
    char absentUtf8[8] = {};
    absentUtf8[0] = char(0xF0 | (absent >> 18));
    absentUtf8[1] = char(0x80 | ((absent >> 12) & 0x3F));
    absentUtf8[2] = char(0x80 | ((absent >> 6) & 0x3F));
    absentUtf8[3] = char(0x80 | (absent & 0x3F));
    // VL Gothic has no Greek: the fallback draws it.
    const Made made = Make(Request("custom", std::string("αβγδ") + absentUtf8 + "εζ"), "");
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", unsigned(absent));
    EXPECT_EQ(Count(made.log, name), 1) << made.log;
    EXPECT_EQ(Count(made.log, "\n"), 1) << made.log;
    ASSERT_FALSE(made.atlas.empty());
    // Six characters share 48 cells: eight times each, every one inked.
    EXPECT_EQ(made.atlas.randomRows, 3);
    for (int i = 0; i < 48; ++i) {
        EXPECT_TRUE(AnyInk(CellOf(made.atlas, i))) << i;
        EXPECT_EQ(CellOf(made.atlas, i), CellOf(made.atlas, i % 6)) << i;
    }
}

// An emoji goes as an emoji, said once with why, whatever fonts are installed (a colour
// emoji font's glyphs are pictures); asked for as text it is drawn when a text font has it.
TEST(AtlasMakerTest, EmojiAreLeftOutAsEmojiWithTheReason) {
    const Made made = Make(Request("custom", "ab\u2B50\U0001F600", "", "hi \u2B50"), "");
    ASSERT_FALSE(made.atlas.empty());
    EXPECT_EQ(Count(made.log, "U+2B50 '\u2B50', U+1F600 '\U0001F600' show as emoji"), 1) << made.log;
    EXPECT_EQ(Count(made.log, "U+2B50 '\u2B50' shows as emoji"), 1) << made.log;  // the message's
    EXPECT_EQ(Count(made.log, "no installed font"), 0) << made.log;
    const Made plain = Make(Request("custom", "ab", "", "hi"), "");
    EXPECT_EQ(made.atlas.gray, plain.atlas.gray);
    EXPECT_EQ(made.atlas.messageCells, plain.atlas.messageCells);
}

TEST(AtlasMakerTest, TheCacheSparesFreeTypeAndADamagedFileIsDrawnAgain) {
    TempFolder cache;
    const GlyphRequest request = Request("custom", "ΑΒΓΔΕΖΗΘ", "", "", 64);
    const Made first = Make(request, cache.path());
    ASSERT_FALSE(first.atlas.empty());
    EXPECT_EQ(first.atlas.cell, 64);
    EXPECT_GT(first.renders, 0);
    const Made second = Make(request, cache.path());
    EXPECT_EQ(second.renders, 0) << "read from the cache";
    EXPECT_EQ(second.atlas.gray, first.atlas.gray);
    EXPECT_EQ(second.atlas.rows, first.atlas.rows);

    // Flip one byte in the middle of the only atlas file there.
    std::string path;
    for (const auto& entry : std::filesystem::directory_iterator(cache.path())) path = entry.path().string();
    ASSERT_NE(path.find("/atlas-"), std::string::npos) << path;
    std::string bytes = ReadWholeFile(path);
    ASSERT_GT(bytes.size(), 1000u);
    bytes[bytes.size() / 2] ^= 0x40;
    WriteWholeFile(path, bytes);
    const Made third = Make(request, cache.path());
    EXPECT_GT(third.renders, 0) << "a damaged file is never trusted";
    EXPECT_EQ(third.atlas.gray, first.atlas.gray);
    EXPECT_NE(third.log.find("damaged"), std::string::npos) << third.log;

    // Nor is a link planted in its place followed: it is drawn again, and put back as a file.
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
    const Made fourth = Make(request, cache.path());
    EXPECT_GT(fourth.renders, 0);
    EXPECT_EQ(fourth.atlas.gray, first.atlas.gray);
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST(AtlasMakerTest, CellsGrowWithTheScreenAndStayWithinTheLargestTexture) {
    const struct {
        int width, height, cell;
    } sizes[] = {{640, 360, 32},   {1920, 1080, 32}, {1920, 1200, 32},  {2560, 1440, 64},
                 {3440, 1440, 80}, {3840, 2160, 80}, {2160, 3840, 128}, {7680, 4320, 128}};
    for (const auto& s : sizes) EXPECT_EQ(GlyphCellFor(s.width, s.height), s.cell) << s.width << "x" << s.height;

    GlyphRequest small = Request("latin", "", "", "", 64);
    small.maxSide = 512;  // 16 rows of 64 would be 1024 high
    const Made made = Make(small, "");
    EXPECT_EQ(made.atlas.cell, 32);
    EXPECT_LE(made.atlas.height(), 512);
}

}  // namespace
