#pragma once
// Filters an OBS frame in place, in its own format, through the native library: each part
// of the frame (frame_formats.h) is copied to a scratch buffer, the library's source, and
// filtered from there back into the frame, field by field where the settings say so. In the
// repair mode a frame with a luma plane of its own changes its chroma only where its luma
// changes, luma repaired with it where it stands out there (torvane/chroma_with_luma.h): the
// luma as it came is kept for that.
#include "filter_settings.h"
#include "frame_formats.h"

#include <torvane/chroma_with_luma.h>
#include <torvane/native_filter.h>

#include <obs.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace torvane::obs_filter {

// A frame's planes, laid out as obs_source_frame's: one of the frames around the filtered
// one, unfiltered, of its format and size (each plane with a stride of its own).
struct FramePlanes {
    const uint8_t *data[MAX_AV_PLANES] = {};
    ptrdiff_t linesize[MAX_AV_PLANES] = {};
};

FramePlanes PlanesOf(const obs_source_frame &frame);

// The repair mode's frames around (NeighbourFrames): without both previous and next the
// repair is spatial; the frame two before is optional.
struct FramesAround {
    const FramePlanes *previous = nullptr;
    const FramePlanes *next = nullptr;
    const FramePlanes *twoBefore = nullptr;
};

class FrameFilter {
  public:
    // False, the frame unchanged, for a format that passes unfiltered or a frame whose
    // planes are missing or narrower than its width. May throw std::bad_alloc, and
    // std::system_error (no threads) from the native library, before writing anything; and
    // std::runtime_error, naming the plane, where the library refuses a part of the frame
    // (a plane of 16-bit samples out of alignment), after putting the frame back as it came.
    // The band modes take no frames around.
    bool Filter(obs_source_frame &frame, const FilterSettings &settings,
                const FramesAround &around = FramesAround());

  private:
    NativeFilter &Library(Mode mode, bool wholePixels);
    uint8_t *Scratch(size_t bytes);
    // Each filters a part of the frame, from its copy made into `before` (the part's
    // ScratchBytes); false where the library refuses it, the part perhaps written in part.
    bool FilterPart(const FramePart &part, obs_source_frame &frame,
                    const FilterSettings &settings, int fields, uint8_t *before);
    bool FilterPairs(const FramePart &part, obs_source_frame &frame,
                     const FilterSettings &settings, int fields, uint8_t *before);
    // The rows of the frames around at part `part`, field `field`, `offset` bytes into a row.
    NeighbourFrames Neighbours(const FramePart &part, int rows, int field, int fields,
                               size_t offset = 0) const;
    // Sets the chroma samples that differ between before and after back where the frame's
    // luma did not change at their place; false where the library refuses the planes.
    bool KeepChromaWithLuma(const FramePart &part, const ChromaChange &change);

    std::unique_ptr<NativeFilter> library_;
    bool wholePixels_ = false;
    std::vector<uint64_t> scratch_; // 8-byte elements: rows of 16-bit samples stay aligned
    FramesAround around_;           // the frame being filtered's, in the repair mode
    // The frames around's Cb/Cr pairs split, as the filtered frame's are.
    std::vector<uint64_t> aroundPairs_;
    // The repair mode on a frame with a luma plane: the luma's change, its rows as they came
    // in the scratch.
    bool jointChroma_ = false;
    LumaChange luma_{};
};

} // namespace torvane::obs_filter
