// Frames of the flat field drawn with glyph atlases of other sets, compared cell by cell
// with the atlas they were drawn from.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "front/default_settings.h"
#include "glyphs/atlas_maker.h"
#include "glyphs/glyph_sets.h"
#include "scene/scene_driver.h"
#include "tests/support/edge_width.h"
#include "tests/support/gl_test.h"
#include "tests/support/scene_views.h"

namespace {

class GlyphFramesTest : public GLTest {
protected:
    // A flat field of white glyphs, every line falling from the start, no drift or shading,
    // drawn for 7.5 s and then `frames` frames of 1/30 s with the atlas given (none: the
    // archive's).
    void Run(int width, int height, const AtlasPicture& atlas, int frames, int lines = 12, int glyphSize = 40) {
        if (gl.width() != width || gl.height() != height) createContext(width, height);
        srand(3);
        driver = std::make_unique<SSMAIN>(width);
        driver->Setup(true, width, height);
        ASSERT_TRUE(LoadDriverTextures(driver.get(), KORVEL_BUILD_DIR "/app/quimble.drovanets"));
        if (!atlas.empty())
            driver->UseOwnGlyphAtlas(atlas.gray.data(), atlas.cell, atlas.rows, atlas.randomRows, atlas.messageCells);
        ShareGlyphAtlas(driver.get());
        SETTINGS settings = Defaults().settings;
        settings.MODE = 1;
        settings.TOT_NUM_LINES = lines;
        settings.GLYPHSIZE = glyphSize;
        settings.SHADED2D = false;
        settings.SIDEWAYSMOTION = false;
        settings.Col1 = settings.Col2 = colour4d{1, 1, 1, 1};
        settings.BGCol = colour4d{0, 0, 0, 1};
        driver->CODE->Setup(&settings);
        driver->CODE->LIVELINES = static_cast<float>(lines);  // every line falls from the start
        driver->SetSize(width, height);
        glClearColor(0, 0, 0, 0);
        // Set up above the view (at height 25), the lines take seconds to come down into it:
        // 7.5 s in steps of a quarter second first.
        for (int i = 0; i < 30 + frames; ++i) {
            LoadHostView(width, height);
            driver->Update(i < 30 ? 0.25 : 1 / 30.0);
            driver->Draw();
        }
        capture();
    }

    // The rendered brightness of cell k of line i resampled to the atlas's cell size
    // (mirrored back when the line mirrors it), in 8 × 8 blocks.
    std::vector<double> Drawn(const ONELINE& line, int k, int cell) {
        const KORVELCODE& f = *driver->CODE;
        const float g = static_cast<float>(f.GLYPHSIZE / 100.0);  // in float, as the field has it
        const int M = static_cast<int>(0.25 / g * 56);
        const double s = gl.width() / (2 * g * M);
        const double cx = gl.width() / 2.0 + s * line.POS.x;
        const double cy = gl.height() / 2.0 + s * (line.POS.y + line.STEP + 2 * line.SIZE * k);  // from the bottom
        const double half = s * line.SIZE;
        std::vector<double> blocks(64, 0.0);
        for (int v = 0; v < cell; ++v)
            for (int h = 0; h < cell; ++h) {
                const double across = (h + 0.5) / cell, down = (v + 0.5) / cell;
                const double x = cx - half + 2 * half * (line.MIRRORED[k] ? 1 - across : across);
                const double y = cy + half - 2 * half * down;
                const int px = static_cast<int>(std::floor(x)), py = gl.height() - 1 - static_cast<int>(std::floor(y));
                if (px < 0 || py < 0 || px >= gl.width() || py >= gl.height()) return {};
                blocks[(v * 8 / cell) * 8 + h * 8 / cell] += pixel(px, py).g;
            }
        return blocks;
    }

    // What the atlas's cell draws to over black: brightness × alpha, both the texel's.
    static std::vector<double> Expected(const AtlasPicture& atlas, int index) {
        std::vector<double> blocks(64, 0.0);
        const int x0 = (index % 16) * atlas.cell, y0 = (index / 16) * atlas.cell;
        for (int v = 0; v < atlas.cell; ++v)
            for (int h = 0; h < atlas.cell; ++h) {
                const double t = atlas.gray[size_t(y0 + v) * atlas.width() + x0 + h];
                blocks[(v * 8 / atlas.cell) * 8 + h * 8 / atlas.cell] += t * t / 255;
            }
        return blocks;
    }

    static double Distance(const std::vector<double>& a, const std::vector<double>& b) {
        double sum = 0;
        for (size_t i = 0; i < a.size(); ++i) sum += std::fabs(a[i] - b[i]);
        return sum;
    }

    std::unique_ptr<SSMAIN> driver;
};

// The cells that no other line's shown cells reach into, at full opacity.
struct Seen {
    int line, k;
};
std::vector<Seen> ClearCells(const KORVELCODE& f) {
    std::vector<Seen> seen;
    for (int i = 0; i < f.LIVELINES; ++i) {
        const ONELINE& a = f.LINES[i];
        for (int k = 0; k < a.SHOWN && k <= a.LENGTH - 9; ++k) {
            const float y = a.POS.y + a.STEP + 2 * a.SIZE * k;
            bool alone = true;
            for (int j = 0; j < f.LIVELINES && alone; ++j) {
                const ONELINE& b = f.LINES[j];
                if (j == i || std::fabs(b.POS.x - a.POS.x) >= 2 * a.SIZE) continue;
                const float bottom = b.POS.y + b.STEP - b.SIZE, top = b.POS.y + b.STEP + 2 * b.SIZE * b.SHOWN;
                alone = y + a.SIZE <= bottom || y - a.SIZE >= top;
            }
            if (alone) seen.push_back({i, k});
        }
    }
    return seen;
}

TEST_F(GlyphFramesTest, EachSetDrawsOnlyItsOwnGlyphs) {
    struct Case {
        const char* set;
        const char* custom;
    };
    for (const Case c : {Case{"binary", ""}, Case{"digits", ""}, Case{"hexadecimal", ""}, Case{"dna", ""},
                         Case{"katakana", ""}, Case{"latin", ""}, Case{"custom", "αβγδεζηθλμξπσφψω"}}) {
        GlyphRequest request;
        request.set = c.set;
        request.customGlyphs = c.custom;
        const AtlasPicture atlas = MakeGlyphAtlas(request, "");
        ASSERT_FALSE(atlas.empty()) << c.set;
        const std::u32string set = c.custom[0] ? SetCharactersFrom(c.custom).characters : BuiltInSetCharacters(c.set);
        Run(960, 720, atlas, 60, 12, 60);  // cells about 42 pixels high
        const KORVELCODE& f = *driver->CODE;
        EXPECT_EQ(f.GLYPHROWS, atlas.randomRows);
        int compared = 0;
        for (const Seen& seen : ClearCells(f)) {
            const ONELINE& line = f.LINES[seen.line];
            const int cell = line.GLYPHS[seen.k][1] * 16 + line.GLYPHS[seen.k][0];
            ASSERT_LT(line.GLYPHS[seen.k][1], atlas.randomRows) << c.set;
            const std::vector<double> drawn = Drawn(line, seen.k, atlas.cell);
            if (drawn.empty()) continue;
            // The drawn cell is nearer its own character's cell than any other character's.
            const double own = Distance(drawn, Expected(atlas, cell));
            const size_t index = static_cast<size_t>(cell) % set.size();
            for (size_t other = 0; other < set.size(); ++other) {
                if (other == index) continue;
                EXPECT_LT(own, Distance(drawn, Expected(atlas, static_cast<int>(other))))
                    << c.set << ": line " << seen.line << " cell " << seen.k << " looks like character " << other
                    << ", not " << index;
            }
            ++compared;
        }
        EXPECT_GE(compared, 30) << c.set;
    }
}

TEST_F(GlyphFramesTest, At4KTheDesignsGlyphsAreAtLeastTwiceAsSharp) {
    GlyphRequest request;
    request.cell = GlyphCellFor(3840, 2160);
    const AtlasPicture sharp = MakeGlyphAtlas(request, "");
    ASSERT_FALSE(sharp.empty());
    // Same seed, same draws: the same glyphs in the same places, from either atlas. The
    // glow (at most 40 % of full ink) counts as dark: the edge is the glyph's own.
    Run(3840, 2160, AtlasPicture(), 20, 60, 40);
    const auto green = [&](int x, int y) { return int(pixel(x, y).g); };
    const double before = EdgeWidth(0, gl.width() - 1, 0, gl.height() - 1, 64, 192, green);
    Run(3840, 2160, sharp, 20, 60, 40);
    const double after = EdgeWidth(0, gl.width() - 1, 0, gl.height() - 1, 64, 192, green);
    RecordProperty("edge_before", std::to_string(before));
    RecordProperty("edge_after", std::to_string(after));
    EXPECT_GE(before / after, 2.0) << before << " px before, " << after << " px after";
}

TEST_F(GlyphFramesTest, ALineNowAndThenSpellsTheMessageTopToBottom) {
    GlyphRequest request;
    request.set = "binary";
    request.message = "KORVEL 3D";
    const AtlasPicture atlas = MakeGlyphAtlas(request, "");
    ASSERT_EQ(atlas.messageCells.size(), 9u);
    Run(640, 480, atlas, 60, 400, 20);
    const KORVELCODE& f = *driver->CODE;
    int spelling = 0;
    for (int i = 0; i < f.LIVELINES; ++i) {
        const ONELINE& line = f.LINES[i];
        // A line that spells from birth reads the message from its top cell down, still.
        const int top = line.SHOWN - 1;
        if (line.GLYPHS[top][1] * 16 + line.GLYPHS[top][0] != atlas.messageCells[0]) continue;
        if (top < 8) continue;
        bool spelled = true;
        for (int n = 0; n < 9 && spelled; ++n) {
            const int k = top - n;
            spelled = line.GLYPHS[k][1] * 16 + line.GLYPHS[k][0] == atlas.messageCells[n] && !line.MIRRORED[k] &&
                      !line.CHANGING[k];
        }
        spelling += spelled;
    }
    EXPECT_GE(spelling, 1);
    // Random draws never reach the message's own rows.
    for (int i = 0; i < f.LIVELINES; ++i)
        for (int k = 0; k < f.LINES[i].SHOWN; ++k)
            if (f.LINES[i].GLYPHS[k][1] >= atlas.randomRows) {
                bool ofMessage = false;
                for (int32_t c : atlas.messageCells)
                    ofMessage = ofMessage || c == f.LINES[i].GLYPHS[k][1] * 16 + f.LINES[i].GLYPHS[k][0];
                EXPECT_TRUE(ofMessage);
            }
}

}  // namespace
