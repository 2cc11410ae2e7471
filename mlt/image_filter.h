#pragma once
// Filters an MLT image in place, in the format MLT gave it, through the native library: rgb
// and rgba as packed pixels (rgb's three bytes widened to words in a scratch), yuv420p and
// yuv422p16 plane by plane, yuv422 (YUYV, two pixels in a word) split into its Y, Cb and Cr
// planes and packed back, so that its luma and chroma take thresholds of their own and the
// repair mode's run and impulse tests see neighbouring pixels of one channel. In the repair
// mode a YUV image's chroma changes only where its luma does (torvane/chroma_with_luma.h).
// The scratch grows to the largest image seen and is kept: no allocation per frame after it.
#include "filter_rule/field_rows.h"
#include "torvane/native_filter.h"

#include <mlt-7/framework/mlt.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace torvane::mlt_module {

// The service's properties as one frame reads them; thresholds in 8-bit levels.
struct ImageSettings {
    Mode mode = kToolDefaultMode;
    int red = kDefaultRedThreshold;
    int green = kDefaultGreenThreshold;
    int blue = kDefaultBlueThreshold;
    int luma = kDefaultLumaThreshold;
    int chroma = kDefaultChromaThreshold;
    FieldChoice fields = FieldChoice::Auto;
};

// The unfiltered images before and after the filtered one, and two before and two after it,
// of its format and size, laid out as MLT lays out an image; null where there is none. Without
// both the image before and the image after, the repair is spatial.
struct ImagesAround {
    const uint8_t *previous = nullptr;
    const uint8_t *next = nullptr;
    const uint8_t *twoBefore = nullptr;
    const uint8_t *twoAfter = nullptr;
};

// Whether the filter takes an image of this format.
bool Filters(mlt_image_format format);

// The Y, Cb and Cr planes of an image; strides in bytes.
struct PlaneSet {
    uint8_t *data[3];
    ptrdiff_t stride[3];
};

class ImageFilter {
  public:
    // False, the image unchanged, for a format it does not take or a size below 1x1;
    // interlaced: the image holds two fields (MLT's progressive=0). The images around are
    // read in the repair mode only, on every format but rgb.
    bool Filter(uint8_t *image, mlt_image_format format, int width, int height,
                const ImageSettings &settings, bool interlaced,
                const ImagesAround &around = ImagesAround());

  private:
    NativeFilter &Library(Mode mode, bool wholePixels, bool interlacedRepair);
    uint8_t *Scratch(size_t bytes);
    bool FilterPacked(uint8_t *image, mlt_image_format format, int width, int height,
                      const ImageSettings &settings, int fields, const ImagesAround &around);
    // Three planes (Y, Cb, Cr) from `from` into `to`, chroma halved across (and down where
    // shiftY is 1); around: the planes of the images previous, next, two before, two after,
    // null where there is none.
    bool FilterPlanes(const PlaneSet &from, const PlaneSet &to, int width, int height, int bitDepth,
                      int shiftY, const ImageSettings &settings, int fields,
                      const PlaneSet *const around[4]);
    bool FilterYuyv(uint8_t *image, int width, int height, const ImageSettings &settings,
                    int fields, const ImagesAround &around);

    std::unique_ptr<NativeFilter> library_;
    FilterOptions options_;
    std::vector<uint64_t> scratch_; // 8-byte elements: rows of 16-bit samples stay aligned
};

} // namespace torvane::mlt_module
