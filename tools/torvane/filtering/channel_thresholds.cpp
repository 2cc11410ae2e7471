#include "channel_thresholds.h"

#include "base/exit_status.h"
#include "base/tool_error.h"

namespace torvane::video_tool {

namespace {

bool IsRgb(const FrameLayout &layout) {
    if (layout.packed) {
        return true;
    }
    for (const PlaneLayout &plane : layout.planes) {
        if (plane.role == SampleRole::Red) {
            return true;
        }
    }
    return false;
}

} // namespace

int ThresholdFor(SampleRole role, const ThresholdOptions &o) {
    switch (role) {
    case SampleRole::Red:
        return o.red.value_or(DefaultThreshold(role));
    case SampleRole::Green:
        return o.green.value_or(DefaultThreshold(role));
    case SampleRole::Blue:
        return o.blue.value_or(DefaultThreshold(role));
    case SampleRole::Luma:
        return o.luma.value_or(DefaultThreshold(role));
    case SampleRole::Cb:
        return o.cb.value_or(o.chroma.value_or(DefaultThreshold(role)));
    case SampleRole::Cr:
        return o.cr.value_or(o.chroma.value_or(DefaultThreshold(role)));
    case SampleRole::Untouched:
        return 0;
    }
    return 0;
}

void CheckThresholdsFit(const ThresholdOptions &options, const FrameLayout &layout) {
    const bool rgb = IsRgb(layout);
    if (rgb && options.AnyYuv()) {
        throw ToolError(kExitBadOptions,
                        "the video is RGB: give --red, --green, --blue, not --luma, --chroma, "
                        "--cb or --cr");
    }
    if (!rgb && options.AnyRgb()) {
        throw ToolError(kExitBadOptions, "the video is YUV or gray: give --luma, --chroma, "
                                         "--cb, --cr, not --red, --green or --blue");
    }
}

} // namespace torvane::video_tool
