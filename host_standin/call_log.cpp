#include "call_log.h"

namespace {
std::vector<LoggedHostCall> g_log;
}

void LogHostCall(HostCall call, uintptr_t argument) {
    g_log.push_back({call, argument});
}
const std::vector<LoggedHostCall> &HostCallLog() {
    return g_log;
}
void ClearHostCallLog() {
    g_log.clear();
}
