// Which kernel level runs: the processor's flags, TORVANE_CPU and the filter's own cap.
#include "cpu/cpu_level.h"
#include "torvane/native_filter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using torvane::CpuLevel;
using namespace torvane::cpu;

TEST(CpuLevel, NamesParseExactly) {
    const struct {
        const char *text;
        bool known;
        CpuLevel level;
    } cases[] = {
        {"plain", true, CpuLevel::Plain}, {"sse2", true, CpuLevel::Sse2},
        {"avx2", true, CpuLevel::Avx2},   {"AVX2", false, CpuLevel::Avx2},
        {"avx", false, CpuLevel::Avx2},   {"sse2 ", false, CpuLevel::Avx2},
        {"", false, CpuLevel::Avx2},      {nullptr, false, CpuLevel::Avx2},
    };
    for (const auto &c : cases) {
        CpuLevel level = CpuLevel::Avx2;
        EXPECT_EQ(ParseCpuLevel(c.text, level), c.known) << (c.text ? c.text : "(null)");
        EXPECT_EQ(level, c.level) << (c.text ? c.text : "(null)");
    }
}

TEST(CpuLevel, CapLowersAndNeverRaises) {
    const struct {
        CpuLevel detected;
        const char *cap;
        CpuLevel expected;
    } cases[] = {
        {CpuLevel::Avx2, "sse2", CpuLevel::Sse2},   {CpuLevel::Avx2, "plain", CpuLevel::Plain},
        {CpuLevel::Avx2, "avx2", CpuLevel::Avx2},   {CpuLevel::Sse2, "avx2", CpuLevel::Sse2},
        {CpuLevel::Plain, "sse2", CpuLevel::Plain}, {CpuLevel::Avx2, "fast", CpuLevel::Avx2},
        {CpuLevel::Sse2, nullptr, CpuLevel::Sse2},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CappedLevel(c.detected, c.cap), c.expected)
            << CpuLevelName(c.detected) << " capped by " << (c.cap ? c.cap : "(null)");
    }
}

TEST(CpuLevel, FlagsGiveTheHighestBuiltLevel) {
    EXPECT_EQ(HighestLevel(0), CpuLevel::Plain);
#if defined(__x86_64__)
    EXPECT_EQ(HighestLevel(kCpuFlagSse2), CpuLevel::Sse2);
    EXPECT_EQ(HighestLevel(kCpuFlagSse2 | kCpuFlagAvx2), CpuLevel::Avx2);
    EXPECT_NE(ProcessorFlags() & kCpuFlagSse2, 0u) << "x86-64 always has SSE2";
    EXPECT_EQ((ProcessorFlags() & kCpuFlagAvx2) != 0, bool(__builtin_cpu_supports("avx2")));
#endif
}

// The environment variable, read whenever a filter is made.
class CpuEnvironment : public ::testing::Test {
  protected:
    void SetUp() override {
        const char *value = std::getenv("TORVANE_CPU");
        hadValue_ = value != nullptr;
        saved_ = hadValue_ ? value : "";
    }
    void TearDown() override {
        if (hadValue_) {
            setenv("TORVANE_CPU", saved_.c_str(), 1);
        } else {
            unsetenv("TORVANE_CPU");
        }
    }

  private:
    bool hadValue_ = false;
    std::string saved_;
};

TEST_F(CpuEnvironment, VariableAndOptionBothCapTheFilter) {
    unsetenv("TORVANE_CPU");
    const CpuLevel highest = torvane::DetectedCpuLevel();
    EXPECT_EQ(highest, HighestLevel(ProcessorFlags()));

    setenv("TORVANE_CPU", "plain", 1);
    EXPECT_EQ(torvane::DetectedCpuLevel(), CpuLevel::Plain);
    EXPECT_EQ(torvane::NativeFilter().level(), CpuLevel::Plain);

    setenv("TORVANE_CPU", "no such level", 1);
    EXPECT_EQ(torvane::DetectedCpuLevel(), highest);

    unsetenv("TORVANE_CPU");
    for (const CpuLevel cap : {CpuLevel::Plain, CpuLevel::Sse2, CpuLevel::Avx2}) {
        torvane::FilterOptions options;
        options.maxLevel = cap;
        EXPECT_EQ(torvane::NativeFilter(options).level(), LowerLevel(cap, highest));
    }
}

} // namespace
