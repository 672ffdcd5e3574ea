/*
 * Tests Korvel3DSSView, which reads preferences, builds a BasicOpenGLView with its SSMAIN driver
 * over a surface, and decides whether its screen animates. Each test gets its own temporary config
 * folder through KORVEL3D_CONFIG_DIR, so the shared preference store belongs to that test alone,
 * and data lookup points at the build's app folder. A test writes a store or installs a preference
 * source, calls init with a surface and the preview flag, then drives startAnimation and
 * animateOneFrame after advancing the stepped clock. It then checks the driver's fields and the
 * surface's swap count.
 */
#include "front/korvel3d_ss_view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/data_files.h"
#include "front/preferences.h"
#include "platform/egl/offscreen_surface.h"
#include "store/preference_store.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/stepped_clock.h"
#include "tests/support/temp_folder.h"

namespace {

// Each test has its own preference folder, and so its own shared store.
class ScreenSaverViewTest : public ::testing::Test {
protected:
    void SetUp() override { SetDataSearchFolder(KORVEL_BUILD_DIR "/app"); }
    void TearDown() override { SetDataSearchFolder(""); }

    // A store of the current version holding the user's own values.
    void StoreUserValues(bool mainMonitorOnly, int glyphSize, int mode) {
        PreferenceStore store(config.path(), "zqKorvel3D");
        bool flag = false;
        SETTINGS settings;
        ReadPreferences(store, flag, settings);  // writes the defaults and the version mark
        settings.GLYPHSIZE = glyphSize;
        settings.MODE = mode;
        // The first argument is saved as MainMonitorOnly; the other fields keep the defaults just
        // read.
        ASSERT_TRUE(WritePreferences(store, mainMonitorOnly, settings));
    }

    std::unique_ptr<Korvel3DSSView> Make(OffscreenSurface& window, bool preview = false) {
        auto view = std::make_unique<Korvel3DSSView>();
        // init builds the GL view and its driver, then reads the preferences into them.
        view->init(window, preview);
        return view;
    }

    TempFolder config;
    // Declared after config, so the folder exists when the variable is set; members are destroyed
    // in reverse order, so the variable is restored before the folder goes.
    ScopedEnvironment environment{{"KORVEL3D_CONFIG_DIR", config.path()}};
    SteppedClock clock;
};

TEST_F(ScreenSaverViewTest, PreferencesAreReadAfterTheDriverAndSetUpTheField) {
    StoreUserValues(false, 30, 1);
    OffscreenSurface window(320, 200);
    auto view = Make(window);
    ASSERT_NE(view->glView, nullptr);
    SSMAIN* driver = view->glView->ssMain;
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(view->mySettings.GLYPHSIZE, 30);
    EXPECT_EQ(driver->CODE->GLYPHSIZE, 30);
    // The stored mode 1 gives the flat field, so IS2D is set.
    EXPECT_TRUE(driver->CODE->IS2D);
    EXPECT_EQ(driver->CODE->VIEWWIDTH, 46.0f);  // the field's own flat extents for glyph size 30
    EXPECT_NE(driver->CODE->GLYPHTEX, 0u);
    EXPECT_DOUBLE_EQ(view->animationTimeInterval(), 1 / 60.0);
    // MainMonitorOnly is false here, so the screen is on.
    EXPECT_TRUE(view->ThisScreenIsOn);
    EXPECT_FALSE(driver->PREVIEW);
}

TEST_F(ScreenSaverViewTest, AnEmptyStoreGetsTheDefaults) {
    OffscreenSurface window(320, 200);
    auto view = Make(window);
    EXPECT_EQ(view->mySettings.TOT_NUM_LINES, 600);
    EXPECT_EQ(view->glView->ssMain->CODE->TOT_NUM_LINES, 600);
    PreferenceStore store(config.path(), "zqKorvel3D");
    // Reading an empty store writes the version mark along with the defaults.
    EXPECT_EQ(store.getString("version").value_or(""), "1.0");
}

TEST_F(ScreenSaverViewTest, PreviewReachesTheDriver) {
    OffscreenSurface window(320, 200);
    auto view = Make(window, true);
    EXPECT_TRUE(view->isPreview());
    EXPECT_TRUE(view->glView->isPreview);
    EXPECT_TRUE(view->glView->ssMain->PREVIEW);
}

TEST_F(ScreenSaverViewTest, AHostsPreferenceSourceReplacesTheStoreAndWritesNothing) {
    OffscreenSurface window(320, 200);
    auto view = std::make_unique<Korvel3DSSView>();
    // Set before init, this source fills the settings in place of the store and leaves the flag as
    // it is.
    view->setPreferenceSource([](bool&, SETTINGS& settings) { settings.TOT_NUM_LINES = 77; });
    view->init(window, false);
    EXPECT_EQ(view->glView->ssMain->CODE->TOT_NUM_LINES, 77);
    EXPECT_EQ(ReadWholeFile(config / "zqKorvel3D"), "") << "the store is neither read nor written";
}

TEST_F(ScreenSaverViewTest, EveryTickAnimatesWhileTheRuleAllows) {
    OffscreenSurface window(320, 200);
    auto view = Make(window);
    view->startAnimation();
    EXPECT_TRUE(view->isAnimating());
    for (int tick = 0; tick < 3; ++tick) {
        clock.advance(1 / 60.0);
        view->animateOneFrame();
    }
    // Three ticks of 1/60 s give three swaps and a total of 3/60 s.
    EXPECT_EQ(window.swapCount(), 3);
    EXPECT_NEAR(view->glView->ssMain->TOTALTIME, 3 / 60.0, 1e-9);
}

TEST_F(ScreenSaverViewTest, MainDisplayRule) {
    StoreUserValues(true, 15, 0);
    // LEFT, number 3, is the main monitor; the first surface sits on RIGHT, number 7.
    const Monitor left{3, "LEFT", {0, 0, 1920, 1080}, true};
    OffscreenSurface elsewhere(320, 200);
    elsewhere.setMainMonitor(left);
    elsewhere.setMonitor(Monitor{7, "RIGHT", {1920, 0, 1920, 1080}, false});
    auto off = Make(elsewhere);
    EXPECT_TRUE(off->MainMonitorOnly);
    off->startAnimation();
    // startAnimation has already turned the screen off, because the surface's monitor number
    // differs from the main one's.
    EXPECT_FALSE(off->ThisScreenIsOn);
    clock.advance(1 / 60.0);
    off->animateOneFrame();  // the first tick stops it before any animation step
    EXPECT_FALSE(off->isAnimating());
    EXPECT_EQ(elsewhere.swapCount(), 0);

    OffscreenSurface main(320, 200);
    main.setMainMonitor(left);
    main.setMonitor(left);
    auto onMain = Make(main);
    onMain->startAnimation();
    // The surface's monitor is the main one, so the screen is on.
    EXPECT_TRUE(onMain->ThisScreenIsOn);

    // A surface on no monitor gives number 0, the same as a display without a main monitor.
    OffscreenSurface nowhere(320, 200);
    nowhere.setMonitor(std::nullopt);
    nowhere.setMainMonitor(std::nullopt);
    auto on = Make(nowhere);
    on->startAnimation();
    EXPECT_TRUE(on->ThisScreenIsOn);
    clock.advance(1 / 60.0);
    on->animateOneFrame();
    EXPECT_TRUE(on->isAnimating());
    // 0 matches 0, so the rule lets it animate and the tick draws one frame.
    EXPECT_EQ(nowhere.swapCount(), 1);
}

TEST_F(ScreenSaverViewTest, WithoutAContextTheViewLogsAndStaysBlank) {
    // A surface that can give no context (a window whose visual OpenGL cannot use).
    struct NoContext : GLSurface {
        Rect contentBounds() const override { return {0, 0, 320, 200}; }
        std::optional<Monitor> monitor() const override { return std::nullopt; }
        std::optional<Monitor> mainMonitor() const override { return std::nullopt; }
        std::unique_ptr<GLContext> createContext(const PixelFormat&) override { return nullptr; }
    } surface;
    auto view = std::make_unique<Korvel3DSSView>();
    // Only the output of init is captured, so the error line is the one init writes.
    testing::internal::CaptureStderr();
    view->init(surface, false);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Error: OpenGL Screen Saver failed to initialize its OpenGL view!\n"), std::string::npos);
    EXPECT_EQ(view->glView, nullptr);
    view->startAnimation();
    view->animateOneFrame();  // does nothing, fails nothing
    PreferenceStore store(config.path(), "zqKorvel3D");
    EXPECT_FALSE(store.getString("version").has_value());  // no preferences were read
}

TEST_F(ScreenSaverViewTest, ResizingTheViewReachesTheDriver) {
    OffscreenSurface window(320, 200);
    auto view = Make(window);
    view->startAnimation();
    clock.advance(1 / 60.0);
    view->animateOneFrame();
    window.resize(200, 100);
    view->setFrameSize(200, 100);  // sub-views follow
    clock.advance(1 / 60.0);
    view->animateOneFrame();
    EXPECT_EQ(view->glView->ssMain->WIDTH, 200);
    EXPECT_EQ(view->glView->ssMain->HEIGHT, 100);
}

TEST_F(ScreenSaverViewTest, TheGlyphSettingsChooseTheAtlasTheLinesDrawFrom) {
    TempFolder cache;
    // The drawn atlas is cached under this temporary folder instead of the user's cache.
    ScopedEnvironment cacheHome{{"XDG_CACHE_HOME", cache.path()}};
    OffscreenSurface window(320, 200);
    auto view = std::make_unique<Korvel3DSSView>();
    // The binary set is drawn at run time, so the driver gets an atlas of its own, one row high.
    view->setPreferenceSource([](bool&, SETTINGS& settings) { settings.GLYPHSET = "binary"; });
    view->init(window, false);
    SSMAIN* driver = view->glView->ssMain;
    ASSERT_TRUE(driver->HasOwnGlyphAtlas());
    EXPECT_EQ(driver->CODE->GLYPHTEX, driver->OWNGLYPHS.glName);
    EXPECT_EQ(driver->CODE->GLYPHROWS, 1);
    for (int i = 0; i < driver->CODE->TOT_NUM_LINES; ++i) EXPECT_EQ(driver->CODE->LINES[i].GLYPHS[0][1], 0);
    EXPECT_TRUE(std::filesystem::is_directory(cache / "korvel3d")) << "the drawn atlas is kept";
    // At 320 × 200 the atlas is 16 cells of 32 pixels, 512 wide.
    EXPECT_EQ(driver->OWNGLYPHS.width, 16u * 32);

    // Grown to 4K: the same lines, their glyphs now from 80-pixel cells.
    const ONELINE* lines = driver->CODE->LINES;
    view->setFrameSize(3840, 2160);
    // The atlas is redrawn for the new size, while the lines keep the same array and read from the
    // new texture.
    EXPECT_EQ(driver->CODE->LINES, lines);
    EXPECT_EQ(driver->OWNGLYPHS.width, 16u * 80);
    EXPECT_EQ(driver->CODE->GLYPHTEX, driver->OWNGLYPHS.glName);
    EXPECT_EQ(driver->CODE->GLYPHROWS, 1);
    // The size goes back so that the later checks start from the small frame.
    view->setFrameSize(320, 200);

    // Back to the design's set: the archive's atlas, its eight rows, nothing of its own.
    view->mySettings.GLYPHSET = "design";
    // settingsChanged applies mySettings. The driver is taken from the view again afterwards, so
    // the checks hold whether or not it was rebuilt.
    view->settingsChanged();
    driver = view->glView->ssMain;
    EXPECT_FALSE(driver->HasOwnGlyphAtlas());
    EXPECT_EQ(driver->CODE->GLYPHTEX, driver->TEXTURES[0].glName);
    EXPECT_EQ(driver->CODE->GLYPHROWS, 8);
    // Eight rows make each cell 1/8 = 0.125 of the atlas height.
    EXPECT_FLOAT_EQ(driver->CODE->CELLH, 0.125f);

    // A message: the design's glyphs drawn at run time, with the message's rows below them.
    view->mySettings.MESSAGE = "hello";
    view->settingsChanged();
    driver = view->glView->ssMain;
    ASSERT_TRUE(driver->HasOwnGlyphAtlas());
    EXPECT_EQ(driver->CODE->GLYPHROWS, 8);
    // The message's rows sit below the eight glyph rows: ATLASROWS 16 − GLYPHROWS 8 = 8. There are
    // five cells, as many as the characters of hello.
    EXPECT_EQ(driver->CODE->ATLASROWS, 16);
    EXPECT_EQ(driver->CODE->MESSAGECELLS.size(), 5u);
}

}  // namespace
