#pragma once
// One filter instance in a loaded module, driven as the editor drives it: selector 1 on
// a new record makes the settings block, selector 0 filters a frame, selector 3 ends it.
#include "host_standin/filter_host.h"
#include "settings_file.h"

#include <string>

namespace torvane::frame_host {

struct FilterSession {
    host_standin::FilterModule module;
    host_standin::FilterInstance instance;
};

// Loads the module and makes the instance's settings block (the module fills it from
// its stored thresholds). On failure nothing is left loaded and *error says why.
bool OpenFilterSession(const std::string &modulePath, FilterSession *session, std::string *error);

// Disposes of the settings block, the record and the module.
void CloseFilterSession(FilterSession *session);

ThresholdSet SessionThresholds(const FilterSession &session);
void SetSessionThresholds(const FilterSession &session, const ThresholdSet &thresholds);

// Opens the module's setup dialog on the block; returns when the user has closed it.
// False when the process cannot offer the dialog what it needs.
bool RunSetupDialog(const FilterSession &session, std::string *error);

// Returns the performance-counter ticks spent inside the module's entry point.
int64_t FilterOneFrame(const FilterSession &session, host_standin::HostFrame *source, host_standin::HostFrame *destination);

} // namespace torvane::frame_host
