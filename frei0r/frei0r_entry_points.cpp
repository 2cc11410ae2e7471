// The frei0r entry points: a filter of one-row spikes on BGRA frames. Nothing here is
// shared between instances; no exception leaves a C entry point.
#include "frei0r_api.h"
#include "plugin_instance.h"
#include "plugin_parameters.h"

#include <exception>

#define TORVANE_EXPORT extern "C" __attribute__((visibility("default")))

using torvane::frei0r_plugin::FindParameter;
using torvane::frei0r_plugin::kParameterCount;
using torvane::frei0r_plugin::PluginInstance;

namespace {

PluginInstance *AsInstance(f0r_instance_t instance) {
    return static_cast<PluginInstance *>(instance);
}

} // namespace

TORVANE_EXPORT int f0r_init(void) {
    return 1;
}

TORVANE_EXPORT void f0r_deinit(void) {}

TORVANE_EXPORT void f0r_get_plugin_info(f0r_plugin_info_t *info) {
    if (info == nullptr) {
        return;
    }
    info->name = "torvane";
    info->author = "Video Torvane";
    info->plugin_type = F0R_PLUGIN_TYPE_FILTER;
    info->color_model = F0R_COLOR_MODEL_BGRA8888;
    info->frei0r_version = FREI0R_MAJOR_VERSION;
    info->major_version = 1;
    info->minor_version = 0;
    info->num_params = kParameterCount;
    info->explanation = "Removes one-row spikes (line noise, dropouts) column by column, "
                        "per colour channel, with a threshold per channel; alpha untouched.";
}

TORVANE_EXPORT void f0r_get_param_info(f0r_param_info_t *info, int param_index) {
    const auto *parameter = FindParameter(param_index);
    if (info == nullptr || parameter == nullptr) {
        return;
    }
    info->name = parameter->name;
    info->type = parameter->type;
    info->explanation = parameter->explanation;
}

TORVANE_EXPORT f0r_instance_t f0r_construct(unsigned int width, unsigned int height) {
    try {
        return PluginInstance::Create(width, height).release();
    } catch (const std::exception &) {
        return nullptr;
    }
}

TORVANE_EXPORT void f0r_destruct(f0r_instance_t instance) {
    delete AsInstance(instance);
}

TORVANE_EXPORT void f0r_set_param_value(f0r_instance_t instance, f0r_param_t param,
                                        int param_index) {
    if (instance != nullptr) {
        AsInstance(instance)->SetParameter(param_index, param);
    }
}

TORVANE_EXPORT void f0r_get_param_value(f0r_instance_t instance, f0r_param_t param,
                                        int param_index) {
    if (instance != nullptr) {
        AsInstance(instance)->GetParameter(param_index, param);
    }
}

TORVANE_EXPORT void f0r_update(f0r_instance_t instance, double /*time*/, const uint32_t *inframe,
                               uint32_t *outframe) {
    if (instance != nullptr) {
        AsInstance(instance)->Update(inframe, outframe);
    }
}
