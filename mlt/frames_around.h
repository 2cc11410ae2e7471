#pragma once
// The frames around a frame, for the repair mode's temporal repair: read from a producer of
// the frame's own clip that the filter keeps for itself (one extra decode per frame: the
// images it decodes are kept for the frames after), so that the producer MLT renders from is
// never moved. Only clips of MLT's avformat producer, whose positions are the file's frames;
// for any other producer there are none and the repair is spatial. Safe under MLT's render
// threads: one thread at a time decodes, and each frame takes copies of its images around.
#include "image_filter.h"

#include <mlt-7/framework/mlt.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace torvane::mlt_module {

// A frame's images around, copied: what ImageFilter reads.
struct AroundCopies {
    std::vector<uint8_t> bytes[4]; // previous, next, two before, two after
    ImagesAround Images(const bool present[4]) const;
};

class FramesAround {
  public:
    ~FramesAround();
    // Copies the images at the frame's position -1, +1, -2 and +2 of its clip, in `format`
    // at width x height, into `copies`; present[i] false where there is none (the ends of the
    // clip, another producer, a decode that failed or gave another format or size). `image`,
    // the frame's own image as it came, is kept for the frames after it.
    void Fetch(mlt_frame frame, mlt_profile profile, const uint8_t *image, mlt_image_format format,
               int width, int height, AroundCopies &copies, bool present[4]);

  private:
    struct Decoded {
        mlt_position position = -1;
        mlt_image_format format = mlt_image_none;
        int width = 0, height = 0;
        std::vector<uint8_t> bytes;
        unsigned lastUse = 0;
    };
    // The image at `position` of the clip, decoded now or kept; null where there is none.
    const Decoded *At(mlt_position position, mlt_image_format format, int width, int height);
    bool Open(mlt_frame frame, mlt_profile profile);
    // The entry that a new image replaces: the one used longest ago.
    Decoded &Oldest();
    void Keep(Decoded &slot, mlt_position position, const uint8_t *image, mlt_image_format format,
              int width, int height);

    std::mutex mutex_;
    mlt_producer producer_ = nullptr;
    std::string resource_;
    mlt_position length_ = 0;
    std::vector<Decoded> kept_ = std::vector<Decoded>(8);
    unsigned uses_ = 0;
};

} // namespace torvane::mlt_module
