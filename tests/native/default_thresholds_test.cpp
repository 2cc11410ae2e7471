// The defaults of every program outside the module are the module's own, and the native
// library's packed frames start at them.
#include "module/settings/record/noise_settings.h"
#include "torvane/native_filter.h"

#include <gtest/gtest.h>

namespace {

TEST(DefaultThresholds, AreTheModulesOwn) {
    const struct {
        const char *channel;
        int native, module;
    } channels[] = {
        {"red", torvane::kDefaultRedThreshold, ::kDefaultRedThreshold},
        {"green", torvane::kDefaultGreenThreshold, ::kDefaultGreenThreshold},
        {"blue", torvane::kDefaultBlueThreshold, ::kDefaultBlueThreshold},
    };
    for (const auto &c : channels) {
        EXPECT_EQ(c.native, c.module) << c.channel;
    }
}

TEST(DefaultThresholds, PackedThresholdsStartAtThemInBgraOrderAlphaUntouched) {
    const torvane::PackedThresholds thresholds;
    EXPECT_EQ(thresholds.byByte[0], torvane::kDefaultBlueThreshold);
    EXPECT_EQ(thresholds.byByte[1], torvane::kDefaultGreenThreshold);
    EXPECT_EQ(thresholds.byByte[2], torvane::kDefaultRedThreshold);
    EXPECT_EQ(thresholds.untouchedByte, 3);
}

} // namespace
