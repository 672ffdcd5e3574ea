#include "tools/overlay_pictures.h"

#include <algorithm>
#include <string>
#include <vector>

#include "glyphs/glyph_atlas.h"

namespace {

const RGB kWhite{255, 255, 255};
const RGB kPaleGreen{190, 255, 215};
const RGB kGlow{40, 210, 110};
const RGB kDimGreen{70, 215, 120};
const RGB kGreyGreen{205, 235, 215};

// One run of text in one font, size and colour.
struct Run {
    FontFace* font;
    int size;
    std::u32string text;
    int spacing;
    int bold;
    RGB colour;
};

int RunWidth(const Run& run) {
    run.font->SetPixelSize(run.size);
    return run.font->MeasureText(run.text, run.spacing, run.bold);
}

// Height of a capital at the run's size, to centre lines on their capitals.
int CapHeight(const Run& run) {
    run.font->SetPixelSize(run.size);
    GlyphBitmap g;
    return run.font->Render(U'H', run.bold, g) ? g.top : run.size * 3 / 4;
}

// The glow of a picture drawn `detail` times larger: a binomial blur of `radius` spread
// `detail` times wider. A binomial of radius r has variance r / 2, and passes add their
// variances, so passes of a small radius stand in for one wide blur (whose weights
// would overflow the integer sums).
Coverage Glow(const Coverage& source, int radius, int detail) {
    if (detail <= 1 || radius <= 0) return Blur(source, radius);
    constexpr int kPassRadius = 8;
    const int passes = std::max(1, (radius * detail * detail + kPassRadius / 2) / kPassRadius);
    Coverage glow = source;
    for (int i = 0; i < passes; ++i) glow = Blur(glow, kPassRadius);
    return glow;
}

// Draws runs side by side, the whole line centred on centreX, the capitals of
// the first run centred on capMiddleY; a glow of `glowRadius` (at detail 1) goes under it.
void DrawLine(Image& image, const std::vector<Run>& runs, int centreX, int capMiddleY, int gap, int glowRadius,
              int glowGain, int detail) {
    int width = 0;
    for (size_t i = 0; i < runs.size(); ++i) width += RunWidth(runs[i]) + (i ? gap : 0);
    const int baseline = capMiddleY + (CapHeight(runs.front()) + 1) / 2;
    std::vector<Coverage> layers;
    Coverage all(image.width, image.height);
    int pen = centreX - width / 2;
    for (const Run& run : runs) {
        Coverage layer(image.width, image.height);
        run.font->SetPixelSize(run.size);
        run.font->DrawText(layer, run.text, pen, baseline, run.spacing, run.bold);
        pen += RunWidth(run) + gap;
        for (size_t k = 0; k < layer.value.size(); ++k) all.value[k] = std::max(all.value[k], layer.value[k]);
        layers.push_back(std::move(layer));
    }
    if (glowRadius > 0) AddCoverage(image, Glow(all, glowRadius, detail), kGlow, 0, 0, glowGain);
    for (size_t i = 0; i < runs.size(); ++i) AddCoverage(image, layers[i], runs[i].colour);
}

// A hairline (`detail` pixels thick) that fades out toward its far end: from x0 (bright)
// to x1 (dark).
void FadingRule(Image& image, int x0, int x1, int y, int brightness, RGB colour, int detail) {
    Coverage rule(image.width, image.height);
    if (x0 <= x1)
        FillRamp(rule, x0, y, x1 - x0 + 1, detail, brightness, 0);
    else
        FillRamp(rule, x1, y, x0 - x1 + 1, detail, 0, brightness);
    AddCoverage(image, rule, colour);
}

Run Title(PictureFonts& f, int size, int spacing, RGB colour) {
    return Run{&f.bold, size, U"KORVEL 3D", spacing, 0, colour};
}

}  // namespace

// Every length below is at detail 1 and multiplied by d.
Image SmallBanner(PictureFonts& fonts, int d) {
    Image image(256 * d, 32 * d);
    const Run title = Title(fonts, 17 * d, 3 * d, kWhite);
    const int half = RunWidth(title) / 2;
    DrawLine(image, {title}, 128 * d, 16 * d, 0, 3, 160, d);
    FadingRule(image, 128 * d - half - 10 * d, 14 * d, 16 * d, 170, kPaleGreen, d);
    FadingRule(image, 128 * d + half + 10 * d, 241 * d, 16 * d, 170, kPaleGreen, d);
    return image;
}

Image WideBanner(PictureFonts& fonts, const std::u32string& line, int d) {
    Image image(512 * d, 32 * d);
    const Run title = Title(fonts, 15 * d, 2 * d, kWhite);
    const Run dot{&fonts.text, 15 * d, U"\u00B7", 0, 0, kDimGreen};
    const Run words{&fonts.text, 15 * d, line, 0, 0, kPaleGreen};
    DrawLine(image, {title, dot, words}, 256 * d, 16 * d, 12 * d, 3, 150, d);
    return image;
}

Image IntroUpper(PictureFonts& fonts, int d) {
    Image image(512 * d, 128 * d);
    const Run name{&fonts.bold, 66 * d, U"KORVEL", 5 * d, 0, kWhite};
    const Run dim{&fonts.bold, 66 * d, U"3D", 5 * d, 0, kPaleGreen};
    DrawLine(image, {name, dim}, 256 * d, 60 * d, 22 * d, 7, 230, d);
    const int half = (RunWidth(name) + RunWidth(dim) + 22 * d) / 2;
    FadingRule(image, 256 * d - 1, 256 * d - half - 6 * d, 108 * d, 200, kPaleGreen, d);
    FadingRule(image, 256 * d, 256 * d + half + 6 * d, 108 * d, 200, kPaleGreen, d);
    return image;
}

Image IntroLower(PictureFonts& fonts, const std::u32string& version, int d) {
    Image image(512 * d, 256 * d);
    DrawLine(image, {Run{&fonts.text, 24 * d, U"falling code in three dimensions", 0, 0, kPaleGreen}}, 256 * d, 52 * d,
             0, 4, 160, d);
    // A strip of code glyphs between fading rules, in the code's own green.
    const std::u32string strip = U"\uFF8A 7 \uFF90 \uFF7B 0 \uFF76 \uFF82 3 \uFF98 \uFF71 1 \uFF7E";
    const Run code{&fonts.glyphs, 22 * d, strip, 2 * d, 0, kDimGreen};
    const int half = RunWidth(code) / 2;
    DrawLine(image, {code}, 256 * d, 124 * d, 0, 3, 120, d);
    FadingRule(image, 256 * d - half - 14 * d, 40 * d, 124 * d, 160, kDimGreen, d);
    FadingRule(image, 256 * d + half + 14 * d, 471 * d, 124 * d, 160, kDimGreen, d);
    DrawLine(image, {Run{&fonts.text, 16 * d, U"sit back and watch the code fall", 0, 0, kGreyGreen}}, 256 * d, 186 * d,
             0, 0, 0, d);
    DrawLine(image, {Run{&fonts.text, 14 * d, U"version " + version, d, 0, kGreyGreen}}, 256 * d, 222 * d, 0, 0, 0, d);
    return image;
}

bool ClockDigits(FontFace& font, int cell, Image& out, std::string& error) {
    const int unit = cell / kAtlasCell;  // the atlas's pixels in one of ours
    const AtlasStyle atlas;
    const int bold = atlas.bold * unit;
    const int room = cell - 2 * atlas.inkMargin * unit;
    // The atlas's letter size, grown with the cell, is where the digits start.
    const int base = AtlasLetterSize(font);
    out = Image(kClockCells * cell, cell);
    const std::u32string digits = U"0123456789:";
    GlyphBitmap g;
    for (int i = 0; i < kClockCells; ++i) {
        const int size = FittingSize(font, digits[i], base * unit, bold, room, base * unit / 2);
        if (size == 0 || !font.SetPixelSize(size) || !font.Render(digits[i], bold, g)) {
            error = font.path() + ": cannot render the clock's digit " + std::string(1, static_cast<char>(digits[i]));
            return false;
        }
        const Coverage ink = CentredInCell(g.coverage, cell);
        AddCoverage(out, Glow(ink, atlas.glowRadius, unit), RGB{255, 255, 255}, i * cell, 0, 100);
        AddCoverage(out, ink, RGB{255, 255, 255}, i * cell);
    }
    return true;
}
