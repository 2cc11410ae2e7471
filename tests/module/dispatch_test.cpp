// The entry point linked statically, so the test can start the module with passes of its
// own choosing: the stored choice alone decides which pass filters the frame, with the
// same arguments.
#include "host_standin/filter_host.h"
#include "host_standin/host_suites.h"
#include "module/engine/frame_pass.h"
#include "module/engine/frame_pass_choice.h"
#include "module/entry/module_state.h"
#include "support/test_frame.h"
#include "support_windows/settings_registry.h"

#include <gtest/gtest.h>

#include <random>

using namespace torvane::host_standin;

namespace {

// A column where the passes disagree: samples on the band's bounds.
TestFrame BoundCaseFrame() {
    // The fixed seed gives the same content on every run.
    std::mt19937 rng(99);
    TestFrame frame(13, 17, 15);
    FillSpiky(frame, rng);
    // 120 lies exactly 20 from 100, the middle threshold the test uses, so whether a pass counts
    // the bound as inside shows in the output.
    const uint8_t column[] = {100, 100, 120, 90, 90, 90, 90};
    for (int32_t y = 0; y < 7; ++y) {
        frame.At(0, y) = MakePixel(0, column[y], 0, 0);
    }
    return frame;
}

TEST(Dispatch, StartUpChoiceDecidesThePass) {
    ASSERT_TRUE(__builtin_cpu_supports("mmx")) << "this test expects a processor with MMX";
    DeleteThresholdKey();
    const TestFrame content = BoundCaseFrame();
    // Both expected frames come from calling the passes directly, with the arguments the module
    // should hand on.
    std::vector<uint32_t> portable(content.pixels.size()), mmx(content.pixels.size());
    FilterFramePortable(7, 20, 255, content.pixels.data(), portable.data(), content.width,
                        content.height, content.stride);
    FilterFrameMmx(7, 20, 255, content.pixels.data(), mmx.data(), content.width, content.height,
                   content.stride);
    // If the two outputs were equal, the cases below would pass whichever pass ran.
    ASSERT_NE(portable, mmx) << "the frame must tell the passes apart";

    // The cases refer to the vectors above rather than copying them. With every pass allowed, the
    // MMX one is expected to win.
    const struct {
        uint32_t allowed;
        const std::vector<uint32_t> &expected;
    } cases[] = {{kEveryPassAllowed, mmx}, {kPortablePassAllowed, portable}, {kMmxPassAllowed, mmx}};
    for (const auto &c : cases) {
        // Start-up runs anew for each mask. The handle is the test program's own, as the module is
        // linked into it.
        StartModule(GetModuleHandleA(nullptr), c.allowed);
        EXPECT_EQ(g_hasMmx, 1) << "start-up asks the processor whatever the mask";
        FilterInstance instance = NewFilterInstance(StandardHostSuites());
        // Selector 1 creates the settings block, which must exist before the thresholds below can
        // be written into it.
        ASSERT_EQ(CallFilter(xFilter, 1, instance), 0);
        NoiseSettings *s = InstanceSettings(instance);
        s->redThreshold = 7;
        s->greenThreshold = 20;
        s->blueThreshold = 255;

        HostFrame src = MakeHostFrame(content.width, content.height, content.stride);
        HostFrame dst = MakeHostFrame(content.width, content.height, content.stride);
        src.storage = content.pixels;
        // Pointed at the storage again, since assigning a vector may move its buffer.
        src.pixels = src.storage.data();
        ASSERT_EQ(CallFilter(xFilter, 0, instance, &src, &dst), 0);
        EXPECT_EQ(dst.storage, c.expected) << "allowed passes " << c.allowed;

        // Selector 3 releases the settings block before the instance itself goes.
        ASSERT_EQ(CallFilter(xFilter, 3, instance), 0);
        DeleteFilterInstance(&instance);
    }
}

} // namespace
