#pragma once
// The timer both benchmark tables use: calls in a loop until the time is up.
#include <functional>

namespace torvane::check {

// Seconds per call of `call`, over as many calls as fit in `seconds` (at least one).
double SecondsPerCall(const std::function<void()> &call, double seconds);

} // namespace torvane::check
