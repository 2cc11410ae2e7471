// Frames through the loaded plug-in against the noise rule evaluated plainly: any frame
// size, thresholds per channel in BGRA byte order, alpha untouched, the mode switched
// between frames, in-place frames, and several instances at once on several threads.
#include "plugin_test_fixture.h"
#include "support/reference_filter.h"
#include "support/test_frame.h"
#include "torvane/native_filter.h"

#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Thresholds are whole numbers from 0 to 255, as the reference takes them; Apply turns them into
// the plug-in's fractions.
struct Setting {
    int red, green, blue;
    Band band;
};

// Dividing by 255.0 undoes the plug-in's scaling: 60 is sent as about 0.2353, which times 255
// rounds back to 60. The settings stay in the instance, so this has to run before the Update they
// are meant for.
void Apply(PluginInstance &instance, const Setting &s) {
    instance.SetDouble(kRed, s.red / 255.0);
    instance.SetDouble(kGreen, s.green / 255.0);
    instance.SetDouble(kBlue, s.blue / 255.0);
    instance.SetString(kMode, s.band == Band::Closed ? "closed" : "open");
}

TestFrame Expected(const TestFrame &in, const Setting &s) {
    // ReferenceFilter takes its thresholds in pixel byte order, the reverse of the order in
    // Setting.
    const int bgr[3] = {s.blue, s.green, s.red};
    return ReferenceFilter(in, bgr, s.band);
}

TestFrame NoisyFrame(int32_t width, int32_t height, std::mt19937 &rng) {
    // The stride equals the width because f0r_update has no stride argument, and the pixels are
    // handed over as one unbroken block.
    TestFrame frame(width, height, width);
    FillSpiky(frame, rng);
    return frame;
}

std::string Describe(const TestFrame &f, const Setting &s) {
    return std::to_string(f.width) + "x" + std::to_string(f.height) + " r/g/b " +
           std::to_string(s.red) + "/" + std::to_string(s.green) + "/" + std::to_string(s.blue) +
           (s.band == Band::Closed ? " closed" : " open");
}

TEST_F(Frei0rPluginTest, FiltersAnySizeLikeTheRuleWithTheModeSwitchedBetweenFrames) {
    const struct {
        int32_t width, height;
    } sizes[] = {{1, 1}, {5, 3}, {1, 4}, {7, 4}, {13, 9}, {16, 16}, {322, 241}, {327, 17}};
    // Red, green and blue far apart, so that a mix-up of byte order shows.
    const Setting settings[] = {{10, 60, 200, Band::Closed},
                                {10, 60, 200, Band::Open},
                                {0, 255, 24, Band::Closed},
                                {24, 24, 32, Band::Open}};
    // The fixed seed gives the same frames on each run, so a failure can be repeated.
    std::mt19937 rng(2024);
    for (const auto &size : sizes) {
        // One instance goes through all four settings, so a threshold or mode left over from the
        // previous frame would show as a mismatch.
        PluginInstance instance(plugin, unsigned(size.width), unsigned(size.height));
        ASSERT_NE(instance.get(), nullptr);
        for (const Setting &s : settings) {
            const TestFrame in = NoisyFrame(size.width, size.height, rng);
            TestFrame out(size.width, size.height, size.width);
            Apply(instance, s);
            instance.Update(in.pixels.data(), out.pixels.data());
            ASSERT_EQ(out.pixels, Expected(in, s).pixels) << Describe(in, s);
            // A plug-in that merely copied could match the reference if there were nothing to
            // filter. This check rules that out, but only from 7x4 upwards: 1x1, 5x3 and 1x4 have
            // too few pixels to count on a change.
            if (size.height >= 4 && size.width >= 7) {
                EXPECT_NE(out.pixels, in.pixels) << "noise stayed: " << Describe(in, s);
            }
        }
    }
}

TEST_F(Frei0rPluginTest, LeavesAlphaAsItCame) {
    std::mt19937 rng(5);
    TestFrame in = NoisyFrame(40, 30, rng);
    TestFrame out(40, 30, 40);
    PluginInstance instance(plugin, 40, 30);
    // With 255 for all three colours no sample is too far from the centre to count, so colours
    // change as freely as they can while alpha must not.
    Apply(instance, {255, 255, 255, Band::Closed});
    instance.Update(in.pixels.data(), out.pixels.data());
    for (size_t i = 0; i < in.pixels.size(); ++i) {
        // In a BGRA pixel read as a little-endian 32-bit word, alpha is the top byte.
        ASSERT_EQ(out.pixels[i] >> 24, in.pixels[i] >> 24) << "pixel " << i;
    }
}

TEST_F(Frei0rPluginTest, FiltersInPlaceAsIntoAnotherBuffer) {
    std::mt19937 rng(11);
    const TestFrame in = NoisyFrame(33, 21, rng);
    const Setting s{30, 20, 40, Band::Closed};
    PluginInstance instance(plugin, 33, 21);
    Apply(instance, s);
    // The plug-in overwrites this copy, while the untouched original is still needed to work out
    // the expected result. A filter that read back rows it had already written would differ from
    // it.
    TestFrame frame = in;
    instance.Update(frame.pixels.data(), frame.pixels.data());
    EXPECT_EQ(frame.pixels, Expected(in, s).pixels);
}

// GStreamer and MLT run instances on threads of their own; nothing may be shared.
TEST_F(Frei0rPluginTest, InstancesOnSeveralThreadsAtOnceStayApart) {
    constexpr int kThreads = 6, kFrames = 4;
    struct Job {
        int32_t width, height;
        Setting setting;
        std::vector<TestFrame> in, expected, out;
    };
    std::vector<Job> jobs;
    std::mt19937 rng(77);
    for (int t = 0; t < kThreads; ++t) {
        // Each job differs in size, thresholds and mode, so state leaking between instances
        // changes a result. Job 0 is 64x31 with 8/50/20 closed; job 5 is 109x51 with 58/25/55
        // open.
        Job job{64 + 9 * t,
                31 + 4 * t,
                {8 + 10 * t, 50 - 5 * t, 20 + 7 * t, t % 2 ? Band::Open : Band::Closed},
                {},
                {},
                {}};
        for (int f = 0; f < kFrames; ++f) {
            job.in.push_back(NoisyFrame(job.width, job.height, rng));
            // Expected frames and output buffers are prepared before any thread starts, so the
            // threads run nothing but the plug-in and write only to their own job.
            job.expected.push_back(Expected(job.in.back(), job.setting));
            job.out.emplace_back(job.width, job.height, job.width);
        }
        jobs.push_back(std::move(job));
    }
    std::vector<std::thread> threads;
    for (Job &job : jobs) {
        // The lambda keeps a reference to an element of jobs, so the vector must not grow once the
        // first thread has started. Creating the instance inside the thread makes construct and
        // destruct overlap as well.
        threads.emplace_back([this, &job] {
            PluginInstance instance(plugin, unsigned(job.width), unsigned(job.height));
            Apply(instance, job.setting);
            for (int f = 0; f < kFrames; ++f) {
                instance.Update(job.in[f].pixels.data(), job.out[f].pixels.data());
            }
        });
    }
    // All threads are joined before the comparison, which then reads the output without a race.
    for (std::thread &thread : threads) {
        thread.join();
    }
    for (const Job &job : jobs) {
        for (int f = 0; f < kFrames; ++f) {
            EXPECT_EQ(job.out[f].pixels, job.expected[f].pixels)
                << Describe(job.in[f], job.setting) << " frame " << f;
        }
    }
}

} // namespace

// The repair mode through the plug-in: the native library's Mode::Repair at its defaults on the
// same BGRA frames, alpha untouched, whatever the thresholds; switched to and from a band
// mode between frames.
TEST_F(Frei0rPluginTest, RepairModeGivesTheEnginesRepairAtItsDefaults) {
    const struct { int32_t width, height; } sizes[] = {{1, 1}, {7, 4}, {40, 30}, {327, 17}};
    std::mt19937 rng(99);
    for (const auto &size : sizes) {
        PluginInstance instance(plugin, unsigned(size.width), unsigned(size.height));
        torvane::FilterOptions options;
        options.mode = torvane::Mode::Repair;
        torvane::NativeFilter library(options);
        // The thresholds differ between the two rounds while the library gets default ones both
        // times, so a repair that used the plug-in's thresholds would differ from it.
        for (const Setting &s :
             {Setting{10, 60, 200, Band::Open}, Setting{0, 255, 24, Band::Open}}) {
            const TestFrame in = NoisyFrame(size.width, size.height, rng);
            // The second declarator copies out, giving the library a destination of the same size.
            TestFrame out(size.width, size.height, size.width), expected = out;
            Apply(instance, s);
            instance.Update(in.pixels.data(), out.pixels.data());
            // The band frame proves that the thresholds took effect before the switch to repair.
            // In the second round it also proves that the instance leaves repair again.
            ASSERT_EQ(out.pixels, Expected(in, s).pixels) << Describe(in, s);
            instance.SetString(kMode, "repair");
            instance.Update(in.pixels.data(), out.pixels.data());
            // PackedFrame counts its strides in bytes, hence the factor of 4: a width of 327 gives
            // 1308.
            const torvane::PackedFrame frame{reinterpret_cast<const uint8_t *>(in.pixels.data()),
                                             size.width * 4,
                                             reinterpret_cast<uint8_t *>(expected.pixels.data()),
                                             size.width * 4,
                                             size.width,
                                             size.height};
            ASSERT_TRUE(library.FilterPacked(frame, torvane::PackedThresholds()));
            EXPECT_EQ(out.pixels, expected.pixels) << Describe(in, s) << " repair";
        }
    }
}
