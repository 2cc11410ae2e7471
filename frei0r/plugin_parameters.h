#pragma once
// The plug-in's parameters as frei0r hosts see them: three thresholds as doubles from 0 to 1
// (threshold = round(value x 255)) and the mode as a string. Whatever a host passes is
// clamped or refused here, never handed to the native library as it came.
#include <filter_rule/default_thresholds.h>
#include <torvane/native_filter.h>

#include <cstddef>

namespace torvane::frei0r_plugin {

// frei0r parameter indices, in the order hosts list them (ffmpeg's filter_params too).
enum ParameterIndex { kRed = 0, kGreen = 1, kBlue = 2, kMode = 3, kParameterCount = 4 };

struct ParameterInfo {
    const char *name;
    int type; // F0R_PARAM_*
    const char *explanation;
};

// nullptr for an index outside 0 to kParameterCount - 1.
const ParameterInfo *FindParameter(int index);

struct Settings {
    int red = kDefaultRedThreshold;
    int green = kDefaultGreenThreshold;
    int blue = kDefaultBlueThreshold;
    Mode mode = kToolDefaultMode; // made for tape damage; open and closed are the module's rule
};

// The threshold for a host's double: clamped to 0..1, then round(value x 255); NaN keeps
// `previous`.
int ThresholdFromValue(double value, int previous);
double ValueFromThreshold(int threshold);

// "open", "closed" or "repair", in any letter case; false (mode unchanged) for null or anything else.
bool ParseMode(const char *text, Mode &mode);

// The mode parameter as hosts pass it. frei0r passes a string as a char**, and GStreamer
// 1.22 does so when it makes an instance, but passes the char* itself when the property
// changes on a running element. So the text at `param` is tried first: a pointer's bytes
// spell "open" or "closed" only for addresses no process maps, and the comparison stops at
// the first byte that differs, so it reads no further than either kind of value holds.
bool ParseModeParameter(const void *param, Mode &mode);

// The native library's thresholds in BGRA byte order, alpha untouched.
PackedThresholds BgraThresholds(const Settings &settings);

} // namespace torvane::frei0r_plugin
