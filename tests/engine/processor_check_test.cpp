// The processor check on this machine, which has CPUID and MMX, against the compiler's own
// reading of the processor; and the choice of frame pass for processors we cannot run on.
#include "module/engine/frame_pass_choice.h"
#include "module/engine/processor_check.h"
#include "module/engine/x86/processor_check_x86.h"

#include <gtest/gtest.h>

namespace {

TEST(ProcessorCheck, ReportsExactlyOneWhateverTheFlagHeld) {
    ASSERT_TRUE(__builtin_cpu_supports("mmx")) << "these tests expect a processor with MMX";
    for (int32_t preset : {0, 1, 2, -1, 0x5A5A5A5A, INT32_MIN}) {
        int32_t flag = preset;
        DetectMmx(&flag);
        EXPECT_EQ(flag, 1) << "flag preset to " << preset;
    }
}

TEST(ProcessorCheck, AsksCpuidOnlyWhereTheIdFlagToggles) {
    EXPECT_TRUE(IdFlagToggles());
    const ProcessorAnswers answers = AskProcessor();
    EXPECT_TRUE(answers.idFlagToggles);
    EXPECT_EQ(answers.cpuidLeaf1Edx, CpuidLeaf1Edx());
    EXPECT_NE(answers.cpuidLeaf1Edx & kCpuidEdxMmxBit, 0u);
}

TEST(FramePassChoice, FromTheProcessorsAnswersAndTheAllowedPasses) {
    const uint32_t everythingButMmx = 0xFFFFFFFFu & ~kCpuidEdxMmxBit;
    const struct {
        const char *processor;
        ProcessorAnswers answers;
        uint32_t allowed;
        FramePass expected;
    } cases[] = {
        {"MMX Pentium", {true, kCpuidEdxMmxBit}, kEveryPassAllowed, FilterFrameMmx},
        {"MMX Pentium, MMX pass only", {true, kCpuidEdxMmxBit}, kMmxPassAllowed, FilterFrameMmx},
        {"MMX Pentium, portable pass only", {true, kCpuidEdxMmxBit}, kPortablePassAllowed,
         FilterFramePortable},
        {"MMX Pentium, no pass allowed", {true, kCpuidEdxMmxBit}, 0, FilterFramePortable},
        {"Pentium without MMX", {true, everythingButMmx}, kEveryPassAllowed, FilterFramePortable},
        {"Pentium without MMX, MMX pass only", {true, everythingButMmx}, kMmxPassAllowed,
         FilterFramePortable},
        {"no CPUID, stray MMX bit", {false, kCpuidEdxMmxBit}, kEveryPassAllowed,
         FilterFramePortable},
        {"no CPUID", {false, 0}, kEveryPassAllowed, FilterFramePortable},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ChooseFramePass(ProcessorReportsMmx(c.answers), c.allowed), c.expected)
            << c.processor;
    }
}

} // namespace
