// The archive's later pictures: decoded here or on the loader's thread, they end as
// the same textures the whole load makes, and what goes wrong is shown on the
// thread that uploads.
#include "resources/picture_loader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/alert_capture.h"
#include "tests/support/gl_test.h"
#include "tests/support/resource_bytes.h"

namespace {

constexpr int kSlots = 6;

class PictureLoaderTest : public GLTest {
protected:
    // Lump i: a 4 x 2 picture of colour (40 i, 0, 0) with one white pixel, so that its
    // smaller levels differ from it.
    static std::vector<ArchiveLump> Pictures() {
        std::vector<ArchiveLump> lumps;
        for (int i = 0; i < kSlots; ++i) {
            Bytes rgb;
            for (int p = 0; p < 8; ++p)
                rgb.insert(rgb.end(), {uint8_t(p == 5 ? 255 : 40 * i), 0, uint8_t(p == 5 ? 255 : 0)});
            lumps.push_back({RgbTga(4, 2, rgb), 1, 2});
        }
        return lumps;
    }
    // The loader for slots 1 on, after the atlas was loaded now.
    std::unique_ptr<PictureLoader> LoadAtlas(const char* path) {
        EXPECT_TRUE(LoadTexturesFromDataFile(path, &slots, &count, 1));
        EXPECT_NE(slots[0].glName, 0u);
        for (int i = 1; i < kSlots; ++i) EXPECT_EQ(slots[i].glName, 0u) << "slot " << i << " waits";
        std::vector<int32_t> later;
        for (int i = 1; i < count; ++i) later.push_back(i);
        return std::make_unique<PictureLoader>(path, later);
    }
    // Every level of the texture, as the driver holds it.
    static std::vector<Bytes> Levels(GLuint name) {
        std::vector<Bytes> levels;
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        for (GLint level = 0;; ++level) {
            GLint width = 0, height = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
            if (width == 0) return levels;
            levels.emplace_back(size_t(width) * height * 4);
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, levels.back().data());
        }
    }
    // What the whole load, all at once, makes of the archive.
    static std::vector<std::vector<Bytes>> LoadedAtOnce(const char* path) {
        Texture* all = new Texture[kSlots];
        int32_t n = 0;
        EXPECT_TRUE(LoadTexturesFromDataFile(path, &all, &n));
        std::vector<std::vector<Bytes>> levels;
        for (int i = 0; i < kSlots; ++i) levels.push_back(Levels(all[i].glName));
        delete[] all;
        return levels;
    }
    void TearDown() override { delete[] slots; }

    Texture* slots = new Texture[kSlots];
    int32_t count = 0;
};

TEST_F(PictureLoaderTest, PicturesFinishedHereOrOnTheThreadMatchTheWholeLoad) {
    TempFile file(BuildArchive(Pictures()));
    const auto expected = LoadedAtOnce(file.path());
    ASSERT_EQ(expected[3].size(), 3u) << "4 x 2, 2 x 1, 1 x 1";

    // Without the thread: each slot is decoded when it is asked for, and only then.
    auto here = LoadAtlas(file.path());
    here->finish(4, slots);
    EXPECT_EQ(Levels(slots[4].glName), expected[4]);
    EXPECT_EQ(slots[3].glName, 0u);
    EXPECT_TRUE(here->waiting());
    for (int i = 1; i < kSlots; ++i) here->finish(i, slots);
    EXPECT_FALSE(here->waiting());
    for (int i = 0; i < kSlots; ++i) EXPECT_EQ(Levels(slots[i].glName), expected[i]) << "slot " << i;

    // With the thread: one upload a call, never waiting, until none waits.
    auto thread = LoadAtlas(file.path());
    thread->begin();
    int calls = 0;
    while (thread->waiting() && calls < 10000) {
        int uploaded = 0;
        for (int i = 1; i < kSlots; ++i) uploaded += slots[i].glName != 0;
        thread->uploadFinished(slots);
        int after = 0;
        for (int i = 1; i < kSlots; ++i) after += slots[i].glName != 0;
        EXPECT_LE(after - uploaded, 1);
        ++calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(thread->waiting());
    for (int i = 0; i < kSlots; ++i) EXPECT_EQ(Levels(slots[i].glName), expected[i]) << "slot " << i;
}

TEST_F(PictureLoaderTest, AFailedPictureIsShownOnTheUploadingThreadAndTheRestStillCome) {
    std::vector<ArchiveLump> lumps = Pictures();
    lumps[2].data = Concat(TgaHeader(10, 3, 2, 24), {0x86, 1, 2, 3});  // one pixel too many
    lumps[3].type = 0;                                                 // no image: no picture
    TempFile file(BuildArchive(lumps));
    std::vector<CapturedAlert> alerts;
    std::vector<std::thread::id> shownOn;
    const AlertHandler before = SetAlertHandler([&](const std::string& title, const std::string& text) {
        alerts.push_back({title, text});
        shownOn.push_back(std::this_thread::get_id());
    });
    auto loader = LoadAtlas(file.path());
    loader->begin();
    // Every picture decoded on the thread, every upload here.
    for (int calls = 0; loader->waiting() && calls < 10000; ++calls) {
        loader->uploadFinished(slots);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    SetAlertHandler(before);
    EXPECT_EQ(alerts, std::vector<CapturedAlert>({{"ERROR", "Too many pixels read"}}));
    EXPECT_EQ(shownOn, std::vector<std::thread::id>({std::this_thread::get_id()}));
    EXPECT_EQ(slots[2].glName, 0u);
    EXPECT_EQ(slots[2].width, 3u) << "the failed slot keeps the sizes from its header";
    EXPECT_EQ(slots[3].glName, 0u);
    for (int i : {1, 4, 5}) EXPECT_NE(slots[i].glName, 0u) << "slot " << i;
}

TEST_F(PictureLoaderTest, EndsWhileItsThreadDecodesAndWithAnArchiveGone) {
    std::vector<ArchiveLump> lumps;
    for (int i = 0; i < kSlots; ++i) lumps.push_back({RgbTga(512, 512, Bytes(512 * 512 * 3, uint8_t(i))), 1, 0});
    auto file = std::make_unique<TempFile>(BuildArchive(lumps));
    for (int run = 0; run < 5; ++run) {
        auto loader = LoadAtlas(file->path());
        loader->begin();  // ended at once: the thread stops after the picture it is on
    }
    auto loader = LoadAtlas(file->path());
    file.reset();  // the archive is gone before anything was decoded from it
    AlertCapture alerts;
    loader->finish(1, slots);
    loader->begin();
    for (int i = 1; i < kSlots; ++i) loader->finish(i, slots);
    EXPECT_FALSE(loader->waiting());
    for (int i = 1; i < kSlots; ++i) EXPECT_EQ(slots[i].glName, 0u);
    ASSERT_EQ(alerts.alerts.size(), 1u) << "said once, for all the pictures";
    EXPECT_NE(alerts.alerts[0].text.find("can no longer be read"), std::string::npos) << alerts.alerts[0].text;
}

}  // namespace
