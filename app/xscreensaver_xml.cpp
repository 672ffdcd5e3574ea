#include "app/xscreensaver_xml.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <stdexcept>

#include "front/preference_table.h"

namespace {

// The widget id: the option's name without its dashes.
std::string Id(const char* name) {
    std::string id;
    for (const char* c = name; *c; ++c)
        if (*c != '-') id += *c;
    return id;
}

// The label the sheet shows too; a key without one is a mistake in the table.
std::string Label(const PreferenceEntry& entry) {
    if (!entry.label.text) throw std::logic_error(std::string("no label for the key ") + entry.key());
    return entry.label.text;
}

// A slider as the sheet's: the table's label, words at its ends, offered range and default.
std::string Slider(const std::string& id, const std::string& option, const PreferenceEntry& entry) {
    if (!entry.label.low || !entry.label.high)
        throw std::logic_error(std::string("no slider words for the key ") + entry.key());
    return "    <number id=\"" + id + "\" type=\"slider\" arg=\"-" + option + " %\"\n" + "            _label=\"" +
           Label(entry) + "\" _low-label=\"" + entry.label.low + "\" _high-label=\"" + entry.label.high +
           "\"\n            low=\"" + std::to_string(entry.offered->min) + "\" high=\"" +
           std::to_string(entry.offered->max) + "\" default=\"" +
           std::to_string(std::get<int32_t>(entry.defaultValue)) + "\"" +
           (entry.label.inverted ? "\n            convert=\"invert\"" : "") + "/>\n";
}

std::string Slider(const PreferenceEntry& entry) { return Slider(Id(entry.option.name), entry.option.name, entry); }

// XScreenSaver's frame-rate slider: its -delay in microseconds, shown inverted so that
// "High" is to the right. 0 (the default, passed as no option) is the display's rate.
std::string FrameRateSlider() { return Slider("delay", "delay", *FindPreference("FrameDelay")); }

std::string Hex(float component) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(std::lround(component * 255.0f)) & 0xFFu);
    return text;
}

// A colour is typed as RRGGBB; the label shows the default, since the dialog's field starts empty.
std::string ColourField(const PreferenceEntry& entry) {
    const colour4d& colour = std::get<colour4d>(entry.defaultValue);
    const std::string initial = Hex(colour.r) + Hex(colour.g) + Hex(colour.b);
    return "    <string id=\"" + Id(entry.option.name) + "\" _label=\"" + Label(entry) + " (default " + initial +
           ")\" arg=\"-" + entry.option.name + " %\"/>\n";
}

std::string Switch(const PreferenceEntry& entry) {
    const std::string name = entry.option.name;
    // The dialog passes the switch that moves away from the default.
    return "    <boolean id=\"" + Id(entry.option.name) + "\" _label=\"" + Label(entry) + "\" " +
           (std::get<bool>(entry.defaultValue) ? "arg-unset=\"-no-" + name : "arg-set=\"-" + name) + "\"/>\n";
}

// A value among named ones (the mode by its index, the glyph set by its name), by the sheet's
// words; the default passes no option.
std::string Select(const PreferenceEntry& entry) {
    std::string xml = "    <select id=\"" + Id(entry.option.name) + "\">\n";
    for (size_t i = 0; i < entry.choices.size(); ++i) {
        const PreferenceChoice& choice = entry.choices[i];
        const bool initial = entry.kind() == PreferenceKind::Whole
                                 ? std::get<int32_t>(entry.defaultValue) == static_cast<int32_t>(i)
                                 : std::get<std::string>(entry.defaultValue) == choice.name;
        xml += "      <option id=\"" + std::string(choice.name) + "\" _label=\"" + choice.label + "\"";
        if (!initial) xml += " arg-set=\"-" + std::string(entry.option.name) + " " + choice.name + "\"";
        xml += "/>\n";
    }
    return xml + "    </select>\n";
}

// XScreenSaver quotes what is typed for the shell, so the text reaches the option as one
// argument; an empty field (every text's default) passes nothing.
std::string TextField(const PreferenceEntry& entry) {
    return "    <string id=\"" + Id(entry.option.name) + "\" _label=\"" + Label(entry) + "\" arg=\"-" +
           entry.option.name + " %\"/>\n";
}

std::string Group(const char* tag, const std::vector<std::string>& widgets, size_t from, size_t to) {
    std::string xml = std::string("  <") + tag + ">\n";
    for (size_t i = from; i < to && i < widgets.size(); ++i) xml += widgets[i];
    return xml + "  </" + tag + ">\n";
}

// Columns side by side: a vgroup each inside one hgroup.
std::string Columns(const std::vector<std::vector<std::string>>& columns) {
    std::string xml = "  <hgroup>\n";
    for (const std::vector<std::string>& column : columns) {
        std::string inner = Group("vgroup", column, 0, column.size());
        // One level deeper than a top-level group.
        for (size_t at = 0; at < inner.size(); at = inner.find('\n', at) + 1) inner.insert(at, " ");
        xml += inner;
    }
    return xml + "  </hgroup>\n";
}

}  // namespace

// XScreenSaver passes an option only when its widget differs from the default given here,
// which is the store's default; the hack takes everything left out at that default.
// The dialog must fit a 1366 x 768 screen with room for a panel, so its widgets go across
// rather than down: the sliders in three columns, the mode, the first colour and the glyphs'
// set, characters, font and message under them, each where its column is shortest, the other
// colours in a row, the switches in rows of five.
std::string XScreenSaverXml() {
    std::vector<std::string> sliders = {FrameRateSlider()}, under, switches, texts;
    for (const PreferenceEntry& entry : PreferenceTable()) {
        if (!entry.option.name) continue;
        const bool named = !entry.choices.empty();
        switch (entry.kind()) {
            case PreferenceKind::Whole:
                if (named)
                    under.insert(under.begin(), Select(entry));
                else
                    sliders.push_back(Slider(entry));
                break;
            case PreferenceKind::Colour: under.push_back(ColourField(entry)); break;
            case PreferenceKind::Flag: switches.push_back(Switch(entry)); break;
            case PreferenceKind::Text:
                if (named)
                    texts.insert(texts.begin(), Select(entry));
                else
                    texts.push_back(TextField(entry));
                break;
        }
    }
    switches.push_back("    <boolean id=\"showfps\" _label=\"Show frame rate\" arg-set=\"-fps\"/>\n");
    constexpr size_t kColumns = 3;
    // A slider (its label over it) is about one and a half times as tall as a menu or a field.
    constexpr int kSliderHeight = 3, kFieldHeight = 2;
    std::vector<std::vector<std::string>> columns(kColumns);
    std::vector<int> heights(kColumns, 0);
    const size_t perColumn = (sliders.size() + kColumns - 1) / kColumns;
    for (size_t i = 0; i < sliders.size(); ++i) {
        columns[i / perColumn].push_back(sliders[i]);
        heights[i / perColumn] += kSliderHeight;
    }
    std::vector<std::string> fields;
    const size_t inColumns = std::min<size_t>(under.size(), 2);
    fields.insert(fields.end(), under.begin(), under.begin() + static_cast<std::ptrdiff_t>(inColumns));
    fields.insert(fields.end(), texts.begin(), texts.end());
    for (const std::string& field : fields) {
        const size_t shortest = static_cast<size_t>(std::min_element(heights.begin(), heights.end()) - heights.begin());
        columns[shortest].push_back(field);
        heights[shortest] += kFieldHeight;
    }

    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "\n"
        "<screensaver name=\"korvel3d\" _label=\"Korvel 3D\" gl=\"yes\">\n"
        "\n"
        "  <command arg=\"-root\"/>\n"
        "\n";
    xml += Columns(columns) + "\n";
    if (under.size() > inColumns) xml += Group("hgroup", under, inColumns, under.size()) + "\n";
    constexpr size_t kPerRow = 5;
    for (size_t row = 0; row < switches.size(); row += kPerRow) xml += Group("hgroup", switches, row, row + kPerRow);
    xml +=
        "\n"
        "  <_description>\n"
        "Columns of glyphs fall through a three-dimensional field as the camera flies on.\n"
        "\n"
        "A setting left at its default here is that default; korvel3d --configure edits\n"
        "the settings of the standalone modes, the live wallpaper and mate-screensaver.\n"
        "\n"
        "Copyright Korvel 3D developers; MIT licence.\n"
        "  </_description>\n"
        "</screensaver>\n";
    return xml;
}
