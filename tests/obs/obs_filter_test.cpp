// The OBS filter module in libobs itself: frames pushed through a source that carries our
// filter and, after it, a probe, compared with the native library applied to the same
// frames directly. Run by obs_filter_test.sh, which gives it an X display of its own.
#include "obs_session.h"
#include "test_frames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

namespace torvane::obs_filter_test {
namespace {


// The frames around off unless asked for: frames then pass at once, each filtered alone,
// what EngineApplied gives.
void ApplySettings(const ReferenceSettings &s, const char *fields = "auto",
                   bool showChanges = false, bool temporal = false) {
    obs_data_t *data = obs_data_create();
    obs_data_set_string(data, "mode", s.mode.c_str());
    obs_data_set_int(data, "luma", s.luma);
    obs_data_set_int(data, "chroma", s.chroma);
    obs_data_set_int(data, "red", s.red);
    obs_data_set_int(data, "green", s.green);
    obs_data_set_int(data, "blue", s.blue);
    obs_data_set_string(data, "fields", fields);
    obs_data_set_bool(data, "show_changes", showChanges);
    obs_data_set_bool(data, "temporal", temporal);
    obs_source_update(TorvaneFilter(), data);
    obs_data_release(data);
}

// What the probe saw of `frame`, pushed through the source.
TestFrame ThroughObs(const TestFrame &frame) {
    SeenFrame seen;
    const uint64_t timestamp = Push(frame);
    EXPECT_TRUE(WaitForFrame(timestamp, seen)) << "the probe never saw the frame";
    return seen.frame;
}

void ExpectSame(const TestFrame &expected, const TestFrame &actual, const std::string &what) {
    ASSERT_EQ(expected.format, actual.format) << what;
    ASSERT_EQ(expected.planes.size(), actual.planes.size()) << what;
    for (size_t p = 0; p < expected.planes.size(); ++p) {
        EXPECT_TRUE(expected.planes[p] == actual.planes[p]) << what << ": plane " << p;
    }
}

const video_format kFilteredFormats[] = {
    VIDEO_FORMAT_BGRA, VIDEO_FORMAT_BGRX, VIDEO_FORMAT_RGBA, VIDEO_FORMAT_YUY2,
    VIDEO_FORMAT_UYVY, VIDEO_FORMAT_YVYU, VIDEO_FORMAT_I420, VIDEO_FORMAT_I422,
    VIDEO_FORMAT_I444, VIDEO_FORMAT_Y800, VIDEO_FORMAT_NV12, VIDEO_FORMAT_I010,
    VIDEO_FORMAT_P010};

TEST(ObsFilter, FiltersEveryFormatAsTheEngineDoesInEveryMode) {
    ReferenceSettings open;
    open.mode = "open";
    open.luma = 40, open.chroma = 30, open.red = 20, open.green = 28, open.blue = 36;
    ReferenceSettings closed = open;
    closed.mode = "closed";
    const ReferenceSettings cases[] = {ReferenceSettings(), open, closed};
    for (const ReferenceSettings &settings : cases) {
        ApplySettings(settings);
        for (video_format format : kFilteredFormats) {
            // 38 pixels: an odd number of chroma pairs in NV12's chroma rows.
            for (int width : {64, 38}) {
                const std::string what = std::string(get_video_format_name(format)) + " " +
                                         settings.mode + " width " + std::to_string(width);
                const TestFrame frame = StreakyFrame(format, width, 48, 7);
                const TestFrame expected = EngineApplied(frame, settings);
                ASSERT_FALSE(expected.planes == frame.planes) << what << ": nothing to filter";
                ExpectSame(expected, ThroughObs(frame), what);
            }
        }
    }
}

TEST(ObsFilter, OtherFormatsPassUnchangedWithOneLogLine) {
    ApplySettings(ReferenceSettings());
    for (video_format format :
         {VIDEO_FORMAT_BGR3, VIDEO_FORMAT_AYUV, VIDEO_FORMAT_I40A, VIDEO_FORMAT_I210}) {
        const std::string name = get_video_format_name(format);
        for (int frame = 0; frame < 2; ++frame) {
            const TestFrame streaky = StreakyFrame(format, 64, 48, 11);
            ExpectSame(streaky, ThroughObs(streaky), name);
        }
        EXPECT_EQ(LogLinesWith("': " + name + " frames").size(), 1u) << name;
    }
}

TEST(ObsFilter, PropertyChangesTakeEffectOnTheNextFrame) {
    const TestFrame frame = StreakyFrame(VIDEO_FORMAT_UYVY, 64, 48, 3);
    ReferenceSettings settings;
    settings.mode = "open";
    ApplySettings(settings);
    ExpectSame(EngineApplied(frame, settings), ThroughObs(frame), "open at 24");
    settings.luma = 200; // above the streaks: nothing left to take
    ApplySettings(settings);
    ExpectSame(EngineApplied(frame, settings), ThroughObs(frame), "open at 200");
    settings.mode = "repair";
    ApplySettings(settings);
    ExpectSame(EngineApplied(frame, settings), ThroughObs(frame), "repair");
}

// What the sheet says: every setting has a tooltip of its own (OBS's long description; a
// key missing from the locale file would show as the key), and the modes' labels give the
// user guide's advice: line noise, faint or strong, is the repair mode's, not a band's.
TEST(ObsFilter, EverySettingHasATooltipAndTheModesSayWhatEachIsFor) {
    obs_properties_t *properties = obs_source_properties(TorvaneFilter());
    ASSERT_NE(properties, nullptr);
    for (obs_property_t *p = obs_properties_first(properties); p != nullptr;
         obs_property_next(&p)) {
        const char *tip = obs_property_long_description(p);
        const std::string name = obs_property_name(p);
        if (tip == nullptr) {
            ADD_FAILURE() << name << " has no tooltip";
            continue;
        }
        EXPECT_EQ(std::string(tip).find(".Tip"), std::string::npos)
            << name << "'s tooltip is its key: " << tip;
        EXPECT_GT(std::string(tip).size(), 40u) << name << ": " << tip;
    }
    obs_property_t *mode = obs_properties_get(properties, "mode");
    ASSERT_NE(mode, nullptr);
    ASSERT_EQ(obs_property_list_item_count(mode), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const std::string value = obs_property_list_item_string(mode, i);
        const std::string label = obs_property_list_item_name(mode, i);
        const bool saysLineNoise = label.find("line noise") != std::string::npos;
        EXPECT_EQ(saysLineNoise, value == "repair") << value << ": " << label;
    }
    obs_properties_destroy(properties);
}

// The sheet OBS shows: the thresholds are greyed while the mode is repair, which uses none,
// and come back with the open and closed bands; the other settings stay as they are.
TEST(ObsFilter, ThresholdSlidersAreGreyedInTheRepairMode) {
    obs_properties_t *properties = obs_source_properties(TorvaneFilter());
    ASSERT_NE(properties, nullptr);
    const struct {
        const char *mode;
        bool thresholdsEnabled;
    } steps[] = {{"repair", false}, {"open", true}, {"repair", false}, {"closed", true}};
    for (const auto &step : steps) {
        obs_data_t *data = obs_data_create();
        obs_data_set_string(data, "mode", step.mode);
        // As OBS does when the sheet is shown or a setting changes.
        obs_properties_apply_settings(properties, data);
        obs_data_release(data);
        for (const char *key : {"luma", "chroma", "red", "green", "blue"}) {
            obs_property_t *slider = obs_properties_get(properties, key);
            ASSERT_NE(slider, nullptr) << key;
            EXPECT_EQ(obs_property_enabled(slider), step.thresholdsEnabled)
                << key << " in mode " << step.mode;
        }
        // The frames around belong to the repair mode.
        obs_property_t *temporal = obs_properties_get(properties, "temporal");
        ASSERT_NE(temporal, nullptr);
        EXPECT_EQ(obs_property_enabled(temporal), !step.thresholdsEnabled)
            << "temporal in mode " << step.mode;
        for (const char *key : {"mode", "fields", "show_changes"}) {
            EXPECT_TRUE(obs_property_enabled(obs_properties_get(properties, key)))
                << key << " in mode " << step.mode;
        }
    }
    obs_properties_destroy(properties);
}

TEST(ObsFilter, HandlesAFormatChangeMidway) {
    ReferenceSettings settings;
    ApplySettings(settings);
    const TestFrame frames[] = {StreakyFrame(VIDEO_FORMAT_NV12, 64, 48, 1),
                                StreakyFrame(VIDEO_FORMAT_BGRA, 96, 40, 2),
                                StreakyFrame(VIDEO_FORMAT_P010, 32, 24, 3),
                                StreakyFrame(VIDEO_FORMAT_NV12, 128, 96, 4)};
    for (const TestFrame &frame : frames) {
        ExpectSame(EngineApplied(frame, settings), ThroughObs(frame),
                   get_video_format_name(frame.format));
    }
}

TEST(ObsFilter, FramesOfOneAndThreeRowsPass) {
    ApplySettings(ReferenceSettings());
    for (video_format format : {VIDEO_FORMAT_BGRA, VIDEO_FORMAT_YUY2, VIDEO_FORMAT_I420}) {
        for (int rows : {1, 3}) {
            const TestFrame frame = StreakyFrame(format, 64, rows, 5);
            ExpectSame(frame, ThroughObs(frame),
                       std::string(get_video_format_name(format)) + " " + std::to_string(rows));
        }
    }
}

TEST(ObsFilter, AutoFieldsFilterByFieldAtStandardDefinitionHeightsOnly) {
    struct Case {
        const char *fields;
        int height;
        bool byField;
    };
    const Case cases[] = {{"auto", 480, true}, {"auto", 576, true}, {"auto", 486, true},
                          {"auto", 720, false}, {"on", 48, true},   {"off", 576, false}};
    for (const Case &c : cases) {
        ReferenceSettings settings;
        settings.mode = "open";
        ApplySettings(settings, c.fields);
        settings.byField = c.byField;
        const TestFrame frame = StreakyFrame(VIDEO_FORMAT_NV12, 32, c.height, 9);
        ReferenceSettings other = settings;
        other.byField = !c.byField;
        const TestFrame expected = EngineApplied(frame, settings);
        const std::string what = std::string(c.fields) + " " + std::to_string(c.height);
        ASSERT_FALSE(expected.planes == EngineApplied(frame, other).planes) << what;
        ExpectSame(expected, ThroughObs(frame), what);
    }
}

// Where the engine changed a sample, `filtered` shows it painted: every byte of a
// painted part (luma, RGB) at full level, chroma at neutral. (The test frame's chroma streaks
// lie off its luma streaks, which the repair mode leaves as they are: the band mode shows
// chroma painted.)
TEST(ObsFilter, ShowWhatChangedPaintsTheReplacedSamples) {
    struct Case {
        video_format format;
        int plane;
        uint8_t paintedAt[4]; // by byte position
        const char *mode;
    };
    const Case cases[] = {{VIDEO_FORMAT_BGRA, 0, {255, 255, 255, 0}, "repair"},
                          {VIDEO_FORMAT_UYVY, 0, {128, 255, 128, 255}, "repair"},
                          {VIDEO_FORMAT_NV12, 0, {255, 255, 255, 255}, "repair"},
                          {VIDEO_FORMAT_NV12, 1, {128, 128, 128, 128}, "open"}};
    ReferenceSettings settings;
    for (const Case &c : cases) {
        settings.mode = c.mode;
        ApplySettings(settings, "auto", true);
        const TestFrame frame = StreakyFrame(c.format, 64, 48, 13);
        const TestFrame filtered = EngineApplied(frame, settings);
        TestFrame expected = frame;
        std::vector<uint8_t> &plane = expected.planes[size_t(c.plane)];
        size_t painted = 0;
        for (size_t i = 0; i < plane.size(); ++i) {
            if (filtered.planes[size_t(c.plane)][i] != frame.planes[size_t(c.plane)][i]) {
                plane[i] = c.paintedAt[i % 4];
                ++painted;
            }
        }
        const TestFrame seen = ThroughObs(frame);
        const std::string what = std::string(get_video_format_name(c.format)) + " plane " +
                                 std::to_string(c.plane);
        EXPECT_GT(painted, 0u) << what;
        ASSERT_EQ(seen.planes.size(), expected.planes.size());
        EXPECT_TRUE(seen.planes[size_t(c.plane)] == plane) << what;
    }
    ApplySettings(ReferenceSettings());
}

TEST(ObsFilter, TheFramesAroundAreOnByDefaultInTheRepairMode) {
    obs_data_t *defaults = obs_get_source_defaults("torvane_filter");
    ASSERT_NE(defaults, nullptr);
    EXPECT_STREQ(obs_data_get_string(defaults, "mode"), "repair");
    EXPECT_TRUE(obs_data_get_bool(defaults, "temporal"));
    obs_data_release(defaults);
}

// Pushes each frame, waiting for the filters to take it in; their timestamps.
std::vector<uint64_t> PushAll(const std::vector<TestFrame> &frames) {
    std::vector<uint64_t> timestamps;
    for (const TestFrame &frame : frames) {
        timestamps.push_back(PushTaken(frame));
        EXPECT_NE(timestamps.back(), 0u) << "frame " << timestamps.size() - 1 << " not taken";
    }
    return timestamps;
}

std::vector<uint64_t> TimestampsOf(const std::vector<SeenFrame> &seen) {
    std::vector<uint64_t> timestamps;
    for (const SeenFrame &frame : seen) {
        timestamps.push_back(frame.timestamp);
    }
    return timestamps;
}

// A still picture, a streak two rows high in one frame: with the frames around each frame
// comes out once the next is in, the streak repaired from the frames before and after;
// without them at once, the streak as it was (no rule on one frame can tell it from
// picture).
TEST(ObsFilterAround, AStreakTwoRowsHighInOneFrameIsRepairedFromTheFramesAround) {
    TakeSeen();
    for (video_format format : {VIDEO_FORMAT_NV12, VIDEO_FORMAT_UYVY, VIDEO_FORMAT_BGRA,
                                VIDEO_FORMAT_I420, VIDEO_FORMAT_P010}) {
        for (bool temporal : {true, false}) {
            const std::string what = std::string(get_video_format_name(format)) +
                                     (temporal ? " with the frames around" : " alone");
            ApplySettings(ReferenceSettings(), "auto", false, temporal);
            const TestFrame still = StillFrame(format, 64, 48);
            TestFrame damaged = still;
            AddBand(damaged, 20, 2, 60);
            ASSERT_GE(LargestDifference(still, damaged), 60) << what;
            const std::vector<TestFrame> frames = {still, still, still, damaged, still, still};
            const std::vector<uint64_t> in = PushAll(frames);
            const std::vector<SeenFrame> out = TakeSeen();
            // The last frame waits for the next.
            const std::vector<uint64_t> expected(in.begin(), in.end() - (temporal ? 1 : 0));
            ASSERT_EQ(TimestampsOf(out), expected) << what;
            for (size_t i = 0; i < out.size(); ++i) {
                if (i == 3 && !temporal) {
                    EXPECT_GE(LargestDifference(out[i].frame, still), 60) << what;
                    continue;
                }
                EXPECT_LE(LargestDifference(out[i].frame, still), 1) << what << ": frame " << i;
            }
            EXPECT_EQ(FramesHeld(), temporal ? 1u : 0u) << what;
        }
    }
}

// A bar two rows high lit in every other frame, as a blinking indicator: what recurs two
// frames away is picture and stays, in every frame.
TEST(ObsFilterAround, ABlinkingElementIsKept) {
    ApplySettings(ReferenceSettings(), "auto", false, true);
    TakeSeen();
    const TestFrame dark = StillFrame(VIDEO_FORMAT_NV12, 64, 48);
    TestFrame lit = dark;
    AddBand(lit, 30, 2, 60);
    std::vector<TestFrame> frames;
    for (int i = 0; i < 8; ++i) {
        frames.push_back(i % 2 == 0 ? lit : dark);
    }
    const std::vector<uint64_t> in = PushAll(frames);
    const std::vector<SeenFrame> out = TakeSeen();
    ASSERT_EQ(TimestampsOf(out), std::vector<uint64_t>(in.begin(), in.end() - 1));
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_LE(LargestDifference(out[i].frame, frames[i]), 1) << "frame " << i;
    }
}

// What is held goes back to the source, never out late: at a frame of another format or
// size, at a time stamp that goes back (a source that restarts), when the frames around are
// turned off, and when the filter is disabled (it is then given no frames).
TEST(ObsFilterAround, HeldFramesAreReleasedNotPassedOnLate) {
    ApplySettings(ReferenceSettings(), "auto", false, true);
    const TestFrame nv12 = StillFrame(VIDEO_FORMAT_NV12, 64, 48);
    const TestFrame wider = StillFrame(VIDEO_FORMAT_NV12, 96, 48);
    const TestFrame bgra = StillFrame(VIDEO_FORMAT_BGRA, 64, 48);
    struct Step {
        const char *what;
        std::vector<TestFrame> frames;
    };
    const Step steps[] = {{"another format", {nv12, nv12, bgra, bgra}},
                          {"another size", {nv12, nv12, wider, wider}}};
    for (const Step &step : steps) {
        // The frame held at the change (the second) is released; the first, and the frame
        // after the change once its next is in, come out.
        TakeSeen();
        const std::vector<uint64_t> in = PushAll(step.frames);
        std::vector<uint64_t> out = TimestampsOf(TakeSeen());
        // (What was held before the first.)
        out.erase(std::remove_if(out.begin(), out.end(), [&](uint64_t t) { return t < in[0]; }),
                  out.end());
        EXPECT_EQ(out, (std::vector<uint64_t>{in[0], in[2]})) << step.what;
    }
    EXPECT_EQ(FramesHeld(), 1u);
    {
        // A time stamp before those already seen.
        const std::vector<uint64_t> before = PushAll({nv12, nv12});
        TakeSeen();
        const uint64_t restarted = PushTakenAt(nv12, 1000);
        const uint64_t next = PushTakenAt(nv12, 1001);
        const uint64_t after = PushTakenAt(nv12, 1002);
        EXPECT_EQ(TimestampsOf(TakeSeen()), (std::vector<uint64_t>{restarted, next}))
            << "a restart: the frame held at " << before[1] << " is not passed on";
        (void)after;
    }
    EXPECT_EQ(FramesHeld(), 1u);
    ApplySettings(ReferenceSettings(), "auto", false, false);
    ExpectSame(nv12, ThroughObs(nv12), "the frames around turned off");
    EXPECT_EQ(FramesHeld(), 0u) << "the frames around turned off";

    ApplySettings(ReferenceSettings(), "auto", false, true);
    PushAll({nv12, nv12});
    EXPECT_EQ(FramesHeld(), 1u);
    obs_source_set_enabled(TorvaneFilter(), false);
    EXPECT_EQ(FramesHeld(), 0u) << "disabled";
    TestFrame damaged = nv12;
    AddBand(damaged, 20, 2, 60);
    ExpectSame(damaged, ThroughObs(damaged), "disabled, frames pass as they come");
    obs_source_set_enabled(TorvaneFilter(), true);
    TakeSeen();
}

// Last: it takes the filter away.
TEST(ObsFilterRemoval, RemovingTheFilterWhileFramesFlowIsSafe) {
    ApplySettings(ReferenceSettings(), "auto", false, true);
    const TestFrame frame = StreakyFrame(VIDEO_FORMAT_NV12, 64, 48, 17);
    std::atomic<bool> stop{false};
    std::thread pusher([&] {
        while (!stop) {
            Push(frame);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    RemoveTorvaneFilter();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop = true;
    pusher.join();
    ExpectSame(frame, ThroughObs(frame), "after the filter was removed");
    EXPECT_EQ(FramesHeld(), 0u) << "the frame held when the filter was removed";
}

class ObsEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        std::string failure;
        ASSERT_TRUE(StartObs(VT_OBS_MODULE, VT_OBS_MODULE_DATA, failure)) << failure;
    }
    void TearDown() override { StopObs(); }
};

} // namespace
} // namespace torvane::obs_filter_test

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new torvane::obs_filter_test::ObsEnvironment);
    return RUN_ALL_TESTS();
}
