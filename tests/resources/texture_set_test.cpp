/*
 * Checks two things: how decoded TGA pixels become OpenGL textures, and how the loader fills the
 * scene's six texture slots from an archive. Archives are built in memory from one-pixel or
 * hand-made TGA lumps, written to temporary files, and loaded through LoadTexturesFromDataFile
 * into a Slots holder. Each result is then read back from OpenGL, both pixel bytes and filter
 * parameters, and compared with what the alpha mode and slot index call for. Alerts are captured
 * so a test can require none, or exactly one.
 */
#include "resources/texture_set.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/support/alert_capture.h"
#include "tests/support/gl_test.h"
#include "tests/support/resource_bytes.h"

namespace {

// The scene driver's slot array: six empty slots until a load replaces them.
struct Slots {
    // Six default textures stand for the driver's empty slots; a load is expected to swap in its
    // own array, and the destructor deletes whichever array is held then.
    Slots() : array(new Texture[6]) {}
    ~Slots() { delete[] array; }
    Texture* array;
    // Starts at -1 so a test can tell a count the loader wrote from one it left alone.
    int32_t count = -1;
};

class TextureSetTest : public GLTest {
protected:
    // The RGBA bytes OpenGL holds for a texture name.
    static Bytes Uploaded(GLuint name) {
        glBindTexture(GL_TEXTURE_2D, name);
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        // Four bytes a pixel because the read below asks for GL_RGBA unsigned bytes; the 5 x 1
        // test image needs 20.
        Bytes rgba(size_t(width) * height * 4);
        // Alignment 1 makes OpenGL write rows back to back, so the buffer sized width x height x 4
        // is filled exactly, with no row padding.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }
    static GLint Parameter(GLuint name, GLenum which) {
        glBindTexture(GL_TEXTURE_2D, name);
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, which, &value);
        return value;
    }
    // The glyph atlas (slot 0, and BuildTexture by default) is filtered linearly; the
    // overlay's pictures after it have mipmaps, all their levels built.
    static void ExpectBuilt(const Texture& t, bool mipmaps = false) {
        // A built texture has handed its pixels to OpenGL and given up the buffer, so pixels must
        // be null.
        EXPECT_EQ(t.pixels, nullptr);
        ASSERT_NE(t.glName, 0u);
        EXPECT_TRUE(glIsTexture(t.glName));
        EXPECT_EQ(Parameter(t.glName, GL_TEXTURE_WRAP_S), GL_CLAMP);
        EXPECT_EQ(Parameter(t.glName, GL_TEXTURE_WRAP_T), GL_CLAMP);
        EXPECT_EQ(Parameter(t.glName, GL_TEXTURE_MIN_FILTER), mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        EXPECT_EQ(Parameter(t.glName, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    }
    // Slots from kFirstMipmappedSlot onward are checked for mipmap filtering, earlier ones for
    // plain linear filtering.
    static bool Mipmapped(int slot) { return slot >= kFirstMipmappedSlot; }
    static void ExpectEmpty(const Texture& t) {
        EXPECT_EQ(t.pixels, nullptr);
        EXPECT_EQ(t.glName, 0u);
    }
    // A decoded texture as the decoder leaves it.
    static void Decoded(Texture* t, uint32_t width, uint32_t height, uint32_t bits, const Bytes& bytes) {
        t->width = width;
        t->height = height;
        t->bitsPerPixel = bits;
        // Allocated with malloc and copied from bytes; ExpectBuilt later requires the build to
        // have left pixels null.
        t->pixels = static_cast<uint8_t*>(std::malloc(bytes.size()));
        std::memcpy(t->pixels, bytes.data(), bytes.size());
    }
};

// Black (the first pixel), black, red 0 green 0 blue 1, red 200 green 10 blue 50, white.
const Bytes kRgb = {0, 0, 0, 0, 0, 0, 0, 0, 1, 200, 10, 50, 255, 255, 255};

Bytes WithAlpha(const Bytes& rgb, const Bytes& alpha) {
    Bytes rgba;
    // The pixel count comes from alpha, one byte a pixel, and rgb must hold three bytes for each;
    // for example, kRgb's pixel 3 with alpha 200 gives 200, 10, 50, 200.
    for (size_t p = 0; p < alpha.size(); ++p) {
        rgba.insert(rgba.end(), {rgb[3 * p], rgb[3 * p + 1], rgb[3 * p + 2], alpha[p]});
    }
    return rgba;
}

TEST_F(TextureSetTest, BuildTextureMakesAlphaByMode) {
    // Mode 1 keys out pixels 0 and 1, which equal black exactly, while pixel 2 differs by one blue
    // step and stays opaque; mode 0 and the out-of-range modes 3 and -1 leave every pixel at 255.
    const struct {
        int mode;
        Bytes alpha;
    } cases[] = {
        {1, {0, 0, 255, 255, 255}},  // colour key: the first pixel's colour, exactly
        {2, {0, 0, 1, 200, 255}},    // brightness: the largest component
        {0, {255, 255, 255, 255, 255}}, {3, {255, 255, 255, 255, 255}}, {-1, {255, 255, 255, 255, 255}},
    };
    // Each case decodes a fresh copy of kRgb, because building gives up the texture's pixel
    // buffer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Texture t;
        Decoded(&t, 5, 1, 24, kRgb);
        ASSERT_TRUE(BuildTexture(&t, c.mode));
        ExpectBuilt(t);
        EXPECT_EQ(Uploaded(t.glName), WithAlpha(kRgb, c.alpha));
    }
}

TEST_F(TextureSetTest, BuildTextureUploadsRowsInStoredOrder) {
    Texture t;
    const Bytes rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};  // 3 x 2
    Decoded(&t, 3, 2, 24, rgb);
    // Mode 0 gives full alpha, so the upload must equal the six stored pixels in the same order,
    // with no row flip.
    ASSERT_TRUE(BuildTexture(&t, 0));
    EXPECT_EQ(Uploaded(t.glName), WithAlpha(rgb, Bytes(6, 255)));
}

// A 32-bit image is read 4 bytes a pixel; its own alpha gives way to the mode.
TEST_F(TextureSetTest, BuildTextureReads32BitPixelsWhole) {
    Texture t;
    Decoded(&t, 2, 1, 32, {200, 10, 50, 7, 0, 30, 0, 9});
    // Mode 2 replaces the stored alphas 7 and 9 with each pixel's largest component, 200 and 30;
    // reading three bytes a pixel would give the second pixel 7, 0, 30 instead.
    ASSERT_TRUE(BuildTexture(&t, 2));
    EXPECT_EQ(Uploaded(t.glName), Bytes({200, 10, 50, 200, 0, 30, 0, 30}));
}

// Six one-pixel images, lump i of colour (10 i, 0, 0).
std::vector<ArchiveLump> SixImages() {
    std::vector<ArchiveLump> lumps;
    // Every lump starts as an image that uploads opaque, as (10 i, 0, 0, 255); each test changes
    // single lumps from there.
    for (int i = 0; i < 6; ++i) lumps.push_back({RgbTga(1, 1, {uint8_t(10 * i), 0, 0}), 1, 0});
    return lumps;
}

TEST_F(TextureSetTest, LoadsEveryImageLumpIntoTheSlotOfItsIndex) {
    std::vector<ArchiveLump> lumps = SixImages();
    lumps[2].type = 0;  // not an image: slot 2 stays empty
    lumps[1].alphaMode = 1;
    TempFile file(BuildArchive(lumps));
    Slots slots;
    Texture* const before = slots.array;
    AlertCapture alerts;
    ASSERT_TRUE(LoadTexturesFromDataFile(file.path(), &slots.array, &slots.count));
    // The loader replaces the caller's array rather than filling it in place.
    EXPECT_NE(slots.array, before);
    // The count is the number of lumps, 6, even though slot 2 holds no texture.
    EXPECT_EQ(slots.count, 6);
    EXPECT_TRUE(alerts.alerts.empty());
    ExpectEmpty(slots.array[2]);
    for (int i : {0, 1, 3, 4, 5}) {
        SCOPED_TRACE(i);
        ExpectBuilt(slots.array[i], Mipmapped(i));
        const uint8_t alpha = i == 1 ? 0 : 255;  // a one-pixel image keyed by its own colour
        EXPECT_EQ(Uploaded(slots.array[i].glName), Bytes({uint8_t(10 * i), 0, 0, alpha}));
    }
}

TEST_F(TextureSetTest, AFailingLumpStopsTheLoadWithTheSlotsBeforeItBuilt) {
    std::vector<ArchiveLump> lumps = SixImages();
    // The run-length header 0x84 means a run of five, one past the four pixels a 2 x 2 image
    // holds.
    lumps[3].data = Concat(TgaHeader(10, 2, 2, 24), {0x84, 1, 2, 3});  // one pixel too many
    TempFile file(BuildArchive(lumps));
    Slots slots;
    AlertCapture alerts;
    EXPECT_FALSE(LoadTexturesFromDataFile(file.path(), &slots.array, &slots.count));
    EXPECT_EQ(slots.count, 6);
    EXPECT_EQ(alerts.alerts, std::vector<CapturedAlert>({{"ERROR", "Too many pixels read"}}));
    // Lumps load in index order and the first failure ends the load, so slots 0 to 2 are built and
    // 3 to 5 hold no texture.
    for (int i : {0, 1, 2}) ExpectBuilt(slots.array[i], Mipmapped(i));
    for (int i : {3, 4, 5}) ExpectEmpty(slots.array[i]);
    EXPECT_EQ(slots.array[3].width, 2u) << "the failed slot keeps the sizes from its header";
}

TEST_F(TextureSetTest, AShortArchiveStillGivesSixSlots) {
    // With zero lumps the load still succeeds with count 0; either way the six slots exist, and
    // those past the last lump stay empty.
    for (size_t lumps : {0u, 2u}) {
        SCOPED_TRACE(lumps);
        std::vector<ArchiveLump> images = SixImages();
        images.resize(lumps);
        TempFile file(BuildArchive(images));
        Slots slots;
        ASSERT_TRUE(LoadTexturesFromDataFile(file.path(), &slots.array, &slots.count));
        EXPECT_EQ(slots.count, int32_t(lumps));
        for (size_t i = 0; i < lumps; ++i) ExpectBuilt(slots.array[i], Mipmapped(int(i)));
        for (size_t i = lumps; i < 6; ++i) ExpectEmpty(slots.array[i]);
    }
}

TEST_F(TextureSetTest, AnArchiveThatCannotBeOpenedLeavesTheSlotsAlone) {
    Bytes bytes = BuildArchive(SixImages());
    bytes.push_back(0);  // one byte more than SIZECHECK allows
    TempFile file(bytes);
    Slots slots;
    Texture* const before = slots.array;
    for (const char* path : {file.path(), "/nonexistent/quimble.drovanets"}) {
        // An oversized file and a missing path both fail before the array or count is written, so
        // the caller's six slots and the -1 count survive.
        EXPECT_FALSE(LoadTexturesFromDataFile(path, &slots.array, &slots.count));
        EXPECT_EQ(slots.array, before);
        EXPECT_EQ(slots.count, -1);
    }
}

}  // namespace
