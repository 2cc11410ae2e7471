#include "filter_instance.h"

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
    const char *failure = nullptr;
    try {
        filtered = filter_.Filter(frame, settings);
    } catch (const std::exception &error) {
        failure = error.what();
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
    const char *name = obs_source_get_name(source_);
    if (failure != nullptr) {
        blog(LOG_WARNING, "[torvane] '%s': %s frames pass unfiltered: %s", name ? name : "",
             FormatName(frame.format), failure);
    } else {
        blog(LOG_INFO, "[torvane] '%s': %s frames (%ux%u) pass unfiltered: not a format it filters",
             name ? name : "", FormatName(frame.format), frame.width, frame.height);
    }
}

} // namespace torvane::obs_filter
