// torvane's exit statuses are listed once, in kExitStatuses: --help prints that list, and
// the user guide's table must say the same, code for code and word for word.
#include "options/tool_options.h"
#include "run/exit_status.h"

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

StatusList TableList() {
    StatusList list;
    for (const ExitStatus &status : kExitStatuses) {
        list.emplace_back(status.code, status.meaning);
    }
    return list;
}

// A line of a list, "  CODE  MEANING" (--help) or "| CODE | MEANING |" (the guide's table),
// as its code and meaning.
bool ReadRow(std::string line, std::pair<int, std::string> *row) {
    for (char &c : line) {
        c = c == '|' ? ' ' : c;
    }
    std::istringstream words(line);
    std::string meaning;
    if (!(words >> row->first) || !std::getline(words >> std::ws, meaning)) {
        return false;
    }
    row->second = meaning.substr(0, meaning.find_last_not_of(' ') + 1);
    return true;
}

// The first run of list lines after the line `heading`.
StatusList ListAfter(const std::string &text, const std::string &heading) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line) && line != heading) {
    }
    StatusList list;
    std::pair<int, std::string> row;
    while (std::getline(lines, line)) {
        if (ReadRow(line, &row)) {
            list.push_back(row);
        } else if (!list.empty()) {
            break;
        }
    }
    return list;
}

std::string HelpText() {
    char program[] = "torvane", help[] = "--help";
    char *argv[] = {program, help, nullptr};
    ToolOptions options;
    testing::internal::CaptureStdout();
    const int status = ParseToolOptions(2, argv, &options);
    const std::string text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, kExitSuccess);
    return text;
}

std::string GuideText() {
    std::ifstream file(TORVANE_USER_GUIDE);
    EXPECT_TRUE(file) << "cannot read " << TORVANE_USER_GUIDE;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(ExitStatus, HelpListsTheTable) {
    EXPECT_EQ(ListAfter(HelpText(), "Exit status:"),
              TableList());
}

TEST(ExitStatus, UserGuideListsTheTable) {
    EXPECT_EQ(ListAfter(GuideText(), "### Progress, messages and exit status"), TableList())
        << "in " << TORVANE_USER_GUIDE;
}

TEST(ExitStatus, CodesAndNamesAreTheirOwn) {
    std::set<int> codes;
    std::set<std::string> names;
    for (const ExitStatus &status : kExitStatuses) {
        EXPECT_TRUE(codes.insert(status.code).second) << status.code << " is listed twice";
        EXPECT_TRUE(names.insert(status.name).second) << status.name << " is listed twice";
    }
}

} // namespace
} // namespace torvane::video_tool
