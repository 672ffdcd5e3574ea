/*
 * Tests the pure GL capability rules on fixed inputs: packing a version string into a number,
 * setting numbered extension flags from a version and a space-separated extension list, copying
 * strings into fixed buffers and rounding refresh rates. FlagsSet turns a GLCaps into the set of
 * flag numbers it holds, so each expectation compares a whole set and any extra flag fails. Two
 * fixture tests then read the same fields from a live context.
 */
#include "caps/gl_caps_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "tests/support/gl_test.h"

namespace {

// Flags are numbered 1 through kNumGLExtensionFlags inclusive, and GLCapsFlag reads the one with
// index n.
std::set<int> FlagsSet(const GLCaps& caps) {
    std::set<int> set;
    for (int n = 1; n <= kNumGLExtensionFlags; ++n)
        if (GLCapsFlag(caps, n)) set.insert(n);
    return set;
}

std::set<int> Range(int from, int to) {
    std::set<int> set;
    for (int n = from; n <= to; ++n) set.insert(n);
    return set;
}

std::set<int> Union(std::set<int> a, const std::set<int>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// The expected values pack up to three leading digits into nibbles, skipping dots and padding with
// zeros: "1.21" gives 0x121, "4.5 (…" stops at the space and pads to 0x450, and ".5" gives 0x500.
// A string that opens with a letter, an empty string or null gives 0.
TEST(GLVersionNumberTest, ReadsTheFirstThreeDigits) {
    const struct {
        const char* version;
        uint16_t expected;
    } cases[] = {
        {"1.4.2 APPLE-1.4.56", 0x142},
        {"2.0", 0x200},
        {"1.21", 0x121},
        {"1.2.3.4", 0x123},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 0x450},
        {".5", 0x500},
        {"Mesa 1.3", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GLVersionNumber(c.version), c.expected) << (c.version ? c.version : "(null)");
    }
}

const std::set<int> kVersion12Flags = {3, 35, 37, 44, 63, 65};
const std::set<int> kVersion13Flags = Union(kVersion12Flags, Union(Range(16, 20), Range(22, 25)));
// Each version's set contains the one below it, so a later version never loses a flag.
const std::set<int> kVersion14Flags = Union(kVersion13Flags, {21, 26, 29, 30, 31, 34, 42, 48, 53, 54, 55, 57, 79});

TEST(GLExtensionFlagsTest, VersionRulesSetExactlyTheirFlagsWithoutExtensions) {
    const struct {
        uint16_t version;
        const std::set<int>& expected;
    } cases[] = {
        {0x000, {}},
        {0x110, {}},
        {0x120, kVersion12Flags},
        {0x130, kVersion13Flags},
        {0x142, kVersion14Flags},
        {0x450, kVersion14Flags},
    };
    // The empty extension list isolates the version rule. 0x450 expecting the 1.4 set shows that
    // versions past 1.4 add no flags.
    for (const auto& c : cases) {
        GLCaps caps{};
        caps.versionNumber = c.version;
        SetGLExtensionFlags(&caps, "");
        EXPECT_EQ(FlagsSet(caps), c.expected) << "version 0x" << std::hex << c.version;
    }
}

TEST(GLExtensionFlagsTest, ExtensionNamesAndTheirAlternatives) {
    const struct {
        const char* extensions;
        std::set<int> expected;
    } cases[] = {
        {"GL_ARB_imaging", {15, 38, 39, 40, 58, 59, 60, 61, 62, 88}},
        {"GL_APPLE_packed_pixel", {3}},
        {"GL_EXT_texture_env_add", {18}},
        {"GL_ATIX_pn_triangles", {68}},
        {"GL_APPLE_specular_vector GL_EXT_texture_rectangle GL_IBM_rasterpos_clip", {1, 50, 89}},
        // Whole names only: a longer or shorter name is another extension.
        {"GL_ARB_imagingX GL_EXT_texture GL_NV_texture_shader4", {}},
        {nullptr, {}},
    };
    for (const auto& c : cases) {
        GLCaps caps{};
        // Version 0x110 sets no flags, as the previous test shows, so every expected flag comes
        // from the extension names alone.
        caps.versionNumber = 0x110;
        SetGLExtensionFlags(&caps, c.extensions);
        EXPECT_EQ(FlagsSet(caps), c.expected) << (c.extensions ? c.extensions : "(null)");
    }
}

TEST(GLExtensionFlagsTest, EachFlagFieldAnswersToItsOwnExtensionString) {
    // Record field, index and string must agree for every flag, not only the sampled ones.
    for (int n = 1; n <= kNumGLExtensionFlags; ++n) {
        GLCaps caps{};
        SetGLExtensionFlags(&caps, GLCapsFlagExtension(n));
        const std::set<int> expected =
            n == 15 ? std::set<int>{15, 38, 39, 40, 58, 59, 60, 61, 62, 88} : std::set<int>{n};
        EXPECT_EQ(FlagsSet(caps), expected) << GLCapsFlagExtension(n);
    }
    GLCaps caps{};
    SetGLExtensionFlags(&caps, "GL_EXT_texture_rectangle GL_NV_texture_shader3");
    EXPECT_TRUE(caps.hasEXT_texture_rectangle);
    EXPECT_TRUE(caps.hasNV_texture_shader3);
    // A name ending in 3 must not also satisfy the neighbouring name that ends in 2.
    EXPECT_FALSE(caps.hasNV_texture_shader2);
    EXPECT_STREQ(GLCapsFlagExtension(50), "GL_EXT_texture_rectangle");
}

TEST(CopyGLStringTest, CutsAt255CharactersAndTerminates) {
    char to[256];
    // The buffer is filled with 'x' first, so a terminator missing after 255 characters would show
    // up as extra text in the comparison.
    std::memset(to, 'x', sizeof to);
    const std::string longName(300, 'r');
    CopyGLString(to, longName.c_str());
    EXPECT_EQ(std::string(to), longName.substr(0, 255));

    CopyGLString(to, "llvmpipe");
    EXPECT_STREQ(to, "llvmpipe");
    // A null source leaves an empty string, not the earlier contents.
    CopyGLString(to, nullptr);
    EXPECT_STREQ(to, "");
}

// Rounding is half up, so 74.5 gives 75. INT32_MAX's low 16 bits are 0xFFFF, which reads as -1
// once narrowed.
TEST(RoundedRefreshRateTest, HalfUpThenSixteenBits) {
    const struct {
        double hertz;
        int16_t rate;
    } cases[] = {
        {59.94, 60}, {75.4, 75}, {74.5, 75}, {0, 0},  // a mode without timings
        {1e12, -1},                                   // saturates at 32 bits, then narrows to 16
        {-1e12, 0},                                   // INT32_MIN's low 16 bits
    };
    for (const auto& c : cases) EXPECT_EQ(RoundedRefreshRate(c.hertz), c.rate) << c.hertz;
}

// The queries of a survey's temporary context, on a real headless context.
class ReadCurrentContextCapsTest : public GLTest {};

TEST_F(ReadCurrentContextCapsTest, StringsVersionFlagsAndLimits) {
    GLCaps caps{};
    ReadCurrentContextCaps(&caps);
    EXPECT_STREQ(caps.rendererString, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    EXPECT_STREQ(caps.versionString, reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    EXPECT_EQ(caps.versionNumber, GLVersionNumber(caps.versionString));
    // This assumes the test renderer offers at least OpenGL 1.4.
    EXPECT_GE(caps.versionNumber, 0x140);
    EXPECT_GT(caps.maxTextureUnits, 0);
    EXPECT_GE(caps.maxTextureSize, 64);
    EXPECT_GE(caps.maxCubeMapTextureSize, 16);
    EXPECT_TRUE(caps.hasARB_multitexture);  // by the version rule at least
}

TEST_F(ReadCurrentContextCapsTest, RectangleLimitOnlyWithTheRectangleFlag) {
    GLint rectangle = 0;
    // The limit read directly with this enum is what ReadGLLimits must copy once the rectangle
    // flag is set.
    glGetIntegerv(0x84F8, &rectangle);
    ASSERT_GT(rectangle, 0) << "this renderer offers no rectangle textures, so the rule cannot show";

    GLCaps caps{};
    // ReadGLLimits still fills the other limits, but it leaves the rectangle limit at 0 while the
    // flag is off.
    caps.hasEXT_texture_rectangle = false;
    ReadGLLimits(&caps);
    EXPECT_GT(caps.maxTextureSize, 0);
    EXPECT_EQ(caps.maxRectangleTextureSize, 0);

    caps.hasEXT_texture_rectangle = true;
    ReadGLLimits(&caps);
    EXPECT_EQ(caps.maxRectangleTextureSize, rectangle);
}

}  // namespace
