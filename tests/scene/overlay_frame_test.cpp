// The overlay drawn on the headless Mesa context with the real resource archive.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/png_file.h"
#include "front/default_settings.h"
#include "resources/texture_set.h"
#include "scene/clock.h"
#include "scene/scene_driver.h"
#include "tests/support/edge_width.h"
#include "tests/support/gl_test.h"
#include "tests/support/scene_views.h"
#include "tests/support/scoped_environment.h"

namespace {

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // pixels, inclusive, top row 0
    bool empty() const { return right < 0; }
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

enum class Layer { Clock, Intro, Banners, All };

class OverlayFrameTest : public GLTest {
protected:
    void SetUp() override {
        SetClockTimeSource([]() -> std::time_t { return 9 * 3600 + 5 * 60 + 3; });  // 09:05:03
    }
    void TearDown() override { SetClockTimeSource(nullptr); }

    ScopedEnvironment timeZone{{"TZ", "UTC"}};

    // One overlay frame over an empty field, with only the chosen layer in view.
    // The fragments the last Render drew (the field is empty: all of them the overlay's).
    GLuint fragments = 0;

    void Render(int width, int height, Layer layer, bool cutToInk = true) {
        if (gl.width() != width) createContext(width, height);
        srand(1);
        SSMAIN driver(width);
        driver.Setup(false, width, height);
        ASSERT_TRUE(LoadDriverTextures(&driver, KORVEL_BUILD_DIR "/app/quimble.drovanets"));
        SETTINGS settings = Defaults().settings;
        settings.TOT_NUM_LINES = 0;
        settings.SHOWCLOCK = layer == Layer::Clock || layer == Layer::All;
        driver.CODE->Setup(&settings);
        driver.SetSize(width, height);
        driver.INTRODONE = !(layer == Layer::Intro || layer == Layer::All);
        driver.INTROFADEA = driver.INTROFADEB = 1.0f;
        driver.TOTALTIME = 9;  // both pictures full
        if (layer == Layer::Banners || layer == Layer::All) {
            driver.BANNERSHOWN = true;  // resting on the bottom edge
            driver.BANNERPOS = Make2DPoint(0, 5);
            driver.BANNERSLOT = 4;
        }
        driver.cutPicturesToInk = cutToInk;
        glClearColor(0, 0, 0, 0);
        LoadHostView(width, height);
        GLuint query = 0;
        glGenQueries(1, &query);
        glBeginQuery(GL_SAMPLES_PASSED, query);
        driver.Draw();  // FRAMETIME 0: nothing glides
        glEndQuery(GL_SAMPLES_PASSED);
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &fragments);
        glDeleteQueries(1, &query);
        capture();
    }

    Box Lit(int x0 = 0, int x1 = -1) {
        if (x1 < 0) x1 = gl.width() - 1;
        Box box;
        for (int y = 0; y < gl.height(); ++y)
            for (int x = x0; x <= x1; ++x) {
                const RGBA p = pixel(x, y);
                if (p.r + p.g + p.b == 0) continue;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        return box;
    }

    void Keep(const std::string& name) {
        std::string error;
        EXPECT_TRUE(WritePNG(name, gl.width(), gl.height(), pixels, &error)) << error;
    }

    // How wide the edges of letters are in columns x0 to x1 of the box, by one channel
    // (0 red, 1 green, 2 blue).
    double EdgeWidth(const Box& box, int x0, int x1, int channel, int dark, int bright) {
        return ::EdgeWidth(x0, x1, box.top, box.bottom, dark, bright, [&](int x, int y) {
            const RGBA p = pixel(x, y);
            return channel == 0 ? p.r : channel == 1 ? p.g : p.b;
        });
    }

    // The pixels of a column band, for comparing glyphs.
    std::vector<uint8_t> Band(int x0, int width) {
        std::vector<uint8_t> band;
        for (int y = 0; y < gl.height(); ++y)
            for (int x = x0; x < x0 + width; ++x) {
                const RGBA p = pixel(x, y);
                band.insert(band.end(), {p.r, p.g, p.b});
            }
        return band;
    }
};

TEST_F(OverlayFrameTest, ClockGlyphsSitWhereTheLayoutPutsThemInTheHighlightColour) {
    Render(1024, 768, Layer::Clock);
    Keep("overlay_clock_1024.png");
    // Eight 90 x 90 glyphs from x = 228.5, each 67.5 further, y from 339 to 429.
    const Box all = Lit();
    ASSERT_FALSE(all.empty());
    EXPECT_GE(all.left, 228);
    EXPECT_LE(all.right, 791);
    EXPECT_GE(all.top, 339);
    EXPECT_LE(all.bottom, 429);

    int brightest = 0;
    for (int y = 339; y <= 429; ++y)
        for (int x = 228; x <= 791; ++x) {
            const RGBA p = pixel(x, y);
            if (p.g == 0) continue;
            brightest = std::max<int>(brightest, p.g);
            // (0.4, 1.0, 0.8) at some strength over black.
            EXPECT_NEAR(p.r, 0.4 * p.g, 2.5) << x << "," << y;
            EXPECT_NEAR(p.b, 0.8 * p.g, 2.5) << x << "," << y;
        }
    // A full-brightness texel at alpha 0.75 gives 0.75 of the highlight's green.
    EXPECT_NEAR(brightest, 0.75 * 255, 3);

    // The middle half of each glyph belongs to it alone: every one has ink, the two
    // zeros drawn at the same sub-pixel phase (glyphs 0 and 6) are the same but for
    // the mipmap blend (the renderer picks its level per 2 x 2 pixels, and the zeros lie
    // an odd number of pixels apart), and different cells differ.
    std::vector<std::vector<uint8_t>> glyphs;
    for (int k = 0; k < 8; ++k) {
        const int x0 = static_cast<int>(228.5 + 67.5 * k + 22.5 + 1);
        EXPECT_FALSE(Lit(x0, x0 + 43).empty()) << "glyph " << k;
        glyphs.push_back(Band(x0, 43));
    }
    const auto difference = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int most = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) most = std::max(most, std::abs(a[i] - b[i]));
        return most;
    };
    EXPECT_LE(difference(glyphs[0], glyphs[6]), 4);   // 0 and 0
    EXPECT_GE(difference(glyphs[0], glyphs[4]), 64);  // 0 and 5
    EXPECT_GE(difference(glyphs[2], glyphs[4]), 64);  // separator and 5
    EXPECT_GE(difference(glyphs[0], glyphs[2]), 64);  // 0 and separator
}

TEST_F(OverlayFrameTest, ClockIntroAndBannersScaleWithTheView) {
    Render(1024, 768, Layer::All);
    Keep("overlay_1024.png");
    Render(2048, 1536, Layer::All);
    Keep("overlay_2048.png");

    for (Layer layer : {Layer::Clock, Layer::Intro, Layer::Banners}) {
        SCOPED_TRACE(static_cast<int>(layer));
        Render(1024, 768, layer);
        const Box small = Lit();
        Render(2048, 1536, layer);
        const Box large = Lit();
        ASSERT_FALSE(small.empty());
        EXPECT_NEAR(large.left, 2 * small.left, 2);
        EXPECT_NEAR(large.top, 2 * small.top, 2);
        EXPECT_NEAR(large.width(), 2 * small.width(), 3);
        EXPECT_NEAR(large.height(), 2 * small.height(), 3);
    }
}

// The small banner's title on 720p and 4K screens: three times as tall on the screen
// three times as tall, and as sharp, its letters' edges as narrow in pixels. A picture
// stretched from its old 32-pixel height would blur each edge over about three pixels.
TEST_F(OverlayFrameTest, BannersAt4KAreThreeTimesTheirHeightAt720pAndAsSharp) {
    struct Measure {
        Box banner;
        double edgeWidth = 0;  // pixels between dark and bright across a letter's edge, on average
    };
    const auto measure = [this](int width, int height) {
        Render(width, height, Layer::Banners);
        Measure m;
        const int bannerWidth = static_cast<int>(256 * std::min(width / 1024.0, height / 768.0));
        m.banner = Lit(0, bannerWidth - 1);
        // The title's middle: the fading rules at either side are soft by design. The glow
        // is green: red is the letters alone.
        m.edgeWidth = EdgeWidth(m.banner, bannerWidth * 3 / 10, bannerWidth * 7 / 10, 0, 51, 204);
        return m;
    };
    const Measure hd = measure(1280, 720);
    Keep("banners_720.png");
    const Measure uhd = measure(3840, 2160);
    Keep("banners_2160.png");
    ASSERT_FALSE(hd.banner.empty());
    ASSERT_FALSE(uhd.banner.empty());
    EXPECT_NEAR(uhd.banner.height(), 3 * hd.banner.height(), 3);
    EXPECT_GE(hd.banner.height(), 10);
    EXPECT_NEAR(2159 - uhd.banner.bottom, 3 * (719 - hd.banner.bottom), 3)
        << "its margin above the bottom edge grows too";
    EXPECT_LT(uhd.edgeWidth, 1.5);
    EXPECT_LT(hd.edgeWidth, 1.5);
}

// The clock at 4K from its own picture of 256-pixel digit cells: its digits are some 190
// pixels tall, and their strokes' edges stay under a pixel wide (the atlas's 32-pixel
// cells, stretched, spread each over about six).
// The intro and the banners are drawn only where their pictures have ink: the same pixels,
// but for the renderer's rounding of the cut pieces' texture coordinates (up to 2 of 255 on
// a few pixels), at every size from a preview pane to 4K; from 1080p up (where the filter
// reads fine levels, whose ink is sparse) for far fewer fragments.
TEST_F(OverlayFrameTest, PicturesCutToTheirInkDrawTheSamePixelsForFarFewerFragments) {
    for (const auto& [width, height] :
         {std::pair{320, 180}, std::pair{640, 360}, std::pair{1920, 1080}, std::pair{3840, 2160}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        Render(width, height, Layer::All, false);
        const std::vector<uint8_t> whole = Band(0, width);
        const GLuint wholeFragments = fragments;
        Render(width, height, Layer::All, true);
        const std::vector<uint8_t> cut = Band(0, width);
        ASSERT_EQ(cut.size(), whole.size());
        int most = 0;
        long differ = 0;
        for (size_t i = 0; i < cut.size(); i += 3) {
            int d = 0;
            for (size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(int(cut[i + c]) - int(whole[i + c])));
            most = std::max(most, d);
            differ += d > 0;
        }
        EXPECT_LE(most, 2) << differ << " pixels differ";
        EXPECT_LE(differ, long(width) * height / 1000);
        EXPECT_GT(Lit().width(), width / 2);  // the pictures are there
        EXPECT_LE(fragments, wholeFragments);
        if (height >= 1080) {
            EXPECT_LT(fragments, wholeFragments * 0.6) << fragments << " of " << wholeFragments;
        }
    }
}

TEST_F(OverlayFrameTest, ClockDigitsAreSharpAt4K) {
    Render(3840, 2160, Layer::Clock);
    const Box clock = Lit();
    ASSERT_FALSE(clock.empty());
    EXPECT_GT(clock.height(), 150);
    // The ink at full strength is 0.75 of the highlight's green; its glow stays under half.
    const int ink = static_cast<int>(0.75 * 255);
    EXPECT_LT(EdgeWidth(clock, clock.left, clock.right, 1, ink * 45 / 100, ink * 85 / 100), 2.5);
}

}  // namespace

// The saver's first frames as a host draws them, from the starting state: the intro
// still at no opacity, the banners out of view.
class FirstFramesTest : public GLTest {
protected:
    static constexpr int kWidth = 640, kHeight = 360;
    void SetUp() override { createContext(kWidth, kHeight); }

    std::unique_ptr<SSMAIN> Driver(bool preview, bool clock, bool everyPictureNow) {
        srand(3);
        auto driver = std::make_unique<SSMAIN>(kWidth);
        driver->Setup(preview, kWidth, kHeight);
        const char* archive = KORVEL_BUILD_DIR "/app/quimble.drovanets";
        if (everyPictureNow)
            EXPECT_TRUE(LoadTexturesFromDataFile(archive, &driver->TEXTURES, &driver->NUMTEXTURES));
        else
            EXPECT_TRUE(LoadDriverTextures(driver.get(), archive));
        SETTINGS settings = Defaults().settings;
        settings.SHOWCLOCK = clock;
        driver->CODE->Setup(&settings);
        ShareGlyphAtlas(driver.get());
        return driver;
    }
    void Frame(SSMAIN* driver) {
        driver->Update(1 / 60.0);
        LoadHostView(kWidth, kHeight);
        driver->Draw();
        capture();
    }
    static std::vector<int> Uploaded(const SSMAIN& driver) {
        std::vector<int> slots;
        for (int i = 0; i < driver.NUMTEXTURES; ++i)
            if (driver.TEXTURES[i].glName != 0) slots.push_back(i);
        return slots;
    }
};

TEST_F(FirstFramesTest, TheFirstFrameWaitsForNoPictureItDoesNotShow) {
    for (bool clock : {false, true}) {
        SCOPED_TRACE(clock ? "clock" : "no clock");
        auto whole = Driver(false, clock, true);
        Frame(whole.get());
        const std::vector<uint8_t> expected = pixels;

        auto later = Driver(false, clock, false);
        Frame(later.get());
        EXPECT_EQ(Uploaded(*later), clock ? std::vector<int>({0, 6}) : std::vector<int>({0}));
        EXPECT_TRUE(later->PicturesWaiting());
        EXPECT_TRUE(pixels == expected) << "the same first frame";

        // From the second frame on the rest arrive, one a frame at most while no frame
        // shows one (a frame that shows a picture still on its way finishes it too).
        for (int frame = 0; frame < 2000 && later->PicturesWaiting(); ++frame) {
            const size_t before = Uploaded(*later).size();
            Frame(later.get());
            if (later->INTROFADEA <= 0) {
                EXPECT_LE(Uploaded(*later).size(), before + 1);
            }
        }
        EXPECT_EQ(Uploaded(*later), std::vector<int>({0, 1, 2, 3, 4, 5, 6}));
    }
}

TEST_F(FirstFramesTest, APreviewDecodesNoPictureItNeverShows) {
    auto preview = Driver(true, false, false);
    for (int frame = 0; frame < 30; ++frame) Frame(preview.get());
    EXPECT_EQ(Uploaded(*preview), std::vector<int>({0}));
}
