#pragma once
// The filter's settings as OBS keeps them (obs_data_t), its property sheet and defaults.
#include <filter_rule/default_thresholds.h>
#include <filter_rule/field_rows.h>
#include <torvane/native_filter.h>

#include <obs.h>

namespace torvane::obs_filter {

struct FilterSettings {
    int luma = kDefaultLumaThreshold;
    int chroma = kDefaultChromaThreshold;
    int red = kDefaultRedThreshold;
    int green = kDefaultGreenThreshold;
    int blue = kDefaultBlueThreshold;
    Mode mode = kToolDefaultMode;
    FieldChoice fields = FieldChoice::Auto;
    bool showChanges = false;
    // The repair mode with the frames around: each frame is passed on once the next one is
    // in (one frame of latency). Off: each frame alone, at once.
    bool temporal = true;
};

// Keys of obs_data_t, also what the tests set.
namespace keys {
constexpr const char *kLuma = "luma";
constexpr const char *kChroma = "chroma";
constexpr const char *kRed = "red";
constexpr const char *kGreen = "green";
constexpr const char *kBlue = "blue";
constexpr const char *kMode = "mode";     // "repair", "open", "closed"
constexpr const char *kFields = "fields"; // "auto", "on", "off"
constexpr const char *kShowChanges = "show_changes";
constexpr const char *kTemporal = "temporal";
} // namespace keys

void SetDefaults(obs_data_t *data);
// Values out of range are clamped; unknown mode or field names keep the defaults.
FilterSettings ReadSettings(obs_data_t *data);
// The sheet: the threshold sliders are greyed while the mode is repair, the frames around
// while it is a band mode.
obs_properties_t *MakeProperties();

// Whether a frame of this height is filtered field by field.
bool ByField(FieldChoice fields, int height);

// Whether frames are held for the frames around them: the repair mode with them on.
bool HoldsFrames(const FilterSettings &settings);

} // namespace torvane::obs_filter
