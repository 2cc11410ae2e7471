#include "filter_instance.h"

#include "frame_formats.h"

#include <cstdio>
#include <exception>

namespace torvane::obs_filter {

FilterInstance::FilterInstance(obs_source_t *source) : source_(source) {
    signal_handler_connect(obs_source_get_signal_handler(source_), "enable", OnEnable, this);
}

FilterInstance::~FilterInstance() {
    signal_handler_disconnect(obs_source_get_signal_handler(source_), "enable", OnEnable, this);
    // Removed from its source first (ReleaseHeld): a filter still on one is not destroyed.
    ReleaseHeld(obs_filter_get_parent(source_));
}

// Disabled, the filter is no longer given frames: what it holds would go stale.
void FilterInstance::OnEnable(void *data, calldata_t *parameters) {
    auto *instance = static_cast<FilterInstance *>(data);
    if (!calldata_bool(parameters, "enabled")) {
        instance->ReleaseHeld(obs_filter_get_parent(instance->source_));
    }
}

void FilterInstance::Update(obs_data_t *data) {
    const FilterSettings settings = ReadSettings(data);
    std::lock_guard<std::mutex> lock(settingsLock_);
    settings_ = settings;
}

namespace {

// Gives a held frame back to the source it came from. Without one (a filter no longer on a
// source) there is nothing to give it back to: libobs would free a frame its source's cache
// still lists.
void GiveBack(obs_source_t *parent, obs_source_frame *frame) {
    if (parent != nullptr) {
        obs_source_release_frame(parent, frame);
    }
}

} // namespace

void FilterInstance::ReleaseHeld(obs_source_t *parent) noexcept {
    std::lock_guard<std::mutex> lock(frameLock_);
    hold_.ReleaseAll([parent](obs_source_frame *frame) { GiveBack(parent, frame); });
}

obs_source_frame *FilterInstance::FilterVideo(obs_source_frame *frame) noexcept {
    FilterSettings settings;
    {
        std::lock_guard<std::mutex> lock(settingsLock_);
        settings = settings_;
    }
    obs_source_t *const parent = obs_filter_get_parent(source_);
    const auto release = [parent](obs_source_frame *held) { GiveBack(parent, held); };
    std::lock_guard<std::mutex> lock(frameLock_);
    // Frames that pass unfiltered are not held; nor, with the frames around off, any frame.
    if (!HoldsFrames(settings) || PartsOf(frame->format).empty() || frame->width == 0 ||
        frame->height == 0 || parent == nullptr || !obs_source_enabled(source_)) {
        hold_.ReleaseAll(release);
        FilterFrame(*frame, settings, FramesAround());
        return frame;
    }
    try {
        return hold_.Take(
            frame,
            [&](obs_source_frame &out, const FramesAround &around) {
                FilterFrame(out, settings, around);
            },
            release);
    } catch (const std::exception &) {
        // No memory for the copy of the frame before: this one alone, as it came.
        return frame;
    }
}

void FilterInstance::FilterFrame(obs_source_frame &frame, const FilterSettings &settings,
                                 const FramesAround &around) noexcept {
    bool filtered = false;
    char failure[160] = {};
    try {
        filtered = filter_.Filter(frame, settings, around);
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
