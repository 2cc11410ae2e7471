// torvane's --help gives the default RGB thresholds of torvane/default_thresholds.h, in the
// options and in the footer that explains them.
#include "options/tool_options.h"
#include "torvane/default_thresholds.h"

#include <gtest/gtest.h>

#include <string>

namespace torvane::video_tool {
namespace {

TEST(DefaultThresholds, HelpGivesThemForEachChannelAndInTheFooter) {
    // argv needs writable char pointers, so the arguments are arrays rather than literals; the
    // closing nullptr is not counted in the 2 passed as argc.
    char program[] = "torvane", help[] = "--help";
    char *argv[] = {program, help, nullptr};
    ToolOptions options;
    // The help goes to standard output, so capture must begin before parsing and end before the
    // text is searched.
    testing::internal::CaptureStdout();
    ParseToolOptions(2, argv, &options);
    const std::string text = testing::internal::GetCapturedStdout();

    const struct {
        const char *channel;
        int threshold;
    } channels[] = {
        {"red", kDefaultRedThreshold},
        {"green", kDefaultGreenThreshold},
        {"blue", kDefaultBlueThreshold},
    };
    std::string footer;
    for (const auto &c : channels) {
        const std::string option = std::string(c.channel) + " threshold for RGB video (default " +
                                   std::to_string(c.threshold) + ")";
        EXPECT_NE(text.find(option), std::string::npos) << "no \"" << option << "\" in\n" << text;
        // The loop also joins the channels in order into one string of the form "red R, green G,
        // blue B". The separator is left out while the footer is empty, and the whole string is
        // searched for after the loop.
        footer += (footer.empty() ? "" : ", ") + std::string(c.channel) + " " +
                  std::to_string(c.threshold);
    }
    EXPECT_NE(text.find(footer), std::string::npos) << "no \"" << footer << "\" in\n" << text;
}

} // namespace
} // namespace torvane::video_tool
