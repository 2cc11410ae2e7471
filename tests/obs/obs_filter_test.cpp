// The OBS filter module in libobs itself: frames pushed through a source that carries our
// filter and, after it, a probe, compared with the native library applied to the same
// frames directly. Run by obs_filter_test.sh, which gives it an X display of its own.
#include "obs_session.h"
#include "test_frames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace torvane::obs_filter_test {
namespace {


void ApplySettings(const ReferenceSettings &s, const char *fields = "auto",
                   bool showChanges = false) {
    obs_data_t *data = obs_data_create();
    obs_data_set_string(data, "mode", s.mode.c_str());
    obs_data_set_int(data, "luma", s.luma);
    obs_data_set_int(data, "chroma", s.chroma);
    obs_data_set_int(data, "red", s.red);
    obs_data_set_int(data, "green", s.green);
    obs_data_set_int(data, "blue", s.blue);
    obs_data_set_string(data, "fields", fields);
    obs_data_set_bool(data, "show_changes", showChanges);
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

// Last: it takes the filter away.
TEST(ObsFilterRemoval, RemovingTheFilterWhileFramesFlowIsSafe) {
    ApplySettings(ReferenceSettings());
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
