#pragma once
// The filter as OBS registers it: a source of type filter on asynchronous video, so that
// it sees a capture source's frames in their own format.
#include <obs.h>

namespace torvane::obs_filter {

constexpr const char *kFilterId = "torvane_filter";

obs_source_info FilterSourceInfo();

} // namespace torvane::obs_filter
