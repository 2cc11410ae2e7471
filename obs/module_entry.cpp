// The module's entry points, which OBS looks up by name: its locale (data/locale) and the
// registration of the filter.
#include "filter_callbacks.h"

#include <obs-module.h>

OBS_DECLARE_MODULE()
OBS_MODULE_USE_DEFAULT_LOCALE("torvane", "en-US")

MODULE_EXPORT const char *obs_module_description(void) {
    return "Removes one-row streaks and line noise from capture sources";
}

bool obs_module_load(void) {
    const obs_source_info info = torvane::obs_filter::FilterSourceInfo();
    obs_register_source(&info);
    return true;
}
