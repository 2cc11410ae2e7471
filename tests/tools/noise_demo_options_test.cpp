/*
 * Checks how ParseNoiseDemoCommand fills a NoiseDemoCommand: filter defaults when options are left
 * out, given values when they are present, and an error text when a line is refused. The Parse
 * helper adds the program name that argv starts with.
 */
#include "noise_demo_options.h"
#include "noise_settings.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

bool Parse(std::vector<const char *> args, NoiseDemoCommand &command, std::string &error) {
    args.insert(args.begin(), "noise_demo");
    return ParseNoiseDemoCommand(int(args.size()), args.data(), command, error);
}

TEST(NoiseDemoOptions, DefaultThresholdsAreTheFiltersAndOptionsOverrideThem) {
    NoiseDemoCommand c;
    std::string error;
    ASSERT_TRUE(Parse({"--size", "720x480", "--output", "a.png"}, c, error)) << error;
    // Comparing with the named constants keeps this test valid when the filter's defaults change.
    EXPECT_EQ(c.redThreshold, kDefaultRedThreshold);
    EXPECT_EQ(c.greenThreshold, kDefaultGreenThreshold);
    EXPECT_EQ(c.blueThreshold, kDefaultBlueThreshold);
    EXPECT_EQ(c.inputPath, "");
    EXPECT_FALSE(c.layout.showDifference);
    EXPECT_EQ(c.layout.detail.width, 0);

    // The second parse reuses c, so each value checked below must replace what the first one left.
    ASSERT_TRUE(
        Parse({"--size", "720x480", "--input", "f.bgra", "--output", "a.png", "--thresholds",
               "0,127,255", "--difference", "--gain", "4", "--detail", "480,380,240,100"},
              c, error))
        << error;
    EXPECT_EQ(c.inputPath, "f.bgra");
    EXPECT_EQ(c.outputPath, "a.png");
    // 0 and 255 are the ends of the accepted threshold range; 256 is among the refused values
    // below.
    EXPECT_EQ(c.redThreshold, 0);
    EXPECT_EQ(c.greenThreshold, 127);
    EXPECT_EQ(c.blueThreshold, 255);
    EXPECT_TRUE(c.layout.showDifference);
    EXPECT_EQ(c.layout.differenceGain, 4);
    // This region touches the frame's edges exactly: 480 + 240 = 720 and 380 + 100 = 480. Moving
    // it one column right, to 481, gives 721 and is refused in the next test.
    EXPECT_EQ(c.layout.detail.x, 480);
    EXPECT_EQ(c.layout.detail.y, 380);
    EXPECT_EQ(c.layout.detail.width, 240);
    EXPECT_EQ(c.layout.detail.height, 100);
}

TEST(NoiseDemoOptions, RejectsBadCommandLines) {
    const std::vector<std::vector<const char *>> bad = {
        {"--size", "720x480"},
        {"--output", "a.png"},
        {"--size", "720x480", "--output", "a.png", "--thresholds", "1,2"},
        {"--size", "720x480", "--output", "a.png", "--thresholds", "1,2,256"},
        {"--size", "720x480", "--output", "a.png", "--thresholds", "1,2,3,4"},
        {"--size", "720x480", "--output", "a.png", "--gain", "0"},
        {"--size", "720x480", "--output", "a.png", "--detail", "481,380,240,100"},
        {"--size", "720x480", "--output", "a.png", "--detail", "0,0,0,10"},
        {"--size", "720x480", "--output", "a.png", "--detail", "0,0,10"},
        {"--size", "720x480", "--output", "a.png", "--zoom", "2"},
    };
    for (const auto &args : bad) {
        // Starting each case with an empty error means the text checked below comes from this
        // parse.
        NoiseDemoCommand c;
        std::string error;
        std::string line;
        for (const char *a : args) {
            line += std::string(a) + " ";
        }
        EXPECT_FALSE(Parse(args, c, error)) << line;
        EXPECT_NE(error, "") << line;
    }
}

} // namespace
