// The settings file's text: what it accepts, what it refuses, and that saving and loading
// give back the same thresholds.
#include "frame_host/settings_file.h"

#include <gtest/gtest.h>

using namespace torvane::frame_host;

namespace {

TEST(SettingsFile, FormattedTextParsesBackToTheSameThresholds) {
    for (const ThresholdSet t :
         {ThresholdSet{0, 0, 0}, ThresholdSet{24, 24, 32}, ThresholdSet{255, 127, 1}}) {
        // Starts at 9, a value in none of the sets, so a field that parsing left untouched would
        // fail the comparison.
        ThresholdSet parsed{9, 9, 9};
        std::string error;
        ASSERT_TRUE(ParseSettingsText(FormatSettingsText(t), &parsed, &error)) << error;
        EXPECT_EQ(parsed.red, t.red);
        EXPECT_EQ(parsed.green, t.green);
        EXPECT_EQ(parsed.blue, t.blue);
    }
}

TEST(SettingsFile, CommentsBlankLinesSpacesAndWindowsLineEndsAreFine) {
    ThresholdSet t;
    std::string error;
    // The version line need not come first, nor the colours in order; blanks around key and value
    // are dropped, and the last line has no line end.
    ASSERT_TRUE(ParseSettingsText("# mine\r\n\r\n  blue = 3 \r\nVideoTorvaneSettings=1\r\n"
                                  "green=2\r\n\tred=1",
                                  &t, &error))
        << error;
    EXPECT_EQ(t.red, 1);
    EXPECT_EQ(t.green, 2);
    EXPECT_EQ(t.blue, 3);
}

struct RefusedText {
    const char *text;
    const char *message;
};

class SettingsFileRefused : public ::testing::TestWithParam<RefusedText> {};

TEST_P(SettingsFileRefused, NamesTheProblem) {
    ThresholdSet t{1, 2, 3};
    std::string error;
    EXPECT_FALSE(ParseSettingsText(GetParam().text, &t, &error));
    // The full message is compared, so a change of wording in the parser has to be made here too.
    EXPECT_EQ(error, GetParam().message);
    EXPECT_EQ(t.red, 1); // left alone
}

// Lines are counted from 1, and a bad line is reported with its number; something absent, such as
// green, has no line to name. 256 and -1 lie just outside the range on either side.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFileRefused,
    ::testing::Values(
        RefusedText{"", "no VideoTorvaneSettings=1 line: not a settings file"},
        RefusedText{"red=1\ngreen=2\nblue=3\n",
                    "no VideoTorvaneSettings=1 line: not a settings file"},
        RefusedText{"VideoTorvaneSettings=2\n",
                    "line 1: format version 2 is not supported (only 1)"},
        RefusedText{"VideoTorvaneSettings=1\nred=1\nblue=3\n", "no green= line"},
        RefusedText{"VideoTorvaneSettings=1\nred=1\nred=2\n", "line 3: red given twice"},
        RefusedText{"VideoTorvaneSettings=1\nred=256\n",
                    "line 2: red must be a whole number from 0 to 255, not \"256\""},
        RefusedText{"VideoTorvaneSettings=1\nred=-1\n",
                    "line 2: red must be a whole number from 0 to 255, not \"-1\""},
        RefusedText{"VideoTorvaneSettings=1\nred\n", "line 2: expected key=value"},
        RefusedText{"VideoTorvaneSettings=1\nsharpness=3\n", "line 2: unknown key \"sharpness\""}));

TEST(SettingsFile, BinaryAndOverlongTextIsRefused) {
    ThresholdSet t;
    std::string error;
    // The length 23 covers 22 characters and the null; without it the string would end before the
    // null and the binary check would have nothing to find.
    EXPECT_FALSE(ParseSettingsText(std::string("VideoTorvaneSettings=1\0", 23), &t, &error));
    EXPECT_EQ(error, "holds binary data: not a settings file");
    // 4097 number signs would otherwise read as a comment, so it is the length, one byte above the
    // limit, that is refused.
    EXPECT_FALSE(ParseSettingsText(std::string(kMaxSettingsFileBytes + 1, '#'), &t, &error));
    EXPECT_EQ(error, "longer than 4096 bytes: not a settings file");
}

} // namespace
