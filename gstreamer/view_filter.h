#pragma once
// The native library over a frame's view (frame_views.h): each plane with its role's
// threshold, the whole frame or each field alone, the frames around as the repair mode's
// neighbours plane for plane and field for field; in the repair mode a YUV frame's chroma
// changes only where its luma does (torvane/chroma_with_luma.h).
#include "frame_views.h"

#include <torvane/native_filter.h>

#include <memory>

namespace torvane::gst_element {

// 8-bit thresholds by role; cb and cr below 0 take chroma's.
struct Thresholds {
    int luma = DefaultThreshold(SampleRole::Luma);
    int chroma = DefaultThreshold(SampleRole::Cb);
    int cb = -1, cr = -1;
    int red = DefaultThreshold(SampleRole::Red);
    int green = DefaultThreshold(SampleRole::Green);
    int blue = DefaultThreshold(SampleRole::Blue);
};

int ThresholdOf(SampleRole role, const Thresholds &thresholds);

struct ViewSettings {
    Mode mode = kToolDefaultMode;
    Thresholds thresholds;
    RepairSettings repair; // its interlaced and wholePixels are set from the frame
    bool byField = false;
};

// The unfiltered frames before, after and two before the filtered one, each of its layout;
// null where there is none (the element waits for no frame two after). Without both previous
// and next the repair is spatial.
struct ViewsAround {
    const FrameView *previous = nullptr;
    const FrameView *next = nullptr;
    const FrameView *twoBefore = nullptr;
};

class ViewFilter {
  public:
    // False where the library refuses a plane. Throws std::system_error (no threads) or
    // std::bad_alloc when the library cannot start.
    bool Filter(const FrameView &source, const FrameView &destination,
                const ViewSettings &settings, const ViewsAround &around);

  private:
    NativeFilter &Library(const ViewSettings &settings, bool packed);

    std::unique_ptr<NativeFilter> library_;
    FilterOptions options_;
};

} // namespace torvane::gst_element
