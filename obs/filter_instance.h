#pragma once
// One filter on one source: its settings, which OBS changes from its UI thread, and its
// frame filter, which runs on OBS's video thread.
#include "filter_settings.h"
#include "frame_filter.h"

#include <obs.h>

#include <mutex>
#include <set>

namespace torvane::obs_filter {

class FilterInstance {
  public:
    explicit FilterInstance(obs_source_t *source) : source_(source) {}

    void Update(obs_data_t *data);
    // Filters the frame in place; a format that passes unfiltered is logged once.
    void FilterFrame(obs_source_frame &frame) noexcept;

  private:
    obs_source_t *source_;
    std::mutex settingsLock_;
    FilterSettings settings_;
    FrameFilter filter_;
    std::set<video_format> formatsLogged_;
};

} // namespace torvane::obs_filter
