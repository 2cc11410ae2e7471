// The entry point linked statically, so the test can choose the processor flag: the
// flag alone decides which pass filters the frame, with the same arguments.
#include "call_log.h"
#include "filter_host.h"
#include "frame_pass.h"
#include "handles.h"
#include "module_state.h"
#include "settings_registry.h"
#include "test_frame.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// A column where the passes disagree: samples on the band's bounds.
TestFrame BoundCaseFrame() {
    std::mt19937 rng(99);
    TestFrame frame(13, 17, 15);
    FillSpiky(frame, rng);
    const uint8_t column[] = {100, 100, 120, 90, 90, 90, 90};
    for (int32_t y = 0; y < 7; ++y) {
        frame.At(0, y) = MakePixel(0, column[y], 0, 0);
    }
    return frame;
}

TEST(Dispatch, FlagChoosesThePass) {
    DeleteThresholdKey();
    const TestFrame content = BoundCaseFrame();
    for (int32_t hasMmx : {0, 1}) {
        g_hasMmx = hasMmx;
        FilterInstance instance = NewFilterInstance();
        ASSERT_EQ(CallFilter(xFilter, 1, instance), 0);
        NoiseSettings *s = InstanceSettings(instance);
        s->redThreshold = 7;
        s->greenThreshold = 20;
        s->blueThreshold = 255;

        HostFrame src = MakeHostFrame(content.width, content.height, content.stride);
        HostFrame dst = MakeHostFrame(content.width, content.height, content.stride);
        src.storage = content.pixels;
        src.pixels = src.storage.data();
        ASSERT_EQ(CallFilter(xFilter, 0, instance, &src, &dst), 0);

        std::vector<uint32_t> portable(src.storage.size()), mmx(src.storage.size());
        FilterFramePortable(7, 20, 255, src.pixels, portable.data(), content.width, content.height,
                            content.stride);
        FilterFrameMmx(7, 20, 255, src.pixels, mmx.data(), content.width, content.height,
                       content.stride);
        ASSERT_NE(portable, mmx) << "the frame must tell the passes apart";
        EXPECT_EQ(dst.storage, hasMmx ? mmx : portable) << "g_hasMmx " << hasMmx;

        ASSERT_EQ(CallFilter(xFilter, 3, instance), 0);
        DeleteFilterInstance(&instance);
    }
}

} // namespace
