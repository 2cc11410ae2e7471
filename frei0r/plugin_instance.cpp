#include "plugin_instance.h"

#include <cstring>
#include <exception>

namespace torvane::frei0r_plugin {

std::unique_ptr<PluginInstance> PluginInstance::Create(unsigned width, unsigned height) {
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
        return nullptr;
    }
    return std::unique_ptr<PluginInstance>(new PluginInstance(width, height));
}

PluginInstance::PluginInstance(unsigned width, unsigned height)
    : width_(int(width)), height_(int(height)), modeName_{} {
    SetMode(settings_.mode);
}

void PluginInstance::SetMode(Mode mode) {
    settings_.mode = mode;
    std::strncpy(modeName_, ModeName(mode), sizeof modeName_ - 1);
}

void PluginInstance::SetParameter(int index, const void *value) {
    if (value == nullptr) {
        return;
    }
    switch (index) {
    case kRed:
        settings_.red = ThresholdFromValue(*static_cast<const double *>(value), settings_.red);
        break;
    case kGreen:
        settings_.green = ThresholdFromValue(*static_cast<const double *>(value), settings_.green);
        break;
    case kBlue:
        settings_.blue = ThresholdFromValue(*static_cast<const double *>(value), settings_.blue);
        break;
    case kMode: {
        Mode mode = settings_.mode;
        if (ParseModeParameter(value, mode)) {
            SetMode(mode);
        }
        break;
    }
    default:
        break;
    }
}

void PluginInstance::GetParameter(int index, void *value) {
    if (value == nullptr) {
        return;
    }
    switch (index) {
    case kRed:
        *static_cast<double *>(value) = ValueFromThreshold(settings_.red);
        break;
    case kGreen:
        *static_cast<double *>(value) = ValueFromThreshold(settings_.green);
        break;
    case kBlue:
        *static_cast<double *>(value) = ValueFromThreshold(settings_.blue);
        break;
    case kMode:
        // The instance's own copy: a host that writes to it, which frei0r forbids, harms
        // no other instance.
        *static_cast<char **>(value) = modeName_;
        break;
    default:
        break;
    }
}

void PluginInstance::Update(const uint32_t *in, uint32_t *out) noexcept {
    if (in == nullptr || out == nullptr) {
        return;
    }
    bool filtered = false;
    try {
        filtered = Filter(in, out);
    } catch (const std::exception &) {
        // No memory or no threads for the native library: the frame passes as it came.
    }
    if (!filtered && in != out) {
        std::memmove(out, in, size_t(width_) * size_t(height_) * 4);
    }
}

bool PluginInstance::Filter(const uint32_t *in, uint32_t *out) {
    if (in == out) {
        inPlaceSource_.assign(in, in + size_t(width_) * size_t(height_));
        in = inPlaceSource_.data();
    }
    if (!filter_ || filter_->mode() != settings_.mode) {
        filter_.reset();
        FilterOptions options;
        options.mode = settings_.mode;
        filter_ = std::make_unique<NativeFilter>(options);
    }
    const ptrdiff_t stride = ptrdiff_t(width_) * 4;
    const PackedFrame frame{reinterpret_cast<const uint8_t *>(in), stride,
                            reinterpret_cast<uint8_t *>(out), stride, width_, height_};
    // The native library refuses frames that overlap in part; the caller copies those through.
    return filter_->FilterPacked(frame, BgraThresholds(settings_));
}

} // namespace torvane::frei0r_plugin
