#pragma once
// Our host: loads a filter module and drives filter instances through its entry point
// the way the editor does, with host-owned records and frames and the suites it is given.
#include "frames.h"
#include "module/interface/host_interface.h"
#include "module/settings/record/noise_settings.h"

#include <string>

namespace torvane::host_standin {

struct FilterModule {
    HMODULE module = nullptr;
    FilterEntryFn entry = nullptr;
};

// Loads the module and finds its xFilter export; on failure says why in *error.
bool LoadFilterModule(const std::string &path, FilterModule *module, std::string *error);
void UnloadFilterModule(FilterModule *module);

// One filter instance: the host-owned call record (through its handle) that carries
// the instance's settings handle from call to call.
struct FilterInstance {
    HostCallRecordHandle record = nullptr;
};

// A new instance without settings whose record points to `suites`, which must outlive it.
FilterInstance NewFilterInstance(HostSuites *suites);
void DeleteFilterInstance(FilterInstance *instance); // the record only, not the settings

// Calls the entry point with the selector in a 32-bit slot; frames may be null.
int16_t CallFilter(FilterEntryFn entry, int32_t selectorSlot, const FilterInstance &instance,
                   HostFrame *source = nullptr, HostFrame *destination = nullptr);

// The instance's settings block, or nullptr while it has none.
NoiseSettings *InstanceSettings(const FilterInstance &instance);

} // namespace torvane::host_standin
