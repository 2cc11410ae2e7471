// The OBS filter's frame code on its own, on frames laid out here: where the native library
// refuses a part of a frame (a plane of 16-bit samples off its alignment, which OBS's own
// frames never are), the frame passes whole, as it came, and the refusal names the plane;
// the frames around repair a streak two rows high in every part of a frame; and the frames
// held for them go out in order, or back to the source, never late.
#include "obs/frame_filter.h"
#include "obs/frame_hold.h"
#include "test_frames.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// The module's text lookup, which its entry (obs/module_entry.cpp) gives it inside OBS: the
// settings' code beside the frame code names its labels through it.
extern "C" const char *obs_module_text(const char *key) {
    return key;
}

namespace torvane::obs_filter_test {
namespace {

using obs_filter::FilterSettings;
using obs_filter::FrameFilter;

// A frame's planes in buffers of their own, plane `shifted` one byte off its alignment (-1:
// none), and the obs_source_frame over them.
struct LaidOutFrame {
    std::vector<std::vector<uint8_t>> buffers;
    std::vector<size_t> offsets;
    obs_source_frame frame{};

    LaidOutFrame(const TestFrame &from, int shifted) {
        const std::vector<PlaneSize> sizes = PlaneSizes(from.format, from.width, from.height);
        for (size_t p = 0; p < sizes.size(); ++p) {
            offsets.push_back(int(p) == shifted ? 1 : 0);
            buffers.emplace_back(offsets[p] + from.planes[p].size());
            std::copy(from.planes[p].begin(), from.planes[p].end(),
                      buffers[p].begin() + ptrdiff_t(offsets[p]));
            frame.data[p] = buffers[p].data() + offsets[p];
            frame.linesize[p] = uint32_t(sizes[p].rowBytes);
        }
        frame.width = uint32_t(from.width);
        frame.height = uint32_t(from.height);
        frame.format = from.format;
    }

    std::vector<uint8_t> Plane(size_t p) const {
        return {buffers[p].begin() + ptrdiff_t(offsets[p]), buffers[p].end()};
    }
};

TEST(ObsFrameFilter, AFrameTheLibraryRefusesInPartPassesWholeAsItCame) {
    struct Case {
        const char *name;
        video_format format;
        Mode mode;
        bool showChanges;
        int shifted; // the plane the library refuses
    };
    const Case cases[] = {
        {"I010 repair, luma refused first", VIDEO_FORMAT_I010, Mode::Repair, false, 0},
        // The luma is filtered, and repaired with the chroma of plane 1, before plane 2.
        {"I010 repair, the last chroma plane", VIDEO_FORMAT_I010, Mode::Repair, false, 2},
        {"I010 repair, Cb, changes shown", VIDEO_FORMAT_I010, Mode::Repair, true, 1},
        {"I010 open band, the last chroma plane", VIDEO_FORMAT_I010, Mode::Open, false, 2},
        {"P010 repair, luma before the chroma pairs", VIDEO_FORMAT_P010, Mode::Repair, false, 0},
    };
    for (const Case &c : cases) {
        const TestFrame streaky = StreakyFrame(c.format, 64, 48, 5);
        FilterSettings settings;
        settings.mode = c.mode;
        settings.showChanges = c.showChanges;
        FrameFilter filter;
        // Aligned, the same frame is filtered: there is something to keep from it.
        LaidOutFrame aligned(streaky, -1);
        ASSERT_TRUE(filter.Filter(aligned.frame, settings)) << c.name;
        ASSERT_NE(aligned.Plane(0), streaky.planes[0]) << c.name << ": nothing filtered";

        LaidOutFrame refused(streaky, c.shifted);
        try {
            filter.Filter(refused.frame, settings);
            ADD_FAILURE() << c.name << ": no refusal";
        } catch (const std::runtime_error &error) {
            EXPECT_EQ(std::string(error.what()),
                      "the native library refused plane " + std::to_string(c.shifted))
                << c.name;
        }
        for (size_t p = 0; p < streaky.planes.size(); ++p) {
            EXPECT_EQ(refused.Plane(p), streaky.planes[p]) << c.name << ": plane " << p;
        }
    }
}

using obs_filter::FrameHold;
using obs_filter::FramePlanes;
using obs_filter::FramesAround;
using obs_filter::PlanesOf;

TEST(ObsFrameFilter, TheFramesAroundRepairAStreakTwoRowsHighInEveryPart) {
    for (video_format format : {VIDEO_FORMAT_NV12, VIDEO_FORMAT_UYVY, VIDEO_FORMAT_YUY2,
                                VIDEO_FORMAT_BGRA, VIDEO_FORMAT_I420, VIDEO_FORMAT_I444,
                                VIDEO_FORMAT_I010, VIDEO_FORMAT_P010}) {
        const std::string name = get_video_format_name(format);
        const TestFrame still = StillFrame(format, 70, 48); // 70: an odd number of pairs
        LaidOutFrame around(still, -1);
        const FramePlanes planes = PlanesOf(around.frame);
        struct Case {
            const char *what;
            Mode mode;
            FramesAround around;
            bool repaired;
            bool byField = false; // the streak on rows 20 and 22, two rows of one field
        };
        const FramesAround all{&planes, &planes, &planes};
        const Case cases[] = {
            {"with the frames around", Mode::Repair, all, true},
            {"without the frame two before", Mode::Repair, {&planes, &planes, nullptr}, true},
            {"alone", Mode::Repair, {}, false},
            {"a band mode takes none", Mode::Open, all, false},
            {"by field, with the frames around", Mode::Repair, all, true, true},
            {"by field, alone", Mode::Repair, {}, false, true},
        };
        for (const Case &c : cases) {
            TestFrame damaged = still;
            AddBand(damaged, 20, c.byField ? 1 : 2, 60);
            if (c.byField) {
                AddBand(damaged, 22, 1, 60);
            }
            LaidOutFrame frame(damaged, -1);
            FilterSettings settings;
            settings.mode = c.mode;
            settings.fields = c.byField ? FieldChoice::On : FieldChoice::Off;
            FrameFilter filter;
            ASSERT_TRUE(filter.Filter(frame.frame, settings, c.around)) << name << " " << c.what;
            TestFrame out = damaged;
            for (size_t p = 0; p < out.planes.size(); ++p) {
                out.planes[p] = frame.Plane(p);
            }
            // Repaired: within 2 levels of the picture (a chroma row of a field clamped to
            // its field's rows, which lie further apart).
            if (c.repaired) {
                EXPECT_LE(LargestDifference(out, still), 2) << name << " " << c.what;
            } else {
                EXPECT_GE(LargestDifference(out, still), 60) << name << " " << c.what;
            }
        }
    }
}

// What FrameHold did with a run of frames: which it passed on (by time stamp, 0 for none),
// which it filtered with the frames around, and which it released.
struct HoldRun {
    std::vector<uint64_t> passed, aroundGiven, released;
};

HoldRun RunHold(const std::vector<obs_source_frame *> &frames, bool releaseAtEnd) {
    HoldRun run;
    FrameHold hold;
    const FrameHold::Release release = [&](obs_source_frame *frame) {
        run.released.push_back(frame->timestamp);
    };
    for (obs_source_frame *frame : frames) {
        obs_source_frame *out = hold.Take(
            frame,
            [&](obs_source_frame &filtered, const FramesAround &around) {
                if (around.previous != nullptr) {
                    run.aroundGiven.push_back(filtered.timestamp);
                }
            },
            release);
        run.passed.push_back(out != nullptr ? out->timestamp : 0);
    }
    if (releaseAtEnd) {
        hold.ReleaseAll(release);
        EXPECT_FALSE(hold.Holding());
    }
    return run;
}

TEST(ObsFrameHold, PassesEachFrameOnOnceTheNextIsInAndReleasesWhatIsStale) {
    const TestFrame small = StillFrame(VIDEO_FORMAT_Y800, 16, 8);
    const TestFrame wider = StillFrame(VIDEO_FORMAT_Y800, 24, 8);
    const TestFrame other = StillFrame(VIDEO_FORMAT_BGRA, 16, 8);
    constexpr uint64_t kSecond = 1'000'000'000;
    struct Frame {
        const TestFrame *picture;
        uint64_t timestamp;
    };
    struct Case {
        const char *what;
        std::vector<Frame> frames;
        bool releaseAtEnd;
        HoldRun expected;
    };
    const Case cases[] = {
        {"a steady run: the frames around from the third on",
         {{&small, 1}, {&small, 2}, {&small, 3}, {&small, 4}, {&small, 5}},
         true,
         {{0, 1, 2, 3, 4}, {3, 4}, {5}}},
        {"another size: the held frame released, a fresh start",
         {{&small, 1}, {&small, 2}, {&wider, 3}, {&wider, 4}, {&wider, 5}, {&wider, 6}},
         false,
         {{0, 1, 0, 3, 4, 5}, {5}, {2}}},
        {"another format",
         {{&small, 1}, {&small, 2}, {&other, 3}, {&other, 4}},
         false,
         {{0, 1, 0, 3}, {}, {2}}},
        {"a time stamp that goes back: a source that restarts",
         {{&small, 10}, {&small, 11}, {&small, 12}, {&small, 1}, {&small, 2}},
         false,
         {{0, 10, 11, 0, 1}, {}, {12}}},
        {"a gap of more than two seconds",
         {{&small, 1}, {&small, 2}, {&small, 3 * kSecond}, {&small, 3 * kSecond + 1}},
         false,
         {{0, 1, 0, 3 * kSecond}, {}, {2}}},
        {"a gap of two seconds is no restart",
         {{&small, 1}, {&small, 2}, {&small, 2 + 2 * kSecond}, {&small, 3 + 2 * kSecond}},
         false,
         {{0, 1, 2, 2 + 2 * kSecond}, {2 + 2 * kSecond}, {}}},
    };
    for (const Case &c : cases) {
        std::vector<std::unique_ptr<LaidOutFrame>> laidOut;
        std::vector<obs_source_frame *> frames;
        for (const Frame &f : c.frames) {
            laidOut.push_back(std::make_unique<LaidOutFrame>(*f.picture, -1));
            laidOut.back()->frame.timestamp = f.timestamp;
            frames.push_back(&laidOut.back()->frame);
        }
        const HoldRun run = RunHold(frames, c.releaseAtEnd);
        EXPECT_EQ(run.passed, c.expected.passed) << c.what;
        EXPECT_EQ(run.aroundGiven, c.expected.aroundGiven) << c.what;
        EXPECT_EQ(run.released, c.expected.released) << c.what;
    }
}

// The frames around are the frames as they came: a frame passed on is filtered in place,
// but the next frame is repaired with its copy from before.
TEST(ObsFrameHold, TheFramesBeforeAreTheUnfilteredOnes) {
    const TestFrame still = StillFrame(VIDEO_FORMAT_Y800, 32, 24);
    std::vector<std::unique_ptr<LaidOutFrame>> frames;
    for (uint64_t t = 1; t <= 4; ++t) {
        frames.push_back(std::make_unique<LaidOutFrame>(still, -1));
        frames.back()->frame.timestamp = t;
    }
    FrameHold hold;
    std::map<uint64_t, std::vector<uint8_t>> previousSeen;
    for (auto &frame : frames) {
        hold.Take(
            &frame->frame,
            [&](obs_source_frame &out, const FramesAround &around) {
                if (around.previous != nullptr) {
                    previousSeen[out.timestamp].assign(around.previous->data[0],
                                                       around.previous->data[0] + 32);
                }
                std::fill_n(out.data[0], 32, uint8_t(0)); // as a filter writing in place
            },
            [](obs_source_frame *) {});
    }
    ASSERT_EQ(previousSeen.count(3), 1u);
    EXPECT_EQ(previousSeen[3], std::vector<uint8_t>(still.planes[0].begin(),
                                                   still.planes[0].begin() + 32));
}

} // namespace
} // namespace torvane::obs_filter_test
