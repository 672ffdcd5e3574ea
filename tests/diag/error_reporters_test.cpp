#include "diag/error_reporters.h"

#include <gtest/gtest.h>

namespace {

// The field's failed allocation reaches the log as one line of its own words.
TEST(ErrorReportersTest, EachWritesOneLogLineWithItsMessage) {
    testing::internal::CaptureStderr();
    ERRORCLOSE("Unable to allocate memory!");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "korvel3d: Unable to allocate memory!\n");
    testing::internal::CaptureStderr();
    ERRORBOX("50% done");  // a message is text, never a format
    ERRORBOX(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "korvel3d: 50% done\nkorvel3d: \n");
}

}  // namespace
