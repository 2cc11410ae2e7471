#include "processor_check.h"
#include "processor_check_x86.h"

ProcessorAnswers AskProcessor() {
    if (!IdFlagToggles()) {
        return {false, 0}; // no CPUID on this processor
    }
    return {true, CpuidLeaf1Edx()};
}

void DetectMmx(int32_t *flag) {
    *flag = 0;
    if (ProcessorReportsMmx(AskProcessor())) {
        *flag = 1;
    }
}
