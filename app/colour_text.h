#pragma once
// Colours as users type them on the command line: "#rgb", "#rrggbb" (the '#' may be left
// out of six digits, since a shell takes an unquoted '#' for a comment), or an X colour
// name such as "red" or "DarkGreen", in any case, spelled as X's colour database has it
// ("dark green" and "DarkGreen" are both there).
#include <string>

// Where Debian's x11-common keeps the colour database the X server uses. It is read when a
// name is given, so the names work headless (--render) and without a display.
inline constexpr char kXColourDatabase[] = "/usr/share/X11/rgb.txt";

// The colour's red, green and blue from 0 to 1. On failure returns false and sets *why to
// an empty string when the text is no colour, or to one phrase saying why the names could
// not be looked up (the database is missing or unreadable).
bool ParseColourText(const std::string& text, float rgb[3], std::string* why,
                     const std::string& database = kXColourDatabase);
