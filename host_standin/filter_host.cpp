#include "filter_host.h"

#include "handles.h"

#include <cstring>

namespace torvane::host_standin {

namespace {

// Host fields the module must never read or change.
constexpr uint8_t kHostFieldFill = 0xCD;

} // namespace

bool LoadFilterModule(const std::string &path, FilterModule *module, std::string *error) {
    HMODULE loaded = LoadLibraryA(path.c_str());
    if (loaded == nullptr) {
        *error = "cannot load filter module " + path + " (Windows error " +
                 std::to_string(GetLastError()) + ")";
        return false;
    }
    FARPROC entry = GetProcAddress(loaded, "xFilter");
    if (entry == nullptr) {
        FreeLibrary(loaded);
        *error = path + " is not a filter module: it has no xFilter export";
        return false;
    }
    module->module = loaded;
    module->entry = reinterpret_cast<FilterEntryFn>(reinterpret_cast<void (*)()>(entry));
    return true;
}

void UnloadFilterModule(FilterModule *module) {
    if (module->module != nullptr) {
        FreeLibrary(module->module);
    }
    *module = FilterModule{};
}

FilterInstance NewFilterInstance(HostSuites *suites) {
    FilterInstance instance;
    instance.record = reinterpret_cast<HostCallRecordHandle>(NewHostHandle(sizeof(HostCallRecord)));
    HostCallRecord *record = *instance.record;
    std::memset(record->hostFields, kHostFieldFill, sizeof record->hostFields);
    record->settingsHandle = nullptr;
    WriteSuites(record, suites);
    return instance;
}

void DeleteFilterInstance(FilterInstance *instance) {
    DeleteHostHandle(reinterpret_cast<HostHandle>(instance->record));
    instance->record = nullptr;
}

int16_t CallFilter(FilterEntryFn entry, int32_t selectorSlot, const FilterInstance &instance,
                   HostFrame *source, HostFrame *destination) {
    HostCallRecord *record = *instance.record;
    record->sourceFrame = source;
    record->destFrame = destination;
    return entry(selectorSlot, instance.record);
}

NoiseSettings *InstanceSettings(const FilterInstance &instance) {
    const HostHandle settings = (*instance.record)->settingsHandle;
    return settings != nullptr ? reinterpret_cast<NoiseSettings *>(*settings) : nullptr;
}

} // namespace torvane::host_standin
