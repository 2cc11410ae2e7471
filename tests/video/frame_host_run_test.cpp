// frame_host as a program: frames through the real module, settings files, and what it
// says and returns for every kind of bad input.
#include "child_program.h"
#include "module/engine/frame_pass.h"
#include "module/engine/processor_check.h"
#include "support/test_frame.h"
#include "support_windows/module_path.h"
#include "support_windows/settings_registry.h"
#include "test_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

std::string HostPath() {
    return BesideThisProgram("frame_host.exe");
}

ChildRun RunHost(const std::vector<std::string> &arguments, const ChildStreams &streams = {}) {
    return RunChild(HostPath(), arguments, streams);
}

// Packed BGRA frames with many one-row spikes.
std::vector<uint8_t> SpikyFrames(int32_t width, int32_t height, int count, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; ++i) {
        TestFrame frame(width, height, width);
        FillSpiky(frame, rng);
        const uint8_t *raw = reinterpret_cast<const uint8_t *>(frame.pixels.data());
        bytes.insert(bytes.end(), raw, raw + frame.pixels.size() * 4);
    }
    return bytes;
}

// Each frame through the pass the module picks on this processor.
std::vector<uint8_t> FilteredByEngine(const std::vector<uint8_t> &frames, int32_t width,
                                      int32_t height, int red, int green, int blue) {
    int32_t hasMmx = 0;
    DetectMmx(&hasMmx);
    const FramePass pass = hasMmx ? FilterFrameMmx : FilterFramePortable;
    const size_t pixels = size_t(width) * size_t(height);
    std::vector<uint8_t> filtered(frames.size());
    std::vector<uint32_t> source(pixels), destination(pixels);
    for (size_t offset = 0; offset < frames.size(); offset += pixels * 4) {
        std::memcpy(source.data(), frames.data() + offset, pixels * 4);
        pass(int16_t(red), int16_t(green), int16_t(blue), source.data(), destination.data(), width,
             height, width);
        std::memcpy(filtered.data() + offset, destination.data(), pixels * 4);
    }
    return filtered;
}

class FrameHostRun : public ::testing::Test {
  protected:
    void SetUp() override { DeleteThresholdKey(); }
    void TearDown() override { DeleteThresholdKey(); }
    TestFolder folder_;
};

struct StreamCase {
    const char *name;
    int32_t width, height;
    int frames;
    std::vector<std::string> extraArguments;
    bool standardStreams; // stdin and stdout rather than --input and --output
    int framesExpected;
};

class FrameHostStream : public FrameHostRun, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(FrameHostStream, OutputIsTheEnginesPassOfEachFrame) {
    const StreamCase &c = GetParam();
    const std::vector<uint8_t> input = SpikyFrames(c.width, c.height, c.frames, 11);
    const std::string in = folder_.Path("in.bgra"), out = folder_.Path("out.bgra");
    ASSERT_TRUE(WriteFileBytes(in, input));
    std::vector<std::string> arguments = {
        "--size",  std::to_string(c.width) + "x" + std::to_string(c.height),
        "--red",   "40",
        "--green", "30",
        "--blue",  "20"};
    arguments.insert(arguments.end(), c.extraArguments.begin(), c.extraArguments.end());
    ChildStreams streams;
    if (c.standardStreams) {
        streams = {in, out};
    } else {
        arguments.insert(arguments.end(), {"--input", in, "--output", out});
    }
    const ChildRun run = RunHost(arguments, streams);
    ASSERT_EQ(run.exitCode, 0u) << run.standardError;

    const size_t frameBytes = size_t(c.width) * size_t(c.height) * 4;
    const std::vector<uint8_t> used(input.begin(), input.begin() + frameBytes * c.framesExpected);
    const std::vector<uint8_t> expected = FilteredByEngine(used, c.width, c.height, 40, 30, 20);
    const std::vector<uint8_t> output = ReadFileBytes(out);
    EXPECT_EQ(output.size(), expected.size());
    EXPECT_TRUE(output == expected);
    if (c.height >= 4) {
        EXPECT_FALSE(output == used) << "the filter changed nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameHostStream,
    ::testing::Values(StreamCase{"Files", 37, 23, 4, {}, false, 4},
                      StreamCase{"StandardStreams", 37, 23, 4, {}, true, 4},
                      StreamCase{"RowsLongerThanTheFrame", 37, 23, 4, {"--pad", "11"}, false, 4},
                      StreamCase{"FrameLimit", 37, 23, 4, {"--frames", "2"}, true, 2},
                      StreamCase{"ThreeRowsStayACopy", 9, 3, 3, {}, false, 3},
                      StreamCase{"WideFrame", 1921, 9, 2, {"--pad", "3"}, false, 2}),
    [](const ::testing::TestParamInfo<StreamCase> &param) {
        return std::string(param.param.name);
    });

TEST_F(FrameHostRun, SettingsFileRoundTrip) {
    // Stored thresholds that an early load would bring in instead of the file's.
    StoreThresholdValues(90, 90, 90);
    const std::string saved = folder_.Path("saved settings.txt");
    ChildRun run =
        RunHost({"--red", "40", "--green", "50", "--blue", "60", "--save-settings", saved});
    ASSERT_EQ(run.exitCode, 0u) << run.standardError;
    const std::string text = ReadFileText(saved);
    EXPECT_NE(text.find("\nred=40\ngreen=50\nblue=60\n"), std::string::npos) << text;

    const std::string again = folder_.Path("again.txt");
    run = RunHost({"--settings", saved, "--save-settings", again});
    ASSERT_EQ(run.exitCode, 0u) << run.standardError;
    EXPECT_EQ(ReadFileText(again), text);

    const std::string mixed = folder_.Path("mixed.txt");
    run = RunHost({"--settings", saved, "--green", "7", "--save-settings", mixed});
    ASSERT_EQ(run.exitCode, 0u) << run.standardError;
    EXPECT_NE(ReadFileText(mixed).find("\nred=40\ngreen=7\nblue=60\n"), std::string::npos);

    // The file's thresholds are the ones the frames see.
    const std::vector<uint8_t> input = SpikyFrames(31, 17, 2, 5);
    const std::string in = folder_.Path("in.bgra"), out = folder_.Path("out.bgra");
    ASSERT_TRUE(WriteFileBytes(in, input));
    run = RunHost({"--size", "31x17", "--settings", saved, "--input", in, "--output", out});
    ASSERT_EQ(run.exitCode, 0u) << run.standardError;
    EXPECT_TRUE(ReadFileBytes(out) == FilteredByEngine(input, 31, 17, 40, 50, 60));
}

TEST_F(FrameHostRun, WithoutThresholdsTheModulesStoredOnesApply) {
    StoreThresholdValues(50, 60, 70);
    const std::string saved = folder_.Path("stored.txt");
    const ChildRun run = RunHost({"--save-settings", saved});
    ASSERT_EQ(run.exitCode, 0u) << run.standardError;
    EXPECT_NE(ReadFileText(saved).find("\nred=50\ngreen=60\nblue=70\n"), std::string::npos);
}

struct BadInputCase {
    const char *name;
    std::vector<std::string> arguments; // "{dir}" stands for the test's folder
    size_t inputBytes;                  // of 8x8 frames on standard input
    DWORD exitCode;
    const char *message;
};

class FrameHostBadInput : public FrameHostRun,
                          public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(FrameHostBadInput, SaysWhatIsWrongAndFails) {
    const BadInputCase &c = GetParam();
    WriteFileText(folder_.Path("bad settings.txt"), "VideoTorvaneSettings=1\nred=300\n");
    WriteFileText(folder_.Path("not settings.txt"), std::string(64, '\0'));
    const std::string in = folder_.Path("in.bgra"), out = folder_.Path("out.bgra");
    WriteFileBytes(in, std::vector<uint8_t>(c.inputBytes, 0x40));
    std::vector<std::string> arguments;
    for (std::string argument : c.arguments) {
        const size_t at = argument.find("{dir}");
        if (at != std::string::npos) {
            argument.replace(at, 5, folder_.Path(""));
        }
        arguments.push_back(argument);
    }
    const ChildRun run = RunHost(arguments, {in, out});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.standardError;
    EXPECT_NE(run.standardError.find(c.message), std::string::npos) << run.standardError;
    EXPECT_EQ(run.standardError.rfind("frame_host: ", 0), 0u) << run.standardError;
}

constexpr size_t kFrame8x8 = 8 * 8 * 4;

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameHostBadInput,
    ::testing::Values(
        BadInputCase{
            "UnknownOption", {"--size", "8x8", "--sharpen"}, 0, 2, "unknown option --sharpen"},
        BadInputCase{"StrayArgument",
                     {"--size", "8x8", "clip.avi"},
                     0,
                     2,
                     "unexpected argument \"clip.avi\""},
        BadInputCase{"NothingToDo", {}, 0, 2, "nothing to do"},
        BadInputCase{"StreamOptionWithoutSize",
                     {"--frames", "3", "--save-settings", "{dir}s"},
                     0,
                     2,
                     "--frames requires --size"},
        BadInputCase{"ZeroWidth", {"--size", "0x8"}, 0, 2, "--size: \"0x8\" is not WxH"},
        BadInputCase{"SideTooLong", {"--size", "16385x8"}, 0, 2, "from 1 to 16384"},
        BadInputCase{"NotASize", {"--size", "720*480"}, 0, 2, "--size: \"720*480\" is not WxH"},
        BadInputCase{"PaddedFrameTooLarge",
                     {"--size", "16384x16384", "--pad", "16384"},
                     0,
                     2,
                     "needs more than 2 GiB"},
        BadInputCase{"ThresholdTooLarge",
                     {"--size", "8x8", "--red", "256"},
                     0,
                     2,
                     "--red: \"256\" is not a whole number from 0 to 255"},
        BadInputCase{"FlagWithAValue",
                     {"--size", "8x8", "--time-pass=no"},
                     0,
                     2,
                     "--time-pass takes no value"},
        BadInputCase{"MissingValue", {"--size"}, 0, 2, "--size needs a value"},
        BadInputCase{"MissingModule",
                     {"--size", "8x8", "--module", "{dir}absent.prm"},
                     0,
                     3,
                     "cannot load filter module"},
        BadInputCase{"NotAFilterModule",
                     {"--size", "8x8", "--module", "not_a_filter.dll"},
                     0,
                     3,
                     "has no xFilter export"},
        BadInputCase{"InputEndsInsideAFrame",
                     {"--size", "8x8"},
                     kFrame8x8 * 2 + 100,
                     5,
                     "the input ended inside frame 3 (100 of 256 bytes)"},
        BadInputCase{"MissingInputFile",
                     {"--size", "8x8", "--input", "{dir}absent.bgra"},
                     0,
                     1,
                     "cannot open input"},
        BadInputCase{"MissingSettingsFile",
                     {"--size", "8x8", "--settings", "{dir}absent.txt"},
                     0,
                     4,
                     "cannot open settings file"},
        BadInputCase{"BadSettingsValue",
                     {"--size", "8x8", "--settings", "{dir}bad settings.txt"},
                     0,
                     4,
                     "line 2: red must be a whole number from 0 to 255"},
        BadInputCase{"BinarySettingsFile",
                     {"--size", "8x8", "--settings", "{dir}not settings.txt"},
                     0,
                     4,
                     "not a settings file"},
        BadInputCase{"SettingsIntoMissingFolder",
                     {"--save-settings", "{dir}absent\\settings.txt"},
                     0,
                     4,
                     "cannot create settings file"}),
    [](const ::testing::TestParamInfo<BadInputCase> &param) {
        return std::string(param.param.name);
    });

TEST_F(FrameHostRun, ShortInputKeepsTheWholeFramesOnAStreamAndNoOutputFile) {
    const std::string in = folder_.Path("short.bgra");
    ASSERT_TRUE(WriteFileBytes(in, SpikyFrames(8, 8, 3, 2)));
    std::vector<uint8_t> shortInput = ReadFileBytes(in);
    shortInput.resize(kFrame8x8 * 2 + 1);
    ASSERT_TRUE(WriteFileBytes(in, shortInput));

    const std::string piped = folder_.Path("piped.bgra");
    ChildRun run = RunHost({"--size", "8x8"}, {in, piped});
    EXPECT_EQ(run.exitCode, 5u);
    EXPECT_EQ(ReadFileBytes(piped).size(), kFrame8x8 * 2);

    const std::string named = folder_.Path("named.bgra");
    run = RunHost({"--size", "8x8", "--input", in, "--output", named});
    EXPECT_EQ(run.exitCode, 5u);
    EXPECT_FALSE(FileExists(named));
}

} // namespace
