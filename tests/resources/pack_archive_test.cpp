// The packer program as the build runs it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support/resource_bytes.h"

namespace {

// KORVEL_BUILD_DIR is a string-literal macro, so the path is joined at compile time and the test
// runs the packer the build produced.
const std::string kPacker = KORVEL_BUILD_DIR "/tools/pack_archive";

// Runs the packer through the shell with its error output dropped, and returns its exit code, or
// -1 when it did not exit normally.
int Pack(const std::string& arguments) {
    const int status = std::system((kPacker + " " + arguments + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PackArchiveTest, WritesTheLumpsInOrderWithTheirTypesAndAlphaModes) {
    const Bytes image = RgbTga(1, 2, {1, 2, 3, 4, 5, 6});
    const Bytes other = {'a', 'b', 'c'};
    TempFile imageFile(image), otherFile(other), out({});
    // Arguments are the output path, then one path:type:alpha spec for each lump, in order; the
    // same image appears twice, with alpha modes 2 and 0.
    const std::string arguments = std::string(out.path()) + " " + imageFile.path() + ":1:2 " + otherFile.path() +
                                  ":7:-1 " + imageFile.path() + ":1:0";
    ASSERT_EQ(Pack(arguments), 0);
    Bytes packed;
    ASSERT_TRUE(ReadBytes(out.path(), &packed));
    // The expected bytes come from the test's own archive writer, given the same lumps, types and
    // alpha modes in the same order.
    EXPECT_EQ(packed, BuildArchive({{image, 1, 2}, {other, 7, -1}, {image, 1, 0}}));

    // The same input gives the same bytes.
    ASSERT_EQ(Pack(arguments), 0);
    // The second run writes over the archive that already exists at the same path.
    Bytes again;
    ASSERT_TRUE(ReadBytes(out.path(), &again));
    EXPECT_EQ(again, packed);
}

TEST(PackArchiveTest, RefusesBadInputAndLeavesNoArchive) {
    TempFile notAnImage(Bytes(40, 0)), image(RgbTga(1, 1, {1, 2, 3}));
    // The output name is built from a path that exists, so only the spec can make the run fail.
    const std::string out = std::string(image.path()) + ".drovanets";
    const std::string cases[] = {
        std::string(notAnImage.path()) + ":1:2",  // type 1 must be a TGA the decoder takes
        std::string(image.path()) + ":1",         // no alpha mode
        std::string(image.path()) + ":x:2",       // type not a number
        "/nonexistent/picture.tga:1:2",
    };
    for (const std::string& spec : cases) {
        SCOPED_TRACE(spec);
        // Besides exiting with nonzero status, the packer must leave neither the archive nor its
        // ".tmp" file behind.
        EXPECT_NE(Pack(out + " " + spec), 0);
        EXPECT_NE(access(out.c_str(), F_OK), 0) << "no archive is written";
        EXPECT_NE(access((out + ".tmp").c_str(), F_OK), 0) << "no temporary file is left";
    }
}

}  // namespace
