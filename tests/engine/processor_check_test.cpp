// The processor check on this machine, which has CPUID and MMX, against the compiler's own
// reading of the processor.
#include "processor_check.h"
#include "processor_check_x86.h"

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

TEST(ProcessorCheck, IdFlagTogglesAndLeafOneReportsMmx) {
    EXPECT_TRUE(IdFlagToggles());
    EXPECT_NE(CpuidLeaf1Edx() & kCpuidEdxMmxBit, 0u);
}

} // namespace
