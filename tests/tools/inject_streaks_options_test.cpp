/*
 * Checks how ParseInjectStreaksCommand turns a command line into an InjectStreaksCommand. The
 * local Parse helper supplies the program name, so the tests list just the arguments. Accepted
 * lines are compared field by field, and rejected ones must also leave an error text.
 */
#include "inject_streaks_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

bool Parse(std::vector<const char *> args, InjectStreaksCommand &command, std::string &error) {
    // The parser gets argv as main would, with the program name first; args is a copy, so the
    // caller's list stays as it was.
    args.insert(args.begin(), "inject_streaks");
    return ParseInjectStreaksCommand(int(args.size()), args.data(), command, error);
}

TEST(InjectStreaksOptions, ReadsEveryOption) {
    InjectStreaksCommand c;
    std::string error;
    // The seed is 2^64 - 1, the largest unsigned 64-bit value, so reading it through a signed or
    // floating type would fail here.
    ASSERT_TRUE(Parse({"--size", "720x480", "--input", "in.bgra", "--output", "out.bgra", "--seed",
                       "18446744073709551615", "--amplitude", "12:20", "--streaks", "2.5",
                       "--speckle", "0"},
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
    ASSERT_TRUE(Parse({"--size", "1x1", "--input", "-", "--amplitude", "15"}, c, error)) << error;
    // An input of "-" ends up as the empty path, the same value an omitted output leaves.
    EXPECT_EQ(c.inputPath, "");
    EXPECT_EQ(c.outputPath, "");
    EXPECT_EQ(c.noise.amplitudeMin, 15);
    EXPECT_EQ(c.noise.amplitudeMax, 15);
    EXPECT_EQ(c.noise.seed, LineNoiseOptions{}.seed);
    EXPECT_EQ(c.noise.streaksPer100Rows, LineNoiseOptions{}.streaksPer100Rows);

    // Help is accepted without --size, which the bad lines below show to be required otherwise.
    ASSERT_TRUE(Parse({"--help"}, c, error)) << error;
    EXPECT_TRUE(c.showHelp);
}

TEST(InjectStreaksOptions, RejectsBadCommandLines) {
    const std::vector<std::vector<const char *>> bad = {
        {},
        {"--seed", "3"},
        {"--size", "720"},
        {"--size", "0x480"},
        {"--size", "720x480x"},
        {"--size", "-720x480"},
        {"--size", "16385x1"},
        {"--size", "8x8", "--amplitude", "0:10"},
        {"--size", "8x8", "--amplitude", "20:10"},
        {"--size", "8x8", "--amplitude", "10:256"},
        {"--size", "8x8", "--amplitude", "10:"},
        {"--size", "8x8", "--streaks", "-1"},
        {"--size", "8x8", "--streaks", "101"},
        {"--size", "8x8", "--speckle", "nan"},
        {"--size", "8x8", "--seed", "-1"},
        {"--size", "8x8", "--seed"},
        {"--size", "8x8", "--colour"},
    };
    for (const auto &args : bad) {
        // A fresh command and error for each line keep one case from affecting the next; the
        // joined text names the failing case.
        InjectStreaksCommand c;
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
