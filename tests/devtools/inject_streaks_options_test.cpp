#include "streaks/inject_streaks_options.h"

#include <gtest/gtest.h>

#include <vector>

using namespace torvane::command_line;
using namespace torvane::streaks;

namespace {

bool Parse(std::vector<const char *> args, InjectStreaksCommand &command, std::string &error) {
    args.insert(args.begin(), "inject_streaks");
    return ParseInjectStreaksCommand(int(args.size()), args.data(), command, error);
}

TEST(InjectStreaksOptions, ReadsEveryOption) {
    InjectStreaksCommand c;
    std::string error;
    ASSERT_TRUE(
        Parse({"--size", "720x480", "--input", "in.bgra", "--output=out.bgra", "--seed",
               "18446744073709551615", "--amplitude", "12:020", "--streaks=2.5", "--speckle", "0"},
              c, error))
        << error;
    EXPECT_EQ(c.size.width, 720);
    EXPECT_EQ(c.size.height, 480);
    EXPECT_EQ(c.inputPath, "in.bgra");
    EXPECT_EQ(c.outputPath, "out.bgra");
    EXPECT_EQ(c.noise.seed, 18446744073709551615ull);
    EXPECT_EQ(c.noise.amplitudeMin, 12);
    EXPECT_EQ(c.noise.amplitudeMax, 20);
    EXPECT_EQ(c.noise.streaksPer100Rows, 2.5);
    EXPECT_EQ(c.noise.specklesPer10000Pixels, 0.0);
    EXPECT_FALSE(c.showHelp);
}

TEST(InjectStreaksOptions, DefaultsStreamsAndSingleAmplitude) {
    InjectStreaksCommand c;
    std::string error;
    ASSERT_TRUE(
        Parse({"--size", "1x1", "--input", "-", "--output=-", "--amplitude", "15"}, c, error))
        << error;
    EXPECT_EQ(c.inputPath, "");
    EXPECT_EQ(c.outputPath, "");
    EXPECT_EQ(c.noise.amplitudeMin, 15);
    EXPECT_EQ(c.noise.amplitudeMax, 15);
    EXPECT_EQ(c.noise.seed, LineNoiseOptions{}.seed);
    EXPECT_EQ(c.noise.streaksPer100Rows, LineNoiseOptions{}.streaksPer100Rows);

    ASSERT_TRUE(Parse({"--amplitude", "0", "--help"}, c, error)) << error;
    EXPECT_TRUE(c.showHelp);
}

struct RefusedCase {
    std::vector<const char *> arguments;
    const char *message;
};

class InjectStreaksOptionsRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(InjectStreaksOptionsRefused, WithAReason) {
    InjectStreaksCommand c;
    std::string error;
    EXPECT_FALSE(Parse(GetParam().arguments, c, error));
    EXPECT_EQ(error, GetParam().message);
}

#define AMPLITUDE_NOT(value)                                                                       \
    "--amplitude: \"" value "\" is not LO:HI or N with 1 <= LO <= HI <= 255"

INSTANTIATE_TEST_SUITE_P(
    Cases, InjectStreaksOptionsRefused,
    ::testing::ValuesIn(std::vector<RefusedCase>{
        {{}, "--size is required"},
        {{"--seed", "3"}, "--size is required"},
        {{"--size", "720"}, "--size: \"720\" is not WxH with each side from 1 to 16384"},
        {{"--size", "-720x480"}, "--size: \"-720x480\" is not WxH with each side from 1 to 16384"},
        {{"--size", "8x8", "--amplitude", "0:10"}, AMPLITUDE_NOT("0:10")},
        {{"--size", "8x8", "--amplitude", "20:10"}, AMPLITUDE_NOT("20:10")},
        {{"--size", "8x8", "--amplitude", "10:256"}, AMPLITUDE_NOT("10:256")},
        {{"--size", "8x8", "--amplitude", "10:"}, AMPLITUDE_NOT("10:")},
        {{"--size", "8x8", "--amplitude", ":10"}, AMPLITUDE_NOT(":10")},
        {{"--size", "8x8", "--amplitude", "1:2:3"}, AMPLITUDE_NOT("1:2:3")},
        {{"--size", "8x8", "--streaks", "-1"}, "--streaks: \"-1\" is not a number from 0 to 100"},
        {{"--size", "8x8", "--streaks", "101"}, "--streaks: \"101\" is not a number from 0 to 100"},
        {{"--size", "8x8", "--speckle", "nan"},
         "--speckle: \"nan\" is not a number from 0 to 10000"},
        {{"--size", "8x8", "--seed", "-1"},
         "--seed: \"-1\" is not a whole number from 0 to 18446744073709551615"},
        {{"--size", "8x8", "--seed"}, "--seed needs a value"},
        {{"--size", "8x8", "--input="}, "--input needs a value"},
        {{"--size", "8x8", "--colour"}, "unknown option --colour"},
        {{"--size", "8x8", "in.bgra"}, "unexpected argument \"in.bgra\""},
    }));

#undef AMPLITUDE_NOT

} // namespace
