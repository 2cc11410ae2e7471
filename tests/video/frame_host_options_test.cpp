// The frame host's command line: what each accepted form sets.
#include "frame_host/frame_host_options.h"

#include <gtest/gtest.h>

#include <vector>

using namespace torvane::frame_host;

namespace {

// Puts the program name in front, where a real argv has it, so the tests list just the arguments.
// The vector is taken by value, so the insertion doesn't touch the caller's list.
bool Parse(std::vector<const char *> arguments, FrameHostCommand *command, std::string *error) {
    arguments.insert(arguments.begin(), "frame_host");
    return ParseFrameHostCommand(int(arguments.size()), arguments.data(), command, error);
}

// Mixes the two spellings, "--name value" and "--name=value", and includes a file name with a
// space, which must arrive whole.
TEST(FrameHostOptions, EveryOptionReachesTheCommand) {
    FrameHostCommand c;
    std::string error;
    ASSERT_TRUE(Parse({"--size",
                       "720x480",
                       "--input",
                       "-in.bgra",
                       "--output=out file.bgra",
                       "--frames",
                       "12",
                       "--pad",
                       "3",
                       "--progress",
                       "--expected-frames",
                       "300",
                       "--time-pass",
                       "--settings",
                       "a.txt",
                       "--save-settings",
                       "b.txt",
                       "--red",
                       "0",
                       "--green=255",
                       "--blue",
                       "007",
                       "--setup",
                       "--module",
                       "x.prm"},
                      &c, &error))
        << error;
    EXPECT_TRUE(c.streamFrames);
    EXPECT_EQ(c.geometry.width, 720);
    EXPECT_EQ(c.geometry.height, 480);
    EXPECT_EQ(c.geometry.pad, 3);
    EXPECT_EQ(c.inputPath, "-in.bgra"); // a value, though it starts with a dash
    EXPECT_EQ(c.outputPath, "out file.bgra");
    EXPECT_EQ(c.frameLimit, 12);
    EXPECT_TRUE(c.progress);
    EXPECT_EQ(c.expectedFrames, 300);
    EXPECT_TRUE(c.timePass);
    EXPECT_EQ(c.settingsPath, "a.txt");
    EXPECT_EQ(c.saveSettingsPath, "b.txt");
    // Whether a threshold was given is kept apart from its value, because 0 is a valid threshold:
    // "--red 0" must differ from no --red at all.
    EXPECT_TRUE(c.red.given && c.green.given && c.blue.given);
    EXPECT_EQ(c.red.value, 0);
    EXPECT_EQ(c.green.value, 255);
    // Leading zeros are accepted, so "007" gives 7.
    EXPECT_EQ(c.blue.value, 7);
    EXPECT_TRUE(c.setup);
    EXPECT_EQ(c.modulePath, "x.prm");
}

TEST(FrameHostOptions, DefaultsStreamEverythingWithTheStoredThresholds) {
    FrameHostCommand c;
    std::string error;
    ASSERT_TRUE(Parse({"--size", "1x1"}, &c, &error)) << error;
    // Without --frames the limit stays at -1, which lies outside the range the option accepts (0
    // and up), so it can't be mistaken for a requested count. The size 1x1 is also the smallest
    // one allowed.
    EXPECT_EQ(c.frameLimit, -1);
    EXPECT_EQ(c.geometry.pad, 0);
    EXPECT_TRUE(c.inputPath.empty() && c.outputPath.empty() && c.modulePath.empty());
    EXPECT_FALSE(c.red.given || c.green.given || c.blue.given || c.setup || c.progress);
}

TEST(FrameHostOptions, SettingsWorkWithoutFrames) {
    FrameHostCommand c;
    std::string error;
    ASSERT_TRUE(Parse({"--setup"}, &c, &error)) << error;
    EXPECT_FALSE(c.streamFrames);
    // A threshold alone is not enough to do, as the rejected cases below show; --save-settings is
    // what makes this command complete without --size.
    ASSERT_TRUE(Parse({"--red", "9", "--save-settings", "s.txt"}, &c, &error)) << error;
    EXPECT_FALSE(c.streamFrames);
}

// The threshold 300 is out of range and would be refused by itself. Help is still shown, although
// it comes last, and the bad value is not recorded as given.
TEST(FrameHostOptions, HelpWinsOverEverythingElse) {
    FrameHostCommand c;
    std::string error;
    ASSERT_TRUE(Parse({"--frames", "2", "--red", "300", "--help"}, &c, &error)) << error;
    EXPECT_TRUE(c.showHelp);
    EXPECT_FALSE(c.red.given);
}

// The two spellings count as the same option, so 4 replaces 3. Replacement doesn't excuse a bad
// earlier value: "--blue 300 --blue 3" is among the rejected cases.
TEST(FrameHostOptions, ALaterThresholdReplacesAnEarlierOne) {
    FrameHostCommand c;
    std::string error;
    ASSERT_TRUE(Parse({"--blue", "3", "--save-settings", "s.txt", "--blue=4"}, &c, &error))
        << error;
    EXPECT_EQ(c.blue.value, 4);
}

TEST(FrameHostOptions, UsageListsEveryOptionAndTheExitStatuses) {
    const std::string usage = FrameHostUsage();
    // Each part must appear unbroken in the usage text, so changing the spacing or wording of one
    // means changing it here too. Their order is not checked.
    for (const char *part :
         {"usage: frame_host --size WxH", "--size WxH", "--input FILE", "--output FILE",
          "--frames N", "--pad N", "--progress", "--expected-frames N", "--time-pass",
          "--settings FILE", "--red N", "--green N", "--blue N", "--setup", "--save-settings FILE",
          "--module PATH", "-h,--help", "VideoTorvaneSettings=1", "Exit status: 0 done"}) {
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    }
}

// The message is the complete error text, compared exactly, so rewording an error in the parser
// means updating its case.
struct RejectedCase {
    std::vector<const char *> arguments;
    const char *message;
};

// An empty fixture that carries the parameter type, so each rejected command line runs and is
// reported as a test of its own.
class FrameHostOptionsRejected : public ::testing::TestWithParam<RejectedCase> {};

// After a refusal just the result and the error are checked; what the command then holds is left
// open.
TEST_P(FrameHostOptionsRejected, WithAReason) {
    FrameHostCommand c;
    std::string error;
    EXPECT_FALSE(Parse(GetParam().arguments, &c, &error));
    EXPECT_EQ(error, GetParam().message);
}

// Adjacent string literals are joined at compile time, so the arguments must be literals.
// NOT_A("--pad", "-1", "a whole number from 0 to 16384") gives: --pad: "-1" is not a whole number
// from 0 to 16384.
#define NOT_A(option, value, what) option ": \"" value "\" is not " what

// Some values lie one step past a limit, as 16385 for --pad and 256 for --red. Others, such as
// "+8x8", " 5" and "1e3", show that a sign, a space or an exponent is not accepted in a number.
// The "-1" after --pad is taken as its value and refused for its range, not as an unknown option.
// In the 16384x16384 case each number is within its own limit, and it is the size of the whole
// frame that is refused. With --setup there is something to do, yet --time-pass still requires
// --size.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameHostOptionsRejected,
    ::testing::ValuesIn(std::vector<RejectedCase>{
        {{"--size", "8x8", "--progress=yes"}, "--progress takes no value"},
        {{"--size", "8x8", "--input="}, "--input needs a value"},
        {{"--size", "8x8", "--module"}, "--module needs a value"},
        {{"--size", "8x8x8"}, NOT_A("--size", "8x8x8", "WxH with each side from 1 to 16384")},
        {{"--size", "+8x8"}, NOT_A("--size", "+8x8", "WxH with each side from 1 to 16384")},
        {{"--size", "8x8", "--pad", "-1"}, NOT_A("--pad", "-1", "a whole number from 0 to 16384")},
        {{"--size", "8x8", "--pad", "16385"},
         NOT_A("--pad", "16385", "a whole number from 0 to 16384")},
        {{"--size", "8x8", "--frames", "1e3"},
         NOT_A("--frames", "1e3", "a whole number from 0 to 4611686018427387903")},
        {{"--size", "8x8", "--expected-frames", "-5"},
         NOT_A("--expected-frames", "-5", "a whole number from 0 to 4611686018427387903")},
        {{"--size", "8x8", "--green", " 5"},
         NOT_A("--green", " 5", "a whole number from 0 to 255")},
        {{"--size", "8x8", "--red=256"}, NOT_A("--red", "256", "a whole number from 0 to 255")},
        {{"--size", "8x8", "--blue", "300", "--blue", "3"},
         NOT_A("--blue", "300", "a whole number from 0 to 255")},
        {{"--size", "16384x16384", "--pad", "16384"},
         "a frame of 16384x16384 with 16384 pixels of row padding needs more than 2 GiB"},
        {{"--red", "5"},
         "nothing to do: give --size WxH to filter frames, or --setup or --save-settings to work "
         "on settings"},
        {{"--time-pass", "--setup"}, "--time-pass requires --size"},
        {{"-s", "8x8"}, "unknown option -s"},
        {{"--size", "8x8", "clip.avi"}, "unexpected argument \"clip.avi\""},
    }));

#undef NOT_A

} // namespace
