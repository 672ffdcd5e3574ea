/*
 * Checks the two TGA decoders on hand-built images: LoadTGA2 reads from an open std::ifstream and
 * LoadTGA from a path. Uncompressed (type 2) and run-length (type 10) images of 24 or 32 bits
 * decode. Pixels come out with blue and red swapped into RGB order and rows in stored order, and
 * the stream is left just past the image. Colour-mapped, greyscale and 16-bit images are refused.
 * One shared list of malformed files is fed to both decoders: each must fail with exactly one
 * alert and no pixel buffer, and the path-taking one must also close its file.
 */
#include "resources/tga_loader.h"

#include <GL/gl.h>
#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/alert_capture.h"
#include "tests/support/resource_bytes.h"

namespace {

// The alert that every refused image type or extra header field gives.
const CapturedAlert kInvalidImage{"Invalid Image", "TGA file be type 2 or type 10 "};

CapturedAlert Error(const char* text) { return {"ERROR", text}; }

// Gives a braced list the Bytes type, so it can be passed as image data or compared with decoded
// bytes.
Bytes Pixels(std::vector<uint8_t> bytes) { return bytes; }

// Decodes bytes through the stream family, as the texture set does.
class StreamDecode {
public:
    // file is declared before stream, and members are built in declaration order, so the temporary
    // file exists before the stream opens it.
    explicit StreamDecode(const Bytes& bytes) : file(bytes), stream(file.path(), std::ios::binary) {}
    bool Load() { return LoadTGA2(&texture, &stream); }
    // tellg shows how far the decoder read, for checking that it stops at the image's end.
    std::streamoff Position() { return stream.tellg(); }
    TempFile file;
    std::ifstream stream;
    Texture texture;
};

int OpenDescriptors() {
    int count = 0;
    // Each entry in /proc/self/fd is an open descriptor, along with "." and ".." and the listing's
    // own, so only the difference between two counts matters; where the folder cannot be opened
    // the count is 0 and the comparisons pass trivially.
    if (DIR* folder = opendir("/proc/self/fd")) {
        while (readdir(folder)) ++count;
        closedir(folder);
    }
    return count;
}

TEST(TgaLoaderTest, Uncompressed24BitSwapsBlueAndRed) {
    // Two pixels stored blue-green-red, then a byte after the image.
    const Bytes image = UncompressedTga(2, 1, 24, Pixels({10, 20, 30, 1, 2, 3}));
    // The trailing 0xEE lets the position check show that the decoder reads no further than the
    // image.
    StreamDecode decode(Concat(image, {0xEE}));
    AlertCapture alerts;
    ASSERT_TRUE(decode.Load());
    EXPECT_TRUE(alerts.alerts.empty());
    const Texture& t = decode.texture;
    EXPECT_EQ(t.width, 2u);
    EXPECT_EQ(t.height, 1u);
    EXPECT_EQ(t.bitsPerPixel, 24u);
    EXPECT_EQ(t.format, unsigned(GL_RGB));
    // The stored 10, 20, 30 is blue, green, red, so the first pixel comes out as 30, 20, 10.
    EXPECT_EQ(Bytes(t.pixels, t.pixels + 6), Pixels({30, 20, 10, 3, 2, 1}));
    EXPECT_EQ(decode.Position(), std::streamoff(image.size())) << "the stream stops after the image";
    // tga is the loader's shared decode state and keeps the last image's values: 3 bytes a pixel
    // and 2 x 1 x 3 = 6 bytes.
    EXPECT_EQ(tga.bytesPerPixel, 3u);
    EXPECT_EQ(tga.imageSize, 6u);
}

TEST(TgaLoaderTest, Uncompressed32BitKeepsAlphaInTheFourthPlace) {
    StreamDecode decode(UncompressedTga(1, 2, 32, Pixels({10, 20, 30, 40, 50, 60, 70, 0})));
    AlertCapture alerts;
    ASSERT_TRUE(decode.Load());
    EXPECT_EQ(decode.texture.format, unsigned(GL_RGBA));
    // Blue and red trade places in each four-byte pixel, while alpha (40, then 0) stays fourth.
    EXPECT_EQ(Bytes(decode.texture.pixels, decode.texture.pixels + 8), Pixels({30, 20, 10, 40, 70, 60, 50, 0}));
}

TEST(TgaLoaderTest, DescriptorIsIgnoredAndRowsKeepTheirStoredOrder) {
    Bytes image = UncompressedTga(1, 2, 24, Pixels({1, 2, 3, 4, 5, 6}));
    image[17] = 0x28;  // top row first, 8 alpha bits
    StreamDecode decode(image);
    AlertCapture alerts;
    ASSERT_TRUE(decode.Load());
    // The decoder ignores the descriptor, so the rows come out as stored rather than flipped.
    EXPECT_EQ(Bytes(decode.texture.pixels, decode.texture.pixels + 6), Pixels({3, 2, 1, 6, 5, 4}));
}

// Packets 0 (raw, 1 pixel), 127 (raw, 128), 128 (run of 1) and 255 (run of 128).
TEST(TgaLoaderTest, RunLengthPacketsOfEveryBoundaryLength) {
    // Header 0 is a raw packet of one pixel and 127 a raw packet of 128; headers of 128 and above
    // are runs of header - 127 pixels, 1 for 128 and 128 for 255, giving 1 + 128 + 1 + 128 = 258,
    // the width given.
    Bytes body = {0, 1, 2, 3};
    body.push_back(127);
    for (int i = 0; i < 128; ++i) body.insert(body.end(), {uint8_t(i), 0, 0});
    body.insert(body.end(), {128, 4, 5, 6});
    body.insert(body.end(), {255, 7, 8, 9});
    const Bytes image = Concat(TgaHeader(10, 258, 1, 24), body);
    StreamDecode decode(Concat(image, {0xEE, 0xEE}));
    AlertCapture alerts;
    ASSERT_TRUE(decode.Load());
    EXPECT_TRUE(alerts.alerts.empty());
    EXPECT_EQ(decode.Position(), std::streamoff(image.size())) << "the stream stops after the last packet";
    const uint8_t* p = decode.texture.pixels;
    EXPECT_EQ(Bytes(p, p + 3), Pixels({3, 2, 1}));
    // Raw pixel i was stored as (i, 0, 0) in blue-green-red order, so after the swap i sits in the
    // third byte, after pixel 0's three.
    for (int i = 0; i < 128; ++i) ASSERT_EQ(p[3 * (1 + i) + 2], i) << "raw pixel " << i;
    EXPECT_EQ(Bytes(p + 3 * 129, p + 3 * 130), Pixels({6, 5, 4}));
    for (int i = 130; i < 258; ++i) ASSERT_EQ(Bytes(p + 3 * i, p + 3 * i + 3), Pixels({9, 8, 7})) << i;
}

TEST(TgaLoaderTest, RunLength32BitKeepsAlpha) {
    // 0x81 repeats 1, 2, 3, 4 for two pixels, then 0x00 gives one raw pixel, three pixels in all.
    const Bytes image = Concat(TgaHeader(10, 3, 1, 32), {0x81, 1, 2, 3, 4, 0x00, 5, 6, 7, 8});
    StreamDecode decode(image);
    AlertCapture alerts;
    ASSERT_TRUE(decode.Load());
    EXPECT_EQ(Bytes(decode.texture.pixels, decode.texture.pixels + 12), Pixels({3, 2, 1, 4, 3, 2, 1, 4, 7, 6, 5, 8}));
}

// Two runs of 128 pixels in 2 x 5 bytes: the fewest bytes 256 pixels can come in, so the
// size check lets it through, in either family.
TEST(TgaLoaderTest, TheFewestBytesARunLengthImageCanComeInAreEnough) {
    const Bytes image = Concat(TgaHeader(10, 256, 1, 32), {0xFF, 1, 2, 3, 4, 0xFF, 5, 6, 7, 8});
    StreamDecode decode(image);
    AlertCapture alerts;
    ASSERT_TRUE(decode.Load());
    // Pixels 127 and 128 straddle the two runs: the last of the first and the first of the second.
    EXPECT_EQ(Bytes(decode.texture.pixels + 4 * 127, decode.texture.pixels + 4 * 129),
              Pixels({3, 2, 1, 4, 7, 6, 5, 8}));
    Texture fromFile;
    // The path-taking decoder reads the same file, and all 256 x 4 = 1024 bytes must match.
    ASSERT_TRUE(LoadTGA(&fromFile, decode.file.path()));
    EXPECT_EQ(Bytes(fromFile.pixels, fromFile.pixels + 1024),
              Bytes(decode.texture.pixels, decode.texture.pixels + 1024));
    EXPECT_TRUE(alerts.alerts.empty());
}

struct Failure {
    const char* name;
    Bytes bytes;
    CapturedAlert alert;
};

// Cuts bytes to size, here to shorten a valid header.
Bytes Truncated(Bytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

// For the size checks: 65535 x 16384 x 4 = 4294901760 bytes still fits in 32 bits, but a 26-byte
// file (18 of header, 8 of data) cannot fill it; 129 run-length pixels need two packets, so 4
// bytes are too few.
std::vector<Failure> Failures() {
    // A 2 x 2, 24-bit run-length header; in the packets that follow, 0x81, 0x83 and 0x84 are runs
    // of 2, 4 and 5, and headers below 128 are raw packets of header + 1 pixels.
    const Bytes rle2x2 = TgaHeader(10, 2, 2, 24);
    // In the TGA header, byte 0 is the ID field's length, byte 1 the colour map type and byte 10
    // part of the image origin; setting any of them makes an otherwise valid 1 x 1 header refused.
    Bytes withId = TgaHeader(2, 1, 1, 24);
    withId[0] = 1;
    Bytes withOrigin = TgaHeader(2, 1, 1, 24);
    withOrigin[10] = 1;
    Bytes withColourMap = TgaHeader(2, 1, 1, 24);
    withColourMap[1] = 1;
    // The header is read in two parts: 11 bytes are too few for the first read, while 17 get past
    // it and fail the second. In "run pixel cut short", the run of four would also overrun the
    // image, but the failed read is reported first; "raw packet past the image" supplies all its
    // bytes, a run of 3 then 2 raw pixels, so the pixel count trips.
    return {
        {"header cut short", Bytes(11, 0), Error("Could not read file header")},
        {"colour-mapped, type 1", Concat(TgaHeader(1, 1, 1, 24), {0, 0, 0}), kInvalidImage},
        {"greyscale, type 3", Concat(TgaHeader(3, 1, 1, 8), {0}), kInvalidImage},
        {"with an ID field", withId, kInvalidImage},
        {"with a non-zero origin", withOrigin, kInvalidImage},
        {"with a colour map", withColourMap, kInvalidImage},
        {"info header cut short", Truncated(TgaHeader(2, 1, 1, 24), 17), Error("Could not read info header")},
        {"width 0", UncompressedTga(0, 1, 24, {}), Error("Invalid texture information")},
        {"height 0", Concat(TgaHeader(10, 1, 0, 24), {0, 1, 2, 3}), Error("Invalid texture information")},
        {"16-bit", UncompressedTga(1, 1, 16, {0, 0}), Error("Invalid texture information")},
        // 65535 x 65535 x 4 and x 3 bytes do not fit in 32 bits.
        {"32-bit size past 4 GiB", TgaHeader(2, 65535, 65535, 32), Error("Invalid texture information")},
        {"24-bit size past 4 GiB", TgaHeader(10, 65535, 65535, 24), Error("Invalid texture information")},
        // Sizes the rest of the file cannot fill are refused before any memory is taken: every
        // pixel's bytes when uncompressed, a 4-byte packet for each 128 pixels of run-length.
        {"uncompressed data cut short", UncompressedTga(2, 1, 24, {1, 2, 3, 4, 5}),
         Error("Invalid texture information")},
        {"no packet header", rle2x2, Error("Invalid texture information")},
        {"run-length data shorter than a packet", Concat(rle2x2, {0x83, 1, 2}), Error("Invalid texture information")},
        {"128 run-length pixels without 4 bytes", Concat(TgaHeader(10, 128, 1, 24), {0xFF, 1, 2}),
         Error("Invalid texture information")},
        {"129 run-length pixels in one packet", Concat(TgaHeader(10, 129, 1, 24), {0xFF, 1, 2, 3}),
         Error("Invalid texture information")},
        {"uncompressed 65535 x 16384 x 4 bytes in a 26-byte file", Concat(TgaHeader(2, 65535, 16384, 32), Bytes(8, 0)),
         Error("Invalid texture information")},
        {"packet header missing after a packet", Concat(rle2x2, {0x81, 1, 2, 3}), Error("Could not read RLE header")},
        {"raw pixel cut short", Concat(rle2x2, {1, 1, 2, 3, 4, 5}), Error("Could not read image data")},
        {"run pixel cut short", Concat(rle2x2, {0x00, 1, 2, 3, 0x83, 1, 2}), Error("Could not read from file")},
        {"run past the image", Concat(rle2x2, {0x84, 1, 2, 3}), Error("Too many pixels read")},
        {"raw packet past the image", Concat(rle2x2, {0x82, 1, 2, 3, 1, 4, 5, 6, 7, 8, 9}),
         Error("Too many pixels read")},
    };
}

// Exactly one alert with the expected title and text, so a failure reports once and names its
// cause.
void ExpectFailedDecode(const Texture& texture, const AlertCapture& alerts, const CapturedAlert& expected) {
    EXPECT_EQ(texture.pixels, nullptr) << "no buffer is left behind";
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].title, expected.title);
    EXPECT_EQ(alerts.alerts[0].text, expected.text);
}

TEST(TgaLoaderTest, StreamFamilyFailuresAlertAndLeaveNoPixels) {
    for (const Failure& f : Failures()) {
        SCOPED_TRACE(f.name);
        StreamDecode decode(f.bytes);
        AlertCapture alerts;
        EXPECT_FALSE(decode.Load());
        ExpectFailedDecode(decode.texture, alerts, f.alert);
    }
}

TEST(TgaLoaderTest, FileFamilyFailuresAlertAndCloseTheFile) {
    for (const Failure& f : Failures()) {
        SCOPED_TRACE(f.name);
        TempFile file(f.bytes);
        Texture texture;
        AlertCapture alerts;
        // Counted around the call, so any descriptor the decoder leaves open on a failure path
        // shows as a difference.
        const int before = OpenDescriptors();
        EXPECT_FALSE(LoadTGA(&texture, file.path()));
        EXPECT_EQ(OpenDescriptors(), before) << "the file is closed";
        ExpectFailedDecode(texture, alerts, f.alert);
    }
}

TEST(TgaLoaderTest, WidthZeroIsRecordedBeforeTheRefusal) {
    StreamDecode decode(UncompressedTga(0, 7, 24, {}));
    AlertCapture alerts;
    // The 99 is overwritten, which shows the header's sizes are stored in the texture before they
    // are refused.
    decode.texture.width = 99;
    EXPECT_FALSE(decode.Load());
    EXPECT_EQ(decode.texture.width, 0u);
    EXPECT_EQ(decode.texture.height, 7u);
}

TEST(TgaLoaderTest, AMissingOrClosedStreamCannotBeOpened) {
    AlertCapture alerts;
    Texture texture;
    // A default-constructed stream has no file open and must be refused like a null pointer or a
    // missing path, each with the same single alert.
    std::ifstream closed;
    EXPECT_FALSE(LoadTGA2(&texture, nullptr));
    EXPECT_FALSE(LoadTGA2(&texture, &closed));
    EXPECT_FALSE(LoadTGA(&texture, "/nonexistent/picture.tga"));
    const std::vector<CapturedAlert> expected(3, Error("Could not open texture file"));
    EXPECT_EQ(alerts.alerts, expected);
}

TEST(TgaLoaderTest, FileFamilyDecodesLikeTheStreamFamily) {
    const Bytes images[] = {
        UncompressedTga(2, 1, 24, Pixels({10, 20, 30, 1, 2, 3})),
        Concat(TgaHeader(10, 3, 1, 32), {0x81, 1, 2, 3, 4, 0x00, 5, 6, 7, 8}),
    };
    for (const Bytes& image : images) {
        TempFile file(image);
        Texture fromFile;
        StreamDecode fromStream(image);
        AlertCapture alerts;
        const int before = OpenDescriptors();
        ASSERT_TRUE(LoadTGA(&fromFile, file.path()));
        EXPECT_EQ(OpenDescriptors(), before) << "the file is closed";
        ASSERT_TRUE(fromStream.Load());
        // Width x height x bits / 8: 2 x 1 x 24 / 8 = 6 bytes for the first image and 3 x 1 x 32 /
        // 8 = 12 for the second.
        const size_t size = fromFile.width * fromFile.height * fromFile.bitsPerPixel / 8;
        EXPECT_EQ(Bytes(fromFile.pixels, fromFile.pixels + size),
                  Bytes(fromStream.texture.pixels, fromStream.texture.pixels + size));
    }
}

}  // namespace
