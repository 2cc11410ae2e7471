// The output format by the file name's extension.
#include "options/output_choice.h"

#include <gtest/gtest.h>

#include <string>

using namespace torvane::video_tool;

namespace {

TEST(OutputChoice, ByExtensionInAnyCase) {
    const struct {
        const char *path;
        const char *muxer;
        const char *encoder;
    } cases[] = {
        {"a.mkv", "matroska", "ffv1"},  {"dir.x/B.MKV", "matroska", "ffv1"},
        {"tape.mov", "mov", "ffv1"},    {"tape.nut", "nut", "ffv1"},
        {"tape.Avi", "avi", "ffv1"},    {"clip.mp4", "mp4", "libx264"},
        {"clip.m4v", "mp4", "libx264"}, {"-dash.mkv", "matroska", "ffv1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        OutputChoice choice;
        ASSERT_TRUE(ChooseOutput(c.path, &choice));
        EXPECT_EQ(choice.muxer, c.muxer);
        EXPECT_EQ(choice.encoder, c.encoder);
        // Given to an encoder with a quality scale, libx264's or one --codec names.
        EXPECT_EQ(choice.defaultCrf, 16);
    }
}

TEST(OutputChoice, TableTextShowsTheQualityOfTheLossyRow) {
    OutputChoice mp4;
    ASSERT_TRUE(ChooseOutput("clip.mp4", &mp4));
    const std::string line =
        "H.264 (lossy, --crf " + std::to_string(mp4.defaultCrf) + "), for viewing";
    EXPECT_NE(OutputTableText().find(line), std::string::npos) << OutputTableText();
}

TEST(OutputChoice, RefusesNamesWithoutAKnownExtension) {
    for (const char *path : {"clip", "clip.xyz", "dir.mkv/clip", ".mkv.d/x", "clip.mkv."}) {
        SCOPED_TRACE(path);
        OutputChoice choice;
        EXPECT_FALSE(ChooseOutput(path, &choice));
    }
}

} // namespace
