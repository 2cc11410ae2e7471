#include "filter_settings.h"

#include <obs-module.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace torvane::obs_filter {

namespace {

int Threshold(obs_data_t *data, const char *key) {
    return int(std::clamp<long long>(obs_data_get_int(data, key), 0, 255));
}

FieldChoice ParseFields(const char *text) {
    if (text != nullptr && std::strcmp(text, "on") == 0) {
        return FieldChoice::On;
    }
    if (text != nullptr && std::strcmp(text, "off") == 0) {
        return FieldChoice::Off;
    }
    return FieldChoice::Auto;
}

// The tooltip OBS shows for a setting: the text of its label's key with ".Tip" added.
void SetTip(obs_property_t *property, const char *label) {
    const std::string tipKey = std::string(label) + ".Tip";
    obs_property_set_long_description(property, obs_module_text(tipKey.c_str()));
}

void AddThreshold(obs_properties_t *properties, const char *key, const char *label) {
    SetTip(obs_properties_add_int_slider(properties, key, obs_module_text(label), 0, 255, 1),
           label);
}

constexpr const char *kThresholdKeys[] = {keys::kLuma, keys::kChroma, keys::kRed, keys::kGreen,
                                          keys::kBlue};

// When the mode changes (and when the sheet is first shown): the thresholds are used by the
// open and closed bands only, so in the repair mode their sliders are greyed; the frames
// around by the repair mode only.
bool GreyUnusedSettings(obs_properties_t *properties, obs_property_t *, obs_data_t *settings) {
    const bool repair = ReadSettings(settings).mode == Mode::Repair;
    for (const char *key : kThresholdKeys) {
        obs_property_set_enabled(obs_properties_get(properties, key), !repair);
    }
    obs_property_set_enabled(obs_properties_get(properties, keys::kTemporal), repair);
    return true;
}

} // namespace

void SetDefaults(obs_data_t *data) {
    const FilterSettings defaults;
    obs_data_set_default_int(data, keys::kLuma, defaults.luma);
    obs_data_set_default_int(data, keys::kChroma, defaults.chroma);
    obs_data_set_default_int(data, keys::kRed, defaults.red);
    obs_data_set_default_int(data, keys::kGreen, defaults.green);
    obs_data_set_default_int(data, keys::kBlue, defaults.blue);
    obs_data_set_default_string(data, keys::kMode, ModeName(defaults.mode));
    obs_data_set_default_string(data, keys::kFields, "auto");
    obs_data_set_default_bool(data, keys::kShowChanges, defaults.showChanges);
    obs_data_set_default_bool(data, keys::kTemporal, defaults.temporal);
}

FilterSettings ReadSettings(obs_data_t *data) {
    FilterSettings settings;
    settings.luma = Threshold(data, keys::kLuma);
    settings.chroma = Threshold(data, keys::kChroma);
    settings.red = Threshold(data, keys::kRed);
    settings.green = Threshold(data, keys::kGreen);
    settings.blue = Threshold(data, keys::kBlue);
    const char *mode = obs_data_get_string(data, keys::kMode);
    ParseModeName(mode != nullptr ? mode : "", settings.mode);
    settings.fields = ParseFields(obs_data_get_string(data, keys::kFields));
    settings.showChanges = obs_data_get_bool(data, keys::kShowChanges);
    settings.temporal = obs_data_get_bool(data, keys::kTemporal);
    return settings;
}

obs_properties_t *MakeProperties() {
    obs_properties_t *properties = obs_properties_create();
    obs_property_t *mode = obs_properties_add_list(properties, keys::kMode,
                                                   obs_module_text("Mode"), OBS_COMBO_TYPE_LIST,
                                                   OBS_COMBO_FORMAT_STRING);
    obs_property_list_add_string(mode, obs_module_text("Mode.Repair"), "repair");
    obs_property_list_add_string(mode, obs_module_text("Mode.Open"), "open");
    obs_property_list_add_string(mode, obs_module_text("Mode.Closed"), "closed");
    obs_property_set_modified_callback(mode, GreyUnusedSettings);
    SetTip(mode, "Mode");
    AddThreshold(properties, keys::kLuma, "Luma");
    AddThreshold(properties, keys::kChroma, "Chroma");
    AddThreshold(properties, keys::kRed, "Red");
    AddThreshold(properties, keys::kGreen, "Green");
    AddThreshold(properties, keys::kBlue, "Blue");
    obs_property_t *fields = obs_properties_add_list(properties, keys::kFields,
                                                     obs_module_text("Fields"),
                                                     OBS_COMBO_TYPE_LIST, OBS_COMBO_FORMAT_STRING);
    obs_property_list_add_string(fields, obs_module_text("Fields.Auto"), "auto");
    obs_property_list_add_string(fields, obs_module_text("Fields.On"), "on");
    obs_property_list_add_string(fields, obs_module_text("Fields.Off"), "off");
    SetTip(fields, "Fields");
    SetTip(obs_properties_add_bool(properties, keys::kTemporal, obs_module_text("Temporal")),
           "Temporal");
    SetTip(obs_properties_add_bool(properties, keys::kShowChanges,
                                   obs_module_text("ShowChanges")),
           "ShowChanges");
    return properties;
}

bool ByField(FieldChoice fields, int height) {
    switch (fields) {
    case FieldChoice::On:
        return true;
    case FieldChoice::Off:
        return false;
    case FieldChoice::Auto:
        break;
    }
    return height == 480 || height == 486 || height == 576;
}

bool HoldsFrames(const FilterSettings &settings) {
    return settings.mode == Mode::Repair && settings.temporal;
}

} // namespace torvane::obs_filter
