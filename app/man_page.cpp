/*
 * Builds the roff source of the manual page as one string, rebuilt on every call. A fixed header,
 * name, synopsis and description come first, then one tagged paragraph for each row of
 * HostOptions(), then one for each preference row of PreferenceTable() that has an option, with
 * its range, choices or default worked into the help text, then fixed sections for keys, files,
 * environment, exit status and licence. All text taken from the tables passes through Roff,
 * directly or through Bold, Name and Italic, so its dashes, backslashes and leading dots print as
 * text; the fixed text is escaped by hand.
 */
#include "app/man_page.h"

#include <vector>

#include "app/option_table.h"
#include "front/preference_table.h"

namespace {

// Roff takes a bare '-' for a hyphen and a leading '.' or '\'' for a request.
std::string Roff(const std::string& text) {
    // Copies the text one byte at a time and escapes as it goes, so "--no-x" becomes "\-\-no\-x".
    std::string out;
    for (char c : text) {
        // A bare '-' may print as a hyphen and may be broken at; "\-" prints the minus that option
        // names need. A backslash becomes "\e", roff's printable backslash, so no table text can
        // start an escape.
        if (c == '-')
            out += "\\-";
        else if (c == '\\')
            out += "\\e";
        else
            out += c;
    }
    // The check runs on the escaped text, which can no longer start with '-' or '\'. The
    // zero-width "\&" keeps a leading '.' or '\'' from being read as a request when the text
    // begins an output line. Empty text stays empty.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

// Every font change returns to roman with "\fR", so the pieces can be joined in any order without
// fonts nesting.
std::string Bold(const std::string& text) { return "\\fB" + Roff(text) + "\\fR"; }
// A name that must not be hyphenated at a line's end.
std::string Name(const std::string& text) { return "\\fB\\%" + Roff(text) + "\\fR"; }
// "\%" forbids hyphenation, as in Name, so a metavar or file name is never split at a line's end.
std::string Italic(const std::string& text) { return "\\fI\\%" + Roff(text) + "\\fR"; }

}  // namespace

// The version is joined to the header by string-literal concatenation at compile time, so
// KORVEL3D_VERSION must expand to a string literal. The header's date field is left empty.
std::string ManPage() {
    std::string page = ".TH KORVEL3D 6 \"\" \"korvel3d " KORVEL3D_VERSION
                       "\" \"Screen Savers\"\n"
                       ".SH NAME\n"
                       "korvel3d \\- a 3\\-D field of falling glyph columns, as a screen saver\n"
                       ".SH SYNOPSIS\n"
                       ".B korvel3d\n"
                       "[\\fIOPTION\\fR]...\n"
                       ".SH DESCRIPTION\n"
                       "Korvel 3D draws columns of glyphs that fall through a three\\-dimensional box while the\n"
                       "camera flies forward and swings about it, or, in flat mode, the same columns on a flat grid.\n"
                       "It can show the time as a clock built from glyphs.\n"
                       ".PP\n"
                       "Without a mode option it fills every monitor until a key or the mouse is used.\n"
                       "XScreenSaver runs it as a hack with \\fB\\-root\\fR, naming its window in\n"
                       "\\fBXSCREENSAVER_WINDOW\\fR, and passes the settings of its own dialog as options;\n"
                       "mate\\-screensaver, which has no dialog for it, runs\n"
                       "\\fBkorvel3d \\-root \\-\\-stored\\-settings\\fR, which starts from the stored preferences.\n"
                       "Every option may be written with one dash or two, and a value may follow an \\fB=\\fR.\n"
                       ".SH OPTIONS\n";
    // Each host option becomes a .TP paragraph: its tag line holds every spelling in bold and the
    // metavar in italic, and the next line holds the help text.
    for (const HostOption& option : HostOptions()) {
        page += ".TP\n";
        std::string spellings = option.spellings;
        std::string line;
        // Splits the spellings at ", " and bolds each piece alone, so the separators stay roman.
        // For "-h, --help": the comma is found at 2, the piece is "-h" and start moves to 4; no
        // further comma is found, so the comma is the size 10, the piece is "--help", and start
        // becomes 12, which ends the loop. A single spelling gives one piece.
        for (size_t start = 0; start < spellings.size();) {
            size_t comma = spellings.find(", ", start);
            if (comma == std::string::npos) comma = spellings.size();
            if (!line.empty()) line += ", ";
            line += Bold(spellings.substr(start, comma - start));
            // Steps over the two-character separator; after the last piece start passes the size,
            // which ends the loop.
            start = comma + 2;
        }
        // An empty metavar means the option takes no value; the pointer is dereferenced, so a row
        // must never hold null there. A bracketed metavar such as "[WxH]" is printed with its
        // brackets.
        if (*option.metavar) line += " " + Italic(option.metavar);
        // The table's help strings end without a full stop; one is added here.
        page += line + "\n" + Roff(option.help) + ".\n";
    }
    page +=
        ".SH PREFERENCE OPTIONS\n"
        "Each preference has an option that overrides the stored value for this run only;\n"
        "the stored preferences are never changed by them.\n"
        "A \\fICOLOUR\\fR is \\fB#\\fR\\fIrgb\\fR, \\fB#\\fR\\fIrrggbb\\fR (the \\fB#\\fR may be left out of six "
        "digits)\n"
        "or an X colour name from X\\(aqs colour database (\\fIrgb.txt\\fR of the package x11\\-common), in any\n"
        "case, such as \\fBred\\fR,\n"
        "\\fBDarkGreen\\fR or \\fB\\(dqdark green\\(dq\\fR.\n"
        "Under XScreenSaver (\\fB\\-root\\fR, \\fB\\-\\-window\\-id\\fR) an option whose value cannot be used\n"
        "leaves that preference at its default, says so in one line and the saver runs.\n";
    // Rows whose option has no name have no option of their own and get no paragraph.
    for (const PreferenceEntry& entry : PreferenceTable()) {
        if (!entry.option.name) continue;
        std::string help = entry.option.help;
        // The tag starts with the long name and then each alias, each given "--" before escaping.
        page += ".TP\n" + Bold(std::string("--") + entry.option.name);
        for (const char* alias : entry.option.aliases) page += ", " + Bold(std::string("--") + alias);
        switch (entry.kind()) {
            // With named choices the tag lists them after one space, joined by '|', such as "
            // a|b|c", and the help is left alone. Otherwise the tag gets N and the help gets the
            // range and default, such as ", 1 to 10, default 5"; entry.offered must then be set,
            // and std::get throws bad_variant_access unless the default holds an int32_t.
            case PreferenceKind::Whole:
                if (!entry.choices.empty()) {
                    for (size_t i = 0; i < entry.choices.size(); ++i)
                        page += (i == 0 ? " " : "|") + Bold(entry.choices[i].name);
                    break;
                }
                page += " " + Italic("N");
                help += ", " + std::to_string(entry.offered->min) + " to " + std::to_string(entry.offered->max) +
                        ", default " + std::to_string(std::get<int32_t>(entry.defaultValue));
                break;
            // A colour's metavar comes from Metavar, and its help is used as it stands.
            case PreferenceKind::Colour: page += " " + Italic(Metavar(entry)); break;
            // A flag's tag also names its "--no-" form, and its help says whether it is on by
            // default; std::get needs the default to hold a bool.
            case PreferenceKind::Flag:
                page += ", " + Bold(std::string("--no-") + entry.option.name);
                help += std::get<bool>(entry.defaultValue) ? "; on by default" : "; off by default";
                break;
            // For a text with choices, the choices and the default go into the help in parentheses
            // rather than into the tag; std::get needs the default to hold a std::string.
            case PreferenceKind::Text:
                if (!entry.choices.empty())
                    help += " (" + ChoiceNames(entry) + ", default " + std::get<std::string>(entry.defaultValue) + ")";
                page += " " + Italic(Metavar(entry));
                break;
        }
        // The keys the option stands for: its own, and the row that takes its other texts.
        std::vector<std::string> keys(entry.keys.begin(), entry.keys.end());
        // otherTextKey adds the key of the row that takes the option's other texts after the
        // entry's own keys.
        if (entry.option.otherTextKey) keys.push_back(entry.option.otherTextKey);
        // The word "key" or "keys" depends on the count. keys.front() needs at least one key,
        // either in entry.keys or from otherTextKey; an empty list would be undefined behaviour.
        page += "\n" + Roff(help) + (keys.size() > 1 ? "; preference keys " : "; preference key ") + Name(keys.front());
        for (size_t key = 1; key < keys.size(); ++key) page += ", " + Name(keys[key]);
        page += ".\n";
        // The example is optional, printed in bold as its own sentence after the key line.
        if (entry.option.example) page += "For example, " + Bold(entry.option.example) + ".\n";
    }
    // The remaining sections are fixed text. The file paths go through Italic, which escapes their
    // hyphens and forbids breaking them.
    page +=
        ".SH KEYS\n"
        "Full screen, any key, mouse button or movement of the mouse (more than a few pixels) ends the\n"
        "saver.\n"
        "In a window of its own (\\fB\\-\\-window\\fR, \\fB\\-\\-preview\\fR), \\fBEscape\\fR, \\fBq\\fR or\n"
        "closing the window ends it.\n"
        "Under XScreenSaver the daemon handles input and ends the hack with a signal.\n"
        "In the settings sheet (\\fB\\-\\-configure\\fR), \\fBReturn\\fR on a slider saves the\n"
        "settings and closes the sheet, as \\fBSave\\fR does; \\fBEscape\\fR closes it without a change, as\n"
        "\\fBCancel\\fR and closing the window do; \\fBAlt\\fR with a label's underlined letter moves to that\n"
        "control or presses that button. The preview pane takes no keys or clicks.\n"
        ".SH FILES\n"
        "The data files are looked for in the program's own folder (a build tree), then in\n"
        "\\fI../share/korvel3d\\fR beside the folder of the program, so an installed tree may be moved.\n"
        ".TP\n" +
        Italic("libexec/korvel3d/korvel3d-settings") +
        "\nThe settings sheet, which \\fB\\-\\-configure\\fR runs (from the program's own folder in a build\n"
        "tree); the saver itself does not load GTK.\n"
        ".TP\n" +
        Italic("share/korvel3d/quimble.drovanets") +
        "\nThe resource archive: the glyph atlas and the overlay's pictures.\n"
        ".TP\n" +
        Italic("share/korvel3d/Korvel3DSS.ui") +
        "\nThe settings sheet's interface.\n"
        ".TP\n" +
        Italic("share/xscreensaver/config/korvel3d.xml") +
        "\nXScreenSaver's settings dialog for the hack.\n"
        ".TP\n" +
        Italic("~/.config/korvel3d/zqKorvel3D") +
        "\nThe stored preferences, a key file that the settings sheet (\\fB\\-\\-configure\\fR) writes.\n"
        "It is in \\fB$XDG_CONFIG_HOME/korvel3d\\fR when that is set.\n"
        "A file that cannot be read is kept beside it as \\fIzqKorvel3D.corrupt\\fR.\n"
        "Keep its line \\fBversion=1.0\\fR when editing it by hand: a file without it is moved aside to\n"
        "\\fIzqKorvel3D.old\\fR and the defaults are written; a missing key reads as its default.\n"
        "Under XScreenSaver (\\fB\\-root\\fR, \\fB\\-window\\-id\\fR) it is not read: an option left out means its "
        "default.\n"
        "With \\fB\\-\\-stored\\-settings\\fR the hack reads it, as \\fB\\-\\-render\\fR does, without ever writing "
        "it.\n"
        "The archive and the interface file are looked for first in the program's own folder, then in\n"
        "\\fI../share/korvel3d\\fR beside it.\n"
        ".TP\n" +
        Italic("~/.config/korvel3d/zqKorvel3D.lock") +
        "\nThe lock that keeps the sheet and a running saver from reading the preferences half written.\n"
        ".TP\n" +
        Italic("~/.cache/korvel3d") +
        "\nThe glyph atlases drawn for a glyph set, font or message other than the design's own, kept\n"
        "so that the next start does not draw them again; in \\fB$XDG_CACHE_HOME/korvel3d\\fR when that\n"
        "is set. Deleting the folder loses nothing: what is missing is drawn again.\n"
        ".PP\n"
        "Uninstalling (\\fBmake uninstall\\fR, or removing or even purging the Debian package) removes\n"
        "only the installed files. In the home folder of each user it leaves the stored preferences\n"
        "and their lock \\%(\\fI~/.config/korvel3d\\fR), the atlas cache \\%(\\fI~/.cache/korvel3d\\fR) and\n"
        "the hack's line in the \\fBprograms:\\fR list of \\fI\\%~/.xscreensaver\\fR; remove them by hand.\n"
        ".SH ENVIRONMENT\n"
        ".TP\n"
        ".B KORVEL3D_CONFIG_DIR\n"
        "The folder of the stored preferences, in place of \\fI\\%~/.config/korvel3d\\fR.\n"
        ".TP\n"
        ".B XDG_CONFIG_HOME\n"
        "When set, the stored preferences are in \\fI\\%$XDG_CONFIG_HOME/korvel3d\\fR.\n"
        ".TP\n"
        ".B XSCREENSAVER_WINDOW\n"
        "The X window to draw into, set by XScreenSaver; used when no mode option or \\fB\\-root\\fR is given.\n"
        ".TP\n"
        ".B DISPLAY\n"
        "The X display to run on; \\fB\\-\\-render\\fR needs none.\n"
        ".TP\n"
        ".B WAYLAND_DISPLAY\n"
        "The Wayland compositor to run on; when it is set, the saver runs on Wayland unless\n"
        "\\fB\\-\\-backend x11\\fR is given.\n"
        ".TP\n"
        ".B XDG_CACHE_HOME\n"
        "When set, the glyph atlases are kept in \\fI\\%$XDG_CACHE_HOME/korvel3d\\fR.\n"
        ".TP\n"
        ".B GDK_SCALE\n"
        "The desktop's scale on X11 (whole device pixels per unit, as GTK takes it): the smallest\n"
        "window and the settings sheet's preview pane grow with it.\n"
        ".TP\n"
        ".B KORVEL3D_LOG\n"
        "How much goes to standard error: \\fBerror\\fR, \\fBwarning\\fR, \\fBinfo\\fR (the default) or "
        "\\fBdebug\\fR,\n"
        "which \\fB\\-\\-verbose\\fR also chooses.\n"
        ".SH EXIT STATUS\n"
        ".TP\n"
        ".B 0\n"
        "The saver ran until it was ended, or \\fB\\-\\-help\\fR, \\fB\\-\\-version\\fR, \\fB\\-\\-gl\\-info\\fR or\n"
        "\\fB\\-\\-render\\fR did its work.\n"
        ".TP\n"
        ".B 1\n"
        "The saver cannot run: no display, a window that went away (\\fB\\-\\-window\\-id\\fR names\n"
        "none), no headless OpenGL or frames that cannot be written for \\fB\\-\\-render\\fR (a folder\n"
        "that cannot be made or written to).\n"
        ".TP\n"
        ".B 2\n"
        "An unknown option, a stray argument or a bad value (of an option or of\n"
        "\\fBXSCREENSAVER_WINDOW\\fR), wherever it stands, even beside \\fB\\-\\-help\\fR or\n"
        "\\fB\\-\\-version\\fR, with one line on standard error naming it and what it accepts.\n"
        "A preference option's bad value under XScreenSaver is the exception: the saver runs with\n"
        "that preference's default.\n"
        ".SH BUGS\n"
        "Please include the output of \\fBkorvel3d \\-\\-gl\\-info\\fR with a problem report.\n"
        ".SH COPYRIGHT\n"
        "Copyright \\(co Korvel 3D developers.\n"
        "Korvel 3D is free software under the MIT (Expat) licence.\n"
        "The glyphs of its resource archive are drawn at build time from VL Gothic\n"
        "(BSD\\-3\\-Clause; it includes M+ and Sazanami glyphs under their own free licences)\n"
        "and DejaVu Sans (Bitstream Vera licence); see the \\fILICENSE\\fR file.\n"
        ".SH SEE ALSO\n"
        ".BR xscreensaver (1),\n"
        ".BR xscreensaver\\-settings (1),\n"
        ".BR mate\\-screensaver (1)\n";
    // The page ends with a newline, as every roff line must.
    return page;
}
