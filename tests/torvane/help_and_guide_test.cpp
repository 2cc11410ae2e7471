// What torvane's --help and the user guide say of its exit statuses and default thresholds
// must be what the code defines once: kExitStatuses, filter_rule/default_thresholds.h and the
// YUV defaults beside torvane's options. The guide leads a Linux user first: its chapters
// start with what the filter does and then the Linux packages and editors; the Windows
// module comes last.
#include "base/exit_status.h"
#include "filter_rule/default_thresholds.h"
#include "options/build_features.h"
#include "options/tool_options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace torvane::video_tool {
namespace {

using StatusList = std::vector<std::pair<int, std::string>>;

// The table; in a torvane without the module engine, without its status (a user of that
// torvane never meets it, so its help leaves it out).
StatusList TableList(bool moduleEngine = kHasModuleEngine) {
    StatusList list;
    for (const ExitStatus &status : kExitStatuses) {
        if (status.code != kExitModuleEngine || moduleEngine) {
            list.emplace_back(status.code, status.meaning);
        }
    }
    return list;
}

// A line of a list, "  CODE  MEANING" (--help) or "| CODE | MEANING |" (the guide's table),
// as its code and meaning.
bool ReadRow(std::string line, std::pair<int, std::string> *row) {
    // With the bars blanked, both forms are a number, spaces and text: "| 2 | bad input |" is then
    // read just like "  2  bad input". A bar inside a meaning would turn into a space too.
    for (char &c : line) {
        c = c == '|' ? ' ' : c;
    }
    std::istringstream words(line);
    std::string meaning;
    // Prose, a table's header and its dashed rule fail at the number, and a code without text
    // fails at getline. The caller may use the row only after true, as a failed read can leave it
    // partly changed.
    if (!(words >> row->first) || !std::getline(words >> std::ws, meaning)) {
        return false;
    }
    // The guide's closing bar has become a space, so trailing spaces are cut. Skipping blanks
    // above left a first character that is not a space, so the search finds one.
    row->second = meaning.substr(0, meaning.find_last_not_of(' ') + 1);
    return true;
}

// The first run of list lines after the line `heading`.
StatusList ListAfter(const std::string &text, const std::string &heading) {
    std::istringstream lines(text);
    std::string line;
    // The heading must match a whole line exactly. If it is missing, this loop uses up the text
    // and the result is an empty list.
    while (std::getline(lines, line) && line != heading) {
    }
    StatusList list;
    std::pair<int, std::string> row;
    while (std::getline(lines, line)) {
        // Lines that are not rows are passed over until the first row, which skips a blank line or
        // a table header. After that, the first such line ends the list, so numbered lines further
        // down don't join it.
        if (ReadRow(line, &row)) {
            list.push_back(row);
        } else if (!list.empty()) {
            break;
        }
    }
    return list;
}

// Runs the real option parser in this process, with the arguments main would get, and captures
// what it prints. The strings are arrays because argv needs pointers to writable characters.
std::string HelpText() {
    char program[] = "torvane", help[] = "--help";
    char *argv[] = {program, help, nullptr};
    ToolOptions options;
    testing::internal::CaptureStdout();
    const int status = ParseToolOptions(2, argv, &options);
    // The capture ends before the status is checked, so a failure message goes to the real
    // standard output and not into the help text.
    const std::string text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, kExitSuccess);
    return text;
}

// An unreadable guide is reported here but doesn't stop the test. The text is then empty, so what
// is looked up in it is not found either.
std::string GuideText() {
    std::ifstream file(TORVANE_USER_GUIDE);
    EXPECT_TRUE(file) << "cannot read " << TORVANE_USER_GUIDE;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(ExitStatus, HelpListsTheTable) {
    EXPECT_EQ(ListAfter(HelpText(), "Exit status:"), TableList());
}

TEST(ExitStatus, UserGuideListsTheTable) {
    EXPECT_EQ(ListAfter(GuideText(), "### Progress, messages and exit status"), TableList(true))
        << "in " << TORVANE_USER_GUIDE;
}

// Inserting into a set reports false when the value is already there, which catches a code or name
// used twice.
TEST(ExitStatus, CodesAndNamesAreTheirOwn) {
    std::set<int> codes;
    std::set<std::string> names;
    for (const ExitStatus &status : kExitStatuses) {
        EXPECT_TRUE(codes.insert(status.code).second) << status.code << " is listed twice";
        EXPECT_TRUE(names.insert(status.name).second) << status.name << " is listed twice";
    }
}

TEST(DefaultThresholds, HelpGivesThemForEachChannelAndInTheFooter) {
    const std::string text = HelpText();
    const struct {
        const char *channel;
        int threshold;
    } channels[] = {
        {"red", kDefaultRedThreshold},
        {"green", kDefaultGreenThreshold},
        {"blue", kDefaultBlueThreshold},
    };
    // Builds the three defaults as one phrase; thresholds 1, 2 and 3 would give "red 1, green 2,
    // blue 3". The help has to print it unbroken, as a line break inside it would defeat the
    // search.
    std::string footer;
    for (const auto &c : channels) {
        const std::string option = std::string(c.channel) + " threshold for RGB video (default " +
                                   std::to_string(c.threshold) + ")";
        EXPECT_NE(text.find(option), std::string::npos) << "no \"" << option << "\" in\n" << text;
        footer += (footer.empty() ? "" : ", ") + std::string(c.channel) + " " +
                  std::to_string(c.threshold);
    }
    EXPECT_NE(text.find(footer), std::string::npos) << "no \"" << footer << "\" in\n" << text;
}

// The help is also the installed manual page: it names the batch subcommand, no path of
// the source tree, and the module engine only where the program has it (here it has;
// torvane_cases.sh's native_engine_only group checks the package's program).
TEST(Help, SaysWhatThisBuildHasAndNothingOfTheSourceTree) {
    const std::string text = HelpText();
    EXPECT_NE(text.find("\n       torvane batch LIST OUTDIR [options]"), std::string::npos)
        << "the usage does not name torvane batch:\n"
        << text;
    for (const char *treePath : {"scripts/", "build/", "docs/", "tools/"}) {
        EXPECT_EQ(text.find(treePath), std::string::npos) << "names " << treePath << ":\n"
                                                          << text;
    }
    const bool moduleEngine = kHasModuleEngine;
    for (const char *moduleWord : {"--engine", "--host", "frame_host", "Wine", "module engine"}) {
        EXPECT_EQ(text.find(moduleWord) != std::string::npos, moduleEngine)
            << moduleWord << (moduleEngine ? " missing from" : " in") << " the help of a build "
            << (moduleEngine ? "with" : "without") << " the module engine:\n"
            << text;
    }
}

// The guide's row of the options table that starts with `options`, its defaults cell.
std::string GuideDefaults(const std::string &options) {
    std::istringstream lines(GuideText());
    std::string line;
    while (std::getline(lines, line)) {
        // Searching backwards from position 0 tests the start of the line alone. The space after
        // the options keeps a row with a longer option list from matching.
        if (line.rfind("| " + options + " ", 0) == 0) {
            // The defaults are the text between the last two bars: "| `--x` | Strength | 5 |"
            // gives " 5 ", trimmed to "5" below.
            const size_t last = line.rfind('|');
            const size_t cell = line.rfind('|', last - 1) + 1;
            const std::string defaults = line.substr(cell, last - cell);
            return defaults.substr(defaults.find_first_not_of(' '),
                                   defaults.find_last_not_of(' ') -
                                       defaults.find_first_not_of(' ') + 1);
        }
    }
    // This text matches no expected defaults, so the comparison fails and its message names the
    // row that is missing.
    return "no row for " + options;
}

TEST(DefaultThresholds, UserGuideGivesThemInItsOptionsTable) {
    const std::string rgb = std::to_string(kDefaultRedThreshold) + ", " +
                            std::to_string(kDefaultGreenThreshold) + ", " +
                            std::to_string(kDefaultBlueThreshold) + " (the module's)";
    EXPECT_EQ(GuideDefaults("`--red`, `--green`, `--blue`"), rgb);
    EXPECT_EQ(GuideDefaults("`--luma`, `--chroma`"), std::to_string(kDefaultLumaThreshold) + ", " +
                                                         std::to_string(kDefaultChromaThreshold));
}

TEST(UserGuide, StartsWithLinuxAndEndsWithTheWindowsModule) {
    std::istringstream lines(GuideText());
    std::vector<std::string> chapters;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("## ", 0) == 0) {
            chapters.push_back(line.substr(3));
        }
    }
    ASSERT_GE(chapters.size(), 3U) << "in " << TORVANE_USER_GUIDE;
    EXPECT_EQ(chapters[0], "What it does");
    EXPECT_EQ(chapters[1].rfind("On Linux: the Debian packages", 0), 0U) << chapters[1];
    EXPECT_EQ(chapters.back(), "The Windows module");
}

} // namespace
} // namespace torvane::video_tool
