#include "processor_check.h"
#include "processor_check_x86.h"

void DetectMmx(int32_t *flag) {
    *flag = 0;
    if (!IdFlagToggles()) {
        return; // no CPUID on this processor
    }
    if ((CpuidLeaf1Edx() & kCpuidEdxMmxBit) != 0) {
        *flag = 1;
    }
}
