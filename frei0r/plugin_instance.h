#pragma once
// One frei0r instance: its frame size, its parameters and its own filter of the native library. Instances
// share nothing, so hosts may run several at once on different threads.
#include "plugin_parameters.h"

#include <torvane/native_filter.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace torvane::frei0r_plugin {

class PluginInstance {
public:
    // Larger sides are refused, so that a frame's byte count stays far from overflow.
    static constexpr unsigned kMaxSide = 32768;

    // nullptr for a side of 0 or above kMaxSide.
    static std::unique_ptr<PluginInstance> Create(unsigned width, unsigned height);

    // `value` as frei0r passes it: a double* for the thresholds, a char** for the mode
    // (or the char* itself, as GStreamer does on a running element).
    // Unknown indices, null pointers, NaN and unknown modes leave everything as it was.
    void SetParameter(int index, const void *value);
    // Writes a double for the thresholds, a char* to the instance's own copy for the mode.
    void GetParameter(int index, void *value);

    // Filters one frame of width x height pixels, rows back to back; the frames may be the
    // same buffer. Without memory or threads for the native library the frame passes unfiltered.
    void Update(const uint32_t *in, uint32_t *out) noexcept;

    const Settings &settings() const { return settings_; }

private:
    PluginInstance(unsigned width, unsigned height);
    void SetMode(Mode mode);
    bool Filter(const uint32_t *in, uint32_t *out);

    int width_;
    int height_;
    Settings settings_;
    char modeName_[8];
    // Made at the first frame, and again when the mode changes: the native library fixes its mode
    // when it is made. Hosts make instances they never run (GStreamer at start-up), so
    // they cost no threads until then.
    std::unique_ptr<NativeFilter> filter_;
    std::vector<uint32_t> inPlaceSource_; // the input, when a host filters in place
};

} // namespace torvane::frei0r_plugin
