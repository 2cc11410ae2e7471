#include "filter_instance.h"

#include <cstdio>
#include <exception>

namespace torvane::obs_filter {

void FilterInstance::Update(obs_data_t *data) {
    const FilterSettings settings = ReadSettings(data);
    std::lock_guard<std::mutex> lock(settingsLock_);
    settings_ = settings;
}

void FilterInstance::FilterFrame(obs_source_frame &frame) noexcept {
    FilterSettings settings;
    {
        std::lock_guard<std::mutex> lock(settingsLock_);
        settings = settings_;
    }
    bool filtered = false;
    char failure[160] = {};
    try {
        filtered = filter_.Filter(frame, settings);
    } catch (const std::exception &error) {
        std::snprintf(failure, sizeof failure, "%s", error.what());
    }
    if (filtered) {
        return;
    }
    try {
        if (!formatsLogged_.insert(frame.format).second) {
            return;
        }
    } catch (const std::exception &) {
        return;
    }
    // The source it filters, as the user named it.
    const char *name = obs_source_get_name(obs_filter_get_parent(source_));
    if (name == nullptr) {
        name = "";
    }
    if (failure[0] != '\0') {
        blog(LOG_WARNING, "[torvane] '%s': %s frames pass unfiltered: %s", name,
             FormatName(frame.format), failure);
    } else {
        blog(LOG_INFO, "[torvane] '%s': %s frames pass unfiltered: not a format it filters",
             name, FormatName(frame.format));
    }
}

} // namespace torvane::obs_filter
