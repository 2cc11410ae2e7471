// The option grammar every tool shares, on a command line with one option of each kind.
#include "command_line/frame_size_option.h"
#include "command_line/option_values.h"
#include "command_line/tool_command_line.h"

#include <gtest/gtest.h>

#include <vector>

using namespace torvane::command_line;

namespace {

// The -1 defaults of level and rate lie outside the ranges their options accept, so a value that
// was never stored cannot pass for a parsed one.
struct Values {
    bool flag = false;
    int level = -1;
    uint64_t seed = 0;
    double rate = -1;
    FrameSize size;
    std::string path;
};

// What one parse gave. The tests read values only after the outcome Run and compare error only
// after UsageError.
struct Parsed {
    CommandLineOutcome outcome;
    std::string error;
    Values values;
};

// Builds a new parser for each call, so no value or count of an earlier command line can leak into
// the next. The options store through references into parsed.values, which is declared before app
// and so outlives it.
Parsed Parse(std::vector<const char *> arguments) {
    // Stands in for argv[0], the program name; without it the first real argument would sit in
    // that place.
    arguments.insert(arguments.begin(), "tool");
    Parsed parsed{CommandLineOutcome::Run, "", {}};
    Values &v = parsed.values;
    CLI::App app{"A tool.", "tool"};
    UseToolGrammar(app, "usage: tool [options]");
    app.add_flag("--flag", v.flag);
    // A transform may rewrite the text before CLI11 converts it to an int, which a check may not.
    // That matters for input such as "007", which has to arrive as 7.
    app.add_option("--level", v.level)->transform(WholeNumber(0, 255));
    app.add_option("--seed", v.seed)->transform(WholeNumber(0, UINT64_MAX));
    app.add_option("--rate", v.rate)->check(Number(0, 100));
    // One option fills both sides of the size: "720x480" gives width 720 and height 480.
    AddFrameSizeOption(app, "--size", v.size, "");
    app.add_option("--path", v.path);
    parsed.outcome =
        ParseToolCommandLine(app, int(arguments.size()), arguments.data(), parsed.error);
    return parsed;
}

// Runs the same values as separate arguments and joined with "=", and expects the same result from
// both. The seed is 2^64 - 1, the largest a uint64_t holds, so a detour through a signed or
// floating type would show.
TEST(ToolCommandLine, BothValueFormsAndEveryKindOfValue) {
    const std::vector<std::vector<const char *>> forms = {
        {"--level", "007", "--seed", "18446744073709551615", "--rate", "2.5e1", "--size", "720x480",
         "--path", "-a file", "--flag"},
        {"--level=007", "--seed=18446744073709551615", "--rate=2.5e1", "--size=720x480",
         "--path=-a file", "--flag"}};
    for (const std::vector<const char *> &arguments : forms) {
        const Parsed p = Parse(arguments);
        // Stops here on a failed parse, printing its message, since the values below would then be
        // mere defaults.
        ASSERT_EQ(p.outcome, CommandLineOutcome::Run) << p.error;
        EXPECT_TRUE(p.values.flag);
        EXPECT_EQ(p.values.level, 7); // decimal, not octal
        EXPECT_EQ(p.values.seed, UINT64_MAX);
        EXPECT_EQ(p.values.rate, 25.0);
        EXPECT_EQ(p.values.size.width, 720);
        EXPECT_EQ(p.values.size.height, 480);
        EXPECT_EQ(p.values.path, "-a file"); // a value, though it starts with a dash
    }
}

// Mixes the two value forms for one option, so the later "--level=4" must replace the earlier "3".
// The size is replaced as a whole, 1x1 by 2x3, and a repeated flag stays set instead of toggling
// or being refused.
TEST(ToolCommandLine, TheLastOfARepeatedOptionWins) {
    const Parsed p =
        Parse({"--level", "3", "--flag", "--level=4", "--flag", "--size", "1x1", "--size", "2x3"});
    ASSERT_EQ(p.outcome, CommandLineOutcome::Run) << p.error;
    EXPECT_EQ(p.values.level, 4);
    EXPECT_EQ(p.values.size.width, 2);
    EXPECT_TRUE(p.values.flag);
}

// Help must win even where the rest of the line is wrong: 999 is above the limit of 255, --bogus
// is unknown and "stray" belongs to no option.
TEST(ToolCommandLine, HelpWinsOverEverythingButBeingAValue) {
    for (const std::vector<const char *> &arguments : std::vector<std::vector<const char *>>{
             {"--help"}, {"-h"}, {"--level", "999", "--help"}, {"--bogus", "-h", "stray"}}) {
        EXPECT_EQ(Parse(arguments).outcome, CommandLineOutcome::ShowHelp) << arguments.front();
    }
    // Here --help directly follows an option that still needs its value, so it is taken as the
    // path and the run goes on.
    const Parsed p = Parse({"--path", "--help"});
    EXPECT_EQ(p.outcome, CommandLineOutcome::Run);
    EXPECT_EQ(p.values.path, "--help");
}

// One bad command line and the complete error text it must give, compared character for character.
struct RefusedCase {
    std::vector<const char *> arguments;
    const char *message;
};

class ToolCommandLineRefuses : public ::testing::TestWithParam<RefusedCase> {};

// Runs once for each row of the table below. A change in the wording of a message has to be made
// in that table too.
TEST_P(ToolCommandLineRefuses, NamingTheOptionAndTheValue) {
    const Parsed p = Parse(GetParam().arguments);
    EXPECT_EQ(p.outcome, CommandLineOutcome::UsageError);
    EXPECT_EQ(p.error, GetParam().message);
}

// Several rows sit just past a limit. 18446744073709551616 is one above the largest seed and would
// wrap to 0 if overflow went unnoticed, while a seed of -1 would wrap to the maximum.
// "--level=300" is refused although a valid "--level=3" follows, so the last value wins only if
// the earlier ones are valid too. "1e999" is beyond a double's range, and "0x480" is a width of 0
// by 480, not a hexadecimal number.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolCommandLineRefuses,
    ::testing::ValuesIn(std::vector<RefusedCase>{
        // Structure.
        {{"--bogus"}, "unknown option --bogus"},
        {{"-l", "3"}, "unknown option -l"},
        {{"--level", "3", "stray"}, "unexpected argument \"stray\""},
        {{"--flag=yes"}, "--flag takes no value"},
        {{"--level"}, "--level needs a value"},
        {{"--path="}, "--path needs a value"},
        // Whole numbers: plain decimal digits within the range, nothing else.
        {{"--level", "256"}, "--level: \"256\" is not a whole number from 0 to 255"},
        {{"--level", "-1"}, "--level: \"-1\" is not a whole number from 0 to 255"},
        {{"--level", "+1"}, "--level: \"+1\" is not a whole number from 0 to 255"},
        {{"--level", " 5"}, "--level: \" 5\" is not a whole number from 0 to 255"},
        {{"--level", "0x10"}, "--level: \"0x10\" is not a whole number from 0 to 255"},
        {{"--level", "1e2"}, "--level: \"1e2\" is not a whole number from 0 to 255"},
        {{"--level", "2.0"}, "--level: \"2.0\" is not a whole number from 0 to 255"},
        {{"--level=300", "--level=3"}, "--level: \"300\" is not a whole number from 0 to 255"},
        {{"--seed", "18446744073709551616"},
         "--seed: \"18446744073709551616\" is not a whole number from 0 to 18446744073709551615"},
        {{"--seed", "-1"}, "--seed: \"-1\" is not a whole number from 0 to 18446744073709551615"},
        // Numbers: finite, decimal, within the range.
        {{"--rate", "100.5"}, "--rate: \"100.5\" is not a number from 0 to 100"},
        {{"--rate", "-0.5"}, "--rate: \"-0.5\" is not a number from 0 to 100"},
        {{"--rate", "nan"}, "--rate: \"nan\" is not a number from 0 to 100"},
        {{"--rate", "inf"}, "--rate: \"inf\" is not a number from 0 to 100"},
        {{"--rate", "1e999"}, "--rate: \"1e999\" is not a number from 0 to 100"},
        {{"--rate", "0x1p3"}, "--rate: \"0x1p3\" is not a number from 0 to 100"},
        {{"--rate", " 5"}, "--rate: \" 5\" is not a number from 0 to 100"},
        {{"--rate", "5%"}, "--rate: \"5%\" is not a number from 0 to 100"},
        // Frame sizes.
        {{"--size", "720"}, "--size: \"720\" is not WxH with each side from 1 to 16384"},
        {{"--size", "0x480"}, "--size: \"0x480\" is not WxH with each side from 1 to 16384"},
        {{"--size", "16385x1"}, "--size: \"16385x1\" is not WxH with each side from 1 to 16384"},
        {{"--size", "8x8x8"}, "--size: \"8x8x8\" is not WxH with each side from 1 to 16384"},
        {{"--size", "+8x8"}, "--size: \"+8x8\" is not WxH with each side from 1 to 16384"},
        {{"--size", "8X8"}, "--size: \"8X8\" is not WxH with each side from 1 to 16384"},
    }));

} // namespace
