// The OBS filter's frame code on its own, on frames laid out here: where the native library
// refuses a part of a frame (a plane of 16-bit samples off its alignment, which OBS's own
// frames never are), the frame passes whole, as it came, and the refusal names the plane.
#include "obs/frame_filter.h"
#include "test_frames.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace torvane::obs_filter_test
