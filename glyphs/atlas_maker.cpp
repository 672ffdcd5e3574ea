/*
 * Turns a GlyphRequest into an AtlasPicture: it picks the set's characters, falling back to the
 * design set, checks the message, and returns an empty atlas when the archive's own atlas serves.
 * Otherwise it builds a text key from every choice and tries the cache folder if that folder is
 * one no others may write. On a miss it loads fonts, drops characters no font has, lays the atlas
 * out, fits the cell to the texture limit, draws it, keeps one channel as gray, stamps the fonts
 * used and writes the result back. Problems are reported through Say, and most failures end in an
 * empty atlas rather than an error.
 */
#include "glyphs/atlas_maker.h"

#include <glib.h>

#include <algorithm>
#include <set>

#include "base/folder_trust.h"
#include "base/log_once.h"
#include "base/printable_text.h"
#include "base/user_dirs.h"
#include "glyphs/atlas_cache.h"
#include "glyphs/atlas_layout.h"
#include "glyphs/glyph_fonts.h"
#include "glyphs/glyph_sets.h"

namespace {

// Every warning and error here goes through the process's LogOnce.
void Say(LogLevel level, const std::string& line) { LogOnce::process().sayLine(level, line); }

// Names at most eight characters, then counts the rest: eleven give eight descriptions and "and 3
// more".
std::string Listed(const std::u32string& characters) {
    std::string out;
    for (size_t i = 0; i < characters.size() && i < 8; ++i) out += (i ? ", " : "") + DescribeCharacter(characters[i]);
    if (characters.size() > 8) out += " and " + std::to_string(characters.size() - 8) + " more";
    return out;
}

// The user's text as characters, with what went said once.
std::u32string Checked(const UserText& text, const std::string& what, size_t limit) {
    // Each kind of loss in the user's text gets its own line, but the characters that were kept
    // are returned either way.
    if (text.notUtf8) Say(LogLevel::Warning, what + " is not UTF-8 text; it is left out");
    if (!text.emoji.empty())
        Say(LogLevel::Warning, what + ": " + Listed(text.emoji) + (text.emoji.size() == 1 ? " shows" : " show") +
                                   " as emoji, in colour pictures that a glyph's cell does not hold (U+FE0E "
                                   "after a character asks for it as text); left out");
    if (!text.refused.empty())
        Say(LogLevel::Warning, what + ": " + Listed(text.refused) +
                                   " cannot be drawn alone in a cell (combining marks, control and format "
                                   "characters); left out");
    if (text.cut)
        Say(LogLevel::Warning,
            what + " holds more than " + std::to_string(limit) + " characters; the rest are left out");
    return text.characters;
}

// The cache folder when atlases may be read from it and kept in it, made when missing; else
// "", said once. What is in a folder that others may write could have been put there by
// them, and a name in it could be taken before the atlas is written.
std::string TrustedCache(const std::string& folder) {
    // An empty folder name turns caching off without a word.
    if (folder.empty()) return "";
    // Whether the folder could be made is judged by WhyFolderIsNotWritten below, not by this
    // call's result.
    EnsureDirectory(folder);
    const std::string why = WhyFolderIsNotWritten(folder);
    if (why.empty()) return folder;
    Say(LogLevel::Warning, "the glyph atlas cache " + PrintableText(folder) + " " + why +
                               "; nothing is read from it or kept in it, the atlas is drawn for this run only");
    return "";
}

// The largest cell no larger than `cell` whose picture fits a texture side of `maxSide`.
int FittingCell(int cell, int rows, int maxSide) {
    while (cell > 8 && (rows * cell > maxSide || kAtlasColumns * cell > maxSide)) cell -= 8;
    // Reached once both sides fit or the cell is 8 or less, in which case it is returned even if
    // the picture is still too large.
    return cell;
}

// The size letters and digits fit their cells at, so that they read as one script; a set
// without either takes the size at which every character fits.
int LetterSize(const std::vector<AtlasCell>& cells, const AtlasStyle& style) {
    // The room is the cell less an ink margin on each side; the floor scales 6 with the cell, so a
    // cell twice kAtlasCell has a floor of 12.
    const int room = style.cell - 2 * style.inkMargin;
    const int floor = 6 * style.cell / kAtlasCell;
    bool anyLetter = false;
    for (const AtlasCell& c : cells) anyLetter = anyLetter || (c.font && g_unichar_isalnum(c.character));
    // The search starts at twice the cell, and each measured glyph can only lower it.
    int size = 2 * style.cell;
    std::set<std::pair<FontFace*, char32_t>> measured;
    for (const AtlasCell& c : cells) {
        // When the set has any letter or digit, only those are measured, each (font, character)
        // pair once, so the repeated cells of the random rows add no work.
        if (!c.font || (anyLetter && !g_unichar_isalnum(c.character)) || !measured.insert({c.font, c.character}).second)
            continue;
        const int fits = FittingSize(*c.font, c.character, size, style.bold, room, floor);
        // A result of zero or less from FittingSize leaves the size unchanged.
        if (fits > 0) size = std::min(size, fits);
    }
    return size;
}

}  // namespace

// All six fields count, so requests that differ only in maxSide are unequal too.
bool GlyphRequest::operator==(const GlyphRequest& o) const {
    return set == o.set && customGlyphs == o.customGlyphs && font == o.font && message == o.message && cell == o.cell &&
           maxSide == o.maxSide;
}

int GlyphCellFor(int width, int height) {
    // The width is widened to long before the × 9; 5120 × 2880 gives 2880 lines, (2880 + 431) /
    // 432 = 7, and a cell of 112.
    const long lines = std::max<long>(height, static_cast<long>(width) * 9 / 16);
    if (lines < 1440) return kAtlasCell;
    return std::min<long>(128, 16 * ((lines + 431) / 432));
}

AtlasPicture MakeGlyphAtlas(const GlyphRequest& request, const std::string& cacheFolder) {
    std::string setName = request.set;
    std::u32string set;
    if (setName == "custom") {
        set = Checked(SetCharactersFrom(request.customGlyphs), "Your own characters", kMaxSetCharacters);
        if (set.empty()) Say(LogLevel::Warning, "no characters of your own to draw; the design's glyphs fall instead");
    } else {
        set = BuiltInSetCharacters(setName);
        if (set.empty())
            Say(LogLevel::Warning,
                "no glyph set is called '" + PrintableText(setName) + "'; the design's glyphs fall instead");
    }
    // Both kinds of empty set fall back to the design set, which also changes the set name that
    // goes into the key.
    if (set.empty()) {
        setName = "design";
        set = BuiltInSetCharacters(setName);
    }
    std::u32string message = Checked(MessageCharactersFrom(request.message), "The message", kMaxMessageCharacters);

    const bool ownFont = request.font.empty();
    // Only this exact choice is left to the archive's atlas; the design set with a message,
    // another font or another cell is drawn.
    if (setName == "design" && ownFont && message.empty() && request.cell == kAtlasCell) return {};

    // The key holds the set's characters themselves and maxSide, since FittingCell may shrink the
    // cell because of it.
    const std::string key = "set=" + setName + "\ncharacters=" + Utf8(set) + "\nmessage=" + Utf8(message) +
                            "\nfont=" + request.font + "\ncell=" + std::to_string(request.cell) +
                            "\nlargest=" + std::to_string(request.maxSide) + "\n";
    AtlasPicture atlas;
    std::string why;
    const std::string cache = TrustedCache(cacheFolder);
    if (!cache.empty()) {
        // An empty `why` after a failed read means no file was kept, which is not worth a line.
        if (ReadCachedAtlas(cache, key, atlas, why)) return atlas;
        if (!why.empty())
            Log(LogLevel::Info, "the kept glyph atlas %s is %s; drawing it again",
                PrintableText(AtlasCacheFile(cache, key)).c_str(), why.c_str());
    }

    GlyphFonts fonts(request.font);
    if (!fonts.problem().empty()) Say(LogLevel::Warning, fonts.problem() + "; the program's own glyph font is used");
    if (!fonts.primary()) {
        Say(LogLevel::Error, "no font to draw glyphs with; the design's own glyphs fall instead");
        return {};
    }
    // Characters no installed font has are left out of the set and the message alike.
    std::u32string missing;
    // A space is kept because the layout gives it a blank cell; each missing character is listed
    // once, however often it occurs.
    auto drawable = [&](char32_t c) {
        if (c == U' ' || fonts.FaceFor(c)) return true;
        if (missing.find(c) == std::u32string::npos) missing.push_back(c);
        return false;
    };
    set.erase(std::remove_if(set.begin(), set.end(), [&](char32_t c) { return !drawable(c); }), set.end());
    message.erase(std::remove_if(message.begin(), message.end(), [&](char32_t c) { return !drawable(c); }),
                  message.end());
    if (!missing.empty()) Say(LogLevel::Warning, "no installed font has " + Listed(missing) + "; left out");
    // Only an empty set ends here; a message emptied by the filter just spells nothing.
    if (set.empty()) {
        Say(LogLevel::Warning, "none of the characters can be drawn; the design's glyphs fall instead");
        return {};
    }

    const AtlasLayout layout = LayOutAtlas(set, message);
    // The style, and with it the stored cell, may be smaller than requested when the picture would
    // exceed maxSide.
    const AtlasStyle style = StyleForCell(FittingCell(request.cell, layout.rows, request.maxSide));
    std::vector<AtlasCell> cells;
    std::set<FontFace*> used;
    for (char32_t c : layout.cells) {
        // Character 0 marks a blank cell and gets no face; only faces that are really used are
        // stamped.
        FontFace* face = c ? fonts.FaceFor(c) : nullptr;
        cells.push_back({c, face});
        if (face) used.insert(face);
    }
    Image picture(1, 1);
    std::string error;
    if (!DrawAtlasCells(cells, layout.rows, LetterSize(cells, style), style, picture, error)) {
        Say(LogLevel::Error, "cannot draw the glyphs (" + error + "); the design's own glyphs fall instead");
        return {};
    }
    atlas.cell = style.cell;
    atlas.rows = layout.rows;
    atlas.randomRows = layout.randomRows;
    atlas.messageCells = layout.messageCells;
    atlas.gray.resize(static_cast<size_t>(picture.width) * picture.height);
    // Only the first of each pixel's three bytes is kept as its brightness.
    for (size_t i = 0; i < atlas.gray.size(); ++i) atlas.gray[i] = picture.rgb[3 * i];
    for (FontFace* face : used) atlas.fonts.push_back(FontFileStamp(face->path()));

    // A failed write is only reported at Info; the drawn atlas is still returned.
    if (!cache.empty() && !WriteCachedAtlas(cache, key, atlas, error))
        Say(LogLevel::Info, "the glyph atlas is not kept: " + PrintableText(error));
    return atlas;
}
