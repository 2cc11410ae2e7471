#pragma once
// One filter on one source: its settings, which OBS changes from its UI thread, its frame
// filter, which runs on OBS's video thread, and the frame it holds for the frames around
// (frame_hold.h), released when the filter is disabled or removed.
#include "filter_settings.h"
#include "frame_filter.h"
#include "frame_hold.h"

#include <obs.h>

#include <mutex>
#include <set>

namespace torvane::obs_filter {

class FilterInstance {
  public:
    explicit FilterInstance(obs_source_t *source);
    ~FilterInstance();
    FilterInstance(const FilterInstance &) = delete;
    FilterInstance &operator=(const FilterInstance &) = delete;

    void Update(obs_data_t *data);
    // OBS's filter_video: the frame to pass on, filtered (this one, or with the frames around
    // the one held before it), or nullptr while it holds the first.
    obs_source_frame *FilterVideo(obs_source_frame *frame) noexcept;
    // Gives the held frame back to `parent`, the source the filter is on.
    void ReleaseHeld(obs_source_t *parent) noexcept;

  private:
    // Filters the frame in place; a format that passes unfiltered is logged once.
    void FilterFrame(obs_source_frame &frame, const FilterSettings &settings,
                     const FramesAround &around) noexcept;
    static void OnEnable(void *data, calldata_t *parameters);

    obs_source_t *source_;
    std::mutex settingsLock_;
    FilterSettings settings_;
    std::mutex frameLock_; // the frame filter and the held frame, on the video thread or not
    FrameFilter filter_;
    FrameHold hold_;
    std::set<video_format> formatsLogged_;
};

} // namespace torvane::obs_filter
