#include "plugin_parameters.h"

#include "frei0r_api.h"

#include <cmath>
#include <initializer_list>
#include <string>

namespace torvane::frei0r_plugin {

namespace {

// A threshold's default as hosts set it, to four decimals: "0.0941" for 24. Whole numbers
// alone, so that no host's locale turns the point into a comma.
std::string DefaultValueText(int threshold) {
    const long tenThousandths = std::lround(ValueFromThreshold(threshold) * 10000.0);
    std::string decimals = std::to_string(tenThousandths % 10000);
    decimals.insert(0, 4 - decimals.size(), '0');
    return std::to_string(tenThousandths / 10000) + "." + decimals;
}

// A host shows every parameter whatever the mode, so the explanation says when it counts.
std::string ThresholdExplanation(const char *channel, int defaultThreshold) {
    return std::string(channel) +
           " threshold, for the \"open\" and \"closed\" modes only (\"repair\", the default, "
           "uses no threshold and leaves it unused), as a fraction of 255: threshold = "
           "round(value x 255), clamped to 0..1 (default " +
           std::to_string(defaultThreshold) + "/255 = " + DefaultValueText(defaultThreshold) + ").";
}

const char kModeExplanation[] =
    "\"repair\" (default, for tape damage): strong streaks and impulses are clamped into the "
    "range of the samples above and below them, faint texture and short extremes are left "
    "alone (the thresholds are not used); \"open\", the module's rule, for output that must "
    "match the module: only samples strictly inside the threshold count towards the mean; "
    "\"closed\": samples exactly on it count too. Other values are ignored.";

bool EqualsIgnoringCase(const char *text, const char *lowercase) {
    for (; *lowercase != '\0'; ++text, ++lowercase) {
        const char c = (*text >= 'A' && *text <= 'Z') ? char(*text - 'A' + 'a') : *text;
        if (c != *lowercase) {
            return false;
        }
    }
    return *text == '\0';
}

} // namespace

const ParameterInfo *FindParameter(int index) {
    // Made on first use and kept while the plug-in is loaded, as the names are: hosts keep
    // the explanation's pointer.
    static const std::string red =
        ThresholdExplanation("Red", kDefaultRedThreshold) +
        " A spike is replaced by the mean of the nearby samples of its column that lie within "
        "the threshold of it.";
    static const std::string green = ThresholdExplanation("Green", kDefaultGreenThreshold);
    static const std::string blue = ThresholdExplanation("Blue", kDefaultBlueThreshold);
    static const ParameterInfo parameters[kParameterCount] = {
        {"red", F0R_PARAM_DOUBLE, red.c_str()},
        {"green", F0R_PARAM_DOUBLE, green.c_str()},
        {"blue", F0R_PARAM_DOUBLE, blue.c_str()},
        {"mode", F0R_PARAM_STRING, kModeExplanation},
    };
    return index >= 0 && index < kParameterCount ? &parameters[index] : nullptr;
}

int ThresholdFromValue(double value, int previous) {
    if (std::isnan(value)) {
        return previous;
    }
    const double clamped = value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value;
    return int(std::lround(clamped * 255.0));
}

double ValueFromThreshold(int threshold) {
    return threshold / 255.0;
}

bool ParseMode(const char *text, Mode &mode) {
    if (text == nullptr) {
        return false;
    }
    for (Mode candidate : {Mode::Open, Mode::Closed, Mode::Repair}) {
        if (EqualsIgnoringCase(text, ModeName(candidate))) {
            mode = candidate;
            return true;
        }
    }
    return false;
}

bool ParseModeParameter(const void *param, Mode &mode) {
    if (param == nullptr) {
        return false;
    }
    return ParseMode(static_cast<const char *>(param), mode) ||
           ParseMode(*static_cast<const char *const *>(param), mode);
}

PackedThresholds BgraThresholds(const Settings &settings) {
    PackedThresholds thresholds;
    thresholds.byByte[0] = settings.blue;
    thresholds.byByte[1] = settings.green;
    thresholds.byByte[2] = settings.red;
    thresholds.byByte[3] = 0;
    thresholds.untouchedByte = 3;
    return thresholds;
}

} // namespace torvane::frei0r_plugin
