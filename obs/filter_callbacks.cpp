// The filter's C callbacks for OBS: each hands over to its FilterInstance, and none lets
// an exception out into OBS.
#include "filter_callbacks.h"

#include "filter_instance.h"
#include "filter_settings.h"

#include <obs-module.h>

#include <new>

namespace torvane::obs_filter {

namespace {

const char *GetName(void *) {
    return obs_module_text("TorvaneFilter");
}

void *Create(obs_data_t *settings, obs_source_t *source) {
    auto *instance = new (std::nothrow) FilterInstance(source);
    if (instance != nullptr) {
        instance->Update(settings);
    }
    return instance;
}

void Destroy(void *data) {
    delete static_cast<FilterInstance *>(data);
}

void Update(void *data, obs_data_t *settings) {
    static_cast<FilterInstance *>(data)->Update(settings);
}

void GetDefaults(obs_data_t *settings) {
    SetDefaults(settings);
}

obs_properties_t *GetProperties(void *) {
    return MakeProperties();
}

// May hold the frame and return the one before it (frame_hold.h), or nullptr while it
// holds the first.
obs_source_frame *FilterVideo(void *data, obs_source_frame *frame) {
    if (frame == nullptr) {
        return nullptr;
    }
    return static_cast<FilterInstance *>(data)->FilterVideo(frame);
}

// The held frame goes back to the source before the filter leaves it.
void FilterRemove(void *data, obs_source_t *parent) {
    static_cast<FilterInstance *>(data)->ReleaseHeld(parent);
}

} // namespace

obs_source_info FilterSourceInfo() {
    obs_source_info info = {};
    info.id = kFilterId;
    info.type = OBS_SOURCE_TYPE_FILTER;
    info.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_ASYNC;
    info.get_name = GetName;
    info.create = Create;
    info.destroy = Destroy;
    info.update = Update;
    info.get_defaults = GetDefaults;
    info.get_properties = GetProperties;
    info.filter_video = FilterVideo;
    info.filter_remove = FilterRemove;
    return info;
}

} // namespace torvane::obs_filter
