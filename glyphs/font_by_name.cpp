#include "glyphs/font_by_name.h"

#include <fontconfig/fontconfig.h>

#include <cctype>
#include <memory>
#include <sstream>
#include <vector>

namespace {

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
using FontSet = std::unique_ptr<FcFontSet, FontSetDeleter>;

struct ObjectSetDeleter {
    void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};

// No family is installed under this name, so what the configuration adds to it is the
// fallback every unknown name gets.
constexpr const char* kUnknownFamily = "korvel3d-no-such-family";

// Family names compare as fontconfig compares them: without case and blanks.
std::string Folded(const std::string& name) {
    std::string folded;
    for (char c : name)
        if (c != ' ') folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

std::vector<std::string> Strings(const FcPattern* pattern, const char* object) {
    std::vector<std::string> values;
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(pattern, object, i, &value) == FcResultMatch; ++i)
        values.emplace_back(reinterpret_cast<const char*>(value));
    return values;
}

bool Holds(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& each : names)
        if (Folded(each) == Folded(name)) return true;
    return false;
}

std::string FileOf(const FcPattern* font) {
    FcChar8* file = nullptr;
    return FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch && file ? reinterpret_cast<char*>(file)
                                                                                : std::string();
}

Pattern Substituted(const FcPattern* pattern) {
    Pattern copy(FcPatternDuplicate(pattern));
    FcConfigSubstitute(nullptr, copy.get(), FcMatchPattern);
    FcDefaultSubstitute(copy.get());
    return copy;
}

// The families the configuration puts ahead of the fallback every unknown name gets, less
// `family` itself. `replaced` says whether the configuration took `family` out, as it does
// with a name it stands a list of fonts for ("Sans" becomes the fonts of "sans-serif").
std::vector<std::string> FamiliesConfiguredFor(const std::string& family, bool& replaced) {
    auto familiesOf = [](const std::string& name) {
        Pattern pattern(FcPatternCreate());
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        return Strings(Substituted(pattern.get()).get(), FC_FAMILY);
    };
    const std::vector<std::string> named = familiesOf(family), unknown = familiesOf(kUnknownFamily);
    replaced = !Holds(named, family);
    size_t shared = 0;
    while (shared < named.size() && shared < unknown.size() &&
           named[named.size() - 1 - shared] == unknown[unknown.size() - 1 - shared])
        ++shared;
    std::vector<std::string> configured;
    for (size_t i = 0; i < named.size() - shared; ++i)
        if (Folded(named[i]) != Folded(family)) configured.push_back(named[i]);
    return configured;
}

// The generic families of CSS, which GTK's font chooser lists (as "Sans", "System-ui"): each
// stands for whatever the configuration draws it with, even where it has no rule for it.
bool IsGenericFamily(const std::string& family) {
    for (const char* generic :
         {"sans", "sans-serif", "serif", "monospace", "mono", "system-ui", "cursive", "fantasy", "emoji", "math"})
        if (Folded(family) == generic) return true;
    return false;
}

// fontconfig's best match for the pattern, when its family is the one asked for or one the
// configuration gives for that name.
std::string MatchedFile(const FcPattern* pattern) {
    const std::vector<std::string> asked = Strings(pattern, FC_FAMILY);
    if (asked.size() != 1) return "";
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, Substituted(pattern).get(), &result));
    if (!match) return "";
    const std::vector<std::string> got = Strings(match.get(), FC_FAMILY);
    if (Holds(got, asked[0]) || IsGenericFamily(asked[0])) return FileOf(match.get());
    bool replaced = false;
    const std::vector<std::string> configured = FamiliesConfiguredFor(asked[0], replaced);
    if (replaced) return FileOf(match.get());
    for (const std::string& family : got)
        if (Holds(configured, family)) return FileOf(match.get());
    return "";
}

// The first installed face whose `object` (a full name, a style) is `value`, within `family`
// when one is given.
std::string ListedFile(const char* object, const std::string& value, const std::string& family = "") {
    Pattern pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), object, reinterpret_cast<const FcChar8*>(value.c_str()));
    if (!family.empty()) FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(FC_FILE, FC_FAMILY, object, nullptr));
    FontSet fonts(FcFontList(nullptr, pattern.get(), objects.get()));
    // FcFontList compares without case; listings come in no set order, so the first file in
    // sorted order is taken for the same answer each time.
    std::string first;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        const std::string file = FileOf(fonts->fonts[i]);
        if (!file.empty() && (first.empty() || file < first)) first = file;
    }
    return first;
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

std::string Joined(const std::vector<std::string>& words, size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < to; ++i) text += (text.empty() ? "" : " ") + words[i];
    return text;
}

// "DejaVu Sans Bold": the longest leading words that are an installed family, the rest its
// style, either as the face's own style name ("Bold Oblique", "Book") or as fontconfig's
// weight, slant and width words ("bold italic", "condensed").
std::string FamilyAndStyleFile(const std::string& name) {
    const std::vector<std::string> words = Words(name);
    for (size_t split = words.size(); split-- > 1;) {
        const std::string family = Joined(words, 0, split), style = Joined(words, split, words.size());
        if (ListedFile(FC_FAMILY, family).empty()) continue;
        const std::string styled = ListedFile(FC_STYLE, style, family);
        if (!styled.empty()) return styled;
        Pattern pattern(FcPatternCreate());
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        bool allStyleWords = true;
        for (size_t i = split; i < words.size() && allStyleWords; ++i) {
            const FcConstant* constant = FcNameGetConstant(reinterpret_cast<const FcChar8*>(words[i].c_str()));
            allStyleWords = constant && FcPatternAddInteger(pattern.get(), constant->object, constant->value);
        }
        if (allStyleWords) return MatchedFile(pattern.get());
    }
    return "";
}

}  // namespace

std::string FontFileNamed(const std::string& name) {
    if (Words(name).empty() || !FcInit()) return "";
    // The name as a family first: fontconfig's own syntax would read the dash of "System-ui"
    // as the start of a size.
    Pattern family(FcPatternCreate());
    FcPatternAddString(family.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    std::string file = MatchedFile(family.get());
    if (!file.empty()) return file;
    if (Pattern parsed{FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()))}) {
        file = MatchedFile(parsed.get());
        if (!file.empty()) return file;
    }
    const std::string full = ListedFile(FC_FULLNAME, name);
    return full.empty() ? FamilyAndStyleFile(name) : full;
}
