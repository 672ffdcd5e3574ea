// Colours as users type them on the command line: hex forms and X's colour names.
#include "app/colour_text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "tests/support/temp_folder.h"

namespace {

TEST(ColourTextTest, HexFormsAndXColourNames) {
    struct Case {
        const char* text;
        bool accepted;
        int r, g, b;  // 0 to 255
    };
    const Case cases[] = {
        {"#f00", true, 255, 0, 0},
        {"#FFF", true, 255, 255, 255},
        {"#1a9", true, 0x11, 0xaa, 0x99},  // each digit stands for two
        {"#102030", true, 0x10, 0x20, 0x30},
        {"A0b0C0", true, 0xa0, 0xb0, 0xc0},  // six digits without '#'
        {"red", true, 255, 0, 0},
        {"RED", true, 255, 0, 0},
        {"DarkGreen", true, 0, 100, 0},
        {"darkgreen", true, 0, 100, 0},
        {"dark green", true, 0, 100, 0},
        {"Dark Green", true, 0, 100, 0},
        {"LightGoldenrodYellow", true, 250, 250, 210},
        {"grey50", true, 127, 127, 127},
        // Not colours.
        {"", false, 0, 0, 0},
        {"#", false, 0, 0, 0},
        {"#12345", false, 0, 0, 0},
        {"#1234567", false, 0, 0, 0},
        {"#ggg", false, 0, 0, 0},
        {"fff", false, 0, 0, 0},  // three digits need their '#'
        {"12345", false, 0, 0, 0},
        {"reed", false, 0, 0, 0},
        {"dark  green", false, 0, 0, 0},
        {" red", false, 0, 0, 0},
        {"red ", false, 0, 0, 0},
        {"red;", false, 0, 0, 0},
    };
    struct stat info {};
    ASSERT_EQ(stat(kXColourDatabase, &info), 0) << kXColourDatabase << " (package x11-common) is needed";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        float rgb[3] = {-1, -1, -1};
        std::string why = "unset";
        EXPECT_EQ(ParseColourText(c.text, rgb, &why), c.accepted);
        EXPECT_EQ(why, "");
        if (!c.accepted) continue;
        EXPECT_FLOAT_EQ(rgb[0], c.r / 255.0f);
        EXPECT_FLOAT_EQ(rgb[1], c.g / 255.0f);
        EXPECT_FLOAT_EQ(rgb[2], c.b / 255.0f);
    }
}

// Without the database a name cannot be looked up: the reason names the file and its package.
// Hex forms need none.
TEST(ColourTextTest, WithoutTheDatabaseANameSaysWhyAndHexStillWorks) {
    TempFolder folder;
    for (const std::string& database : {folder / "rgb.txt", folder.path()}) {
        SCOPED_TRACE(database);
        float rgb[3];
        std::string why;
        EXPECT_FALSE(ParseColourText("red", rgb, &why, database));
        EXPECT_NE(why.find(database), std::string::npos) << why;
        EXPECT_NE(why.find("x11-common"), std::string::npos) << why;
        EXPECT_TRUE(ParseColourText("#0f0", rgb, &why, database));
        EXPECT_EQ(why, "");
        EXPECT_FLOAT_EQ(rgb[1], 1.0f);
    }
}

// A database as X's is written: comments, tabs or spaces before the name, the first of two
// lines naming a colour wins, and a line that is not three components and a name is skipped.
TEST(ColourTextTest, ReadsTheDatabaseAsXWritesIt) {
    TempFolder folder;
    const std::string database = folder / "rgb.txt";
    WriteWholeFile(database,
                   "! $Xorg: rgb.txt $\n"
                   "broken line\n"
                   "  1   2   3\t\tsea fog\r\n"
                   "4 5 6 SeaFog\n"
                   "7 8 9\t\tsea fog\n");
    float rgb[3];
    std::string why;
    ASSERT_TRUE(ParseColourText("Sea Fog", rgb, &why, database)) << why;
    EXPECT_FLOAT_EQ(rgb[2], 3 / 255.0f);
    ASSERT_TRUE(ParseColourText("seafog", rgb, &why, database)) << why;
    EXPECT_FLOAT_EQ(rgb[0], 4 / 255.0f);
    EXPECT_FALSE(ParseColourText("broken", rgb, &why, database));
    EXPECT_EQ(why, "");
}

}  // namespace
