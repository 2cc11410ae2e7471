// The output format by the file name's extension.
#include "options/output_choice.h"

#include <gtest/gtest.h>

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
    }
}

TEST(OutputChoice, RefusesNamesWithoutAKnownExtension) {
    for (const char *path : {"clip", "clip.xyz", "dir.mkv/clip", ".mkv.d/x", "clip.mkv."}) {
        SCOPED_TRACE(path);
        OutputChoice choice;
        EXPECT_FALSE(ChooseOutput(path, &choice));
    }
}

} // namespace
