#include "app/colour_text.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <strings.h>

namespace {

bool AllHex(const std::string& digits) {
    for (char c : digits)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return !digits.empty();
}

// Three or six hex digits; in the short form each digit stands for two ("f" is "ff"),
// so that #fff is white.
bool ParseHex(const std::string& digits, float rgb[3]) {
    if ((digits.size() != 3 && digits.size() != 6) || !AllHex(digits)) return false;
    const size_t width = digits.size() / 3;
    for (int i = 0; i < 3; ++i) {
        const long value = std::strtol(digits.substr(width * i, width).c_str(), nullptr, 16);
        rgb[i] = (width == 1 ? value * 17 : value) / 255.0f;
    }
    return true;
}

// rgb.txt: "R G B<tab(s)>name" a line, each component 0 to 255; '!' starts a comment.
// The first line naming the colour wins, as X takes it.
bool LookUpName(const std::string& name, float rgb[3], std::string* why, const std::string& database) {
    struct stat info {};
    // Only a regular file: a pipe or a device there would hang or feed the parser forever.
    std::ifstream file;
    if (stat(database.c_str(), &info) == 0 && S_ISREG(info.st_mode)) file.open(database);
    if (!file.is_open() || !file) {
        *why = "X's colour names cannot be read from " + database + " (package x11-common)";
        return false;
    }
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '!') continue;
        int r = 0, g = 0, b = 0, end = 0;
        if (std::sscanf(line.c_str(), " %d %d %d %n", &r, &g, &b, &end) != 3) continue;
        std::string entry = line.substr(end);
        while (!entry.empty() && std::isspace(static_cast<unsigned char>(entry.back()))) entry.pop_back();
        if (strcasecmp(entry.c_str(), name.c_str()) != 0) continue;
        if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) continue;
        rgb[0] = r / 255.0f;
        rgb[1] = g / 255.0f;
        rgb[2] = b / 255.0f;
        return true;
    }
    return false;
}

}  // namespace

bool ParseColourText(const std::string& text, float rgb[3], std::string* why, const std::string& database) {
    why->clear();
    if (!text.empty() && text[0] == '#') return ParseHex(text.substr(1), rgb);
    if (text.size() == 6 && AllHex(text)) return ParseHex(text, rgb);
    // A name has a letter first; anything else (digits, an empty value) is no colour, and
    // needs no database to say so.
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    return LookUpName(text, rgb, why, database);
}
