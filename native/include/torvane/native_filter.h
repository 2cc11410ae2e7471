#pragma once
// The native library (folder native/): the one-row spike filter for x86-64 and other
// processors, on packed 32-bit pixels in any byte order and on planes of 8- to 16-bit
// samples. Plain C++, SSE2 and AVX2 kernels, chosen once from the processor; frames cut into
// horizontal stripes on a thread pool that lives as long as the filter. Every level and
// every thread count gives the same bytes, on 8-bit samples those of the 32-bit module's
// passes (with thresholds from 0 to 255; the module's MMX pass would take larger ones
// modulo 256, here they are clamped):
//
//   Mode::Open   - the module's MMX pass, what the module gives on every processor: only
//                  window samples strictly inside the band count, and a sample with none
//                  keeps its value.
//   Mode::Closed - the module's portable pass: the band's bounds count too.
//   Mode::Repair - not the module's rule but ours, for strong streaks (RepairSettings
//                  in filter_values.h); the thresholds are not used, only the untouched byte. On a
//                  YUV frame, whose planes come one at a time, chroma_with_luma.h then keeps its
//                  chroma with its luma.
//
// In the two band modes, for each sample of rows 1 to height - 2 whose column has a one-row
// spike there, the replacement is the rounded mean of the samples of its column from five
// rows above to three below (clipped to the frame, never its last row) that lie within the
// threshold of it. In every mode, frames of fewer than four rows are copied. Every input is read
// from the source, which must not overlap the destination.
#include "filter_rule/default_thresholds.h"
#include "filter_values.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace torvane {

// 32-bit pixels, four bytes each in memory order; strides in bytes, either sign, at least
// 4 * width in size. Source and destination strides may differ; only each row's 4 * width
// bytes are written.
struct PackedFrame {
    const uint8_t *source;
    ptrdiff_t sourceStride;
    uint8_t *destination;
    ptrdiff_t destinationStride;
    int width;
    int height;
};

// A threshold for each byte position of a pixel, 0 to 255 (values outside are clamped);
// the byte at untouchedByte (0 to 3, or -1 for none) is copied and never changed.
// The defaults are default_thresholds.h's in BGRA order, alpha untouched.
struct PackedThresholds {
    int byByte[4] = {kDefaultBlueThreshold, kDefaultGreenThreshold, kDefaultRedThreshold, 0};
    int untouchedByte = 3;
};

// One plane of samples: uint8_t for bitDepth 8, native-endian uint16_t for 9 to 16, every
// value below 2^bitDepth. Strides in bytes, either sign, at least width samples in size
// (and even for uint16_t samples, whose pointers must be 2-byte aligned).
struct PlaneFrame {
    const void *source;
    ptrdiff_t sourceStride;
    void *destination;
    ptrdiff_t destinationStride;
    int width;
    int height;
    int bitDepth;
};

// The frames before and after the filtered one, for Mode::Repair's temporal repair: the same
// size and layout as its source (each with its own stride), read only, apart from the
// destination. Give both or neither (one alone is refused); without them the repair is
// spatial only, as at a clip's first and last frame. The frames two before and two after are
// optional, each on its own (a clip's second and last but one frame have only one of them),
// and only with the frames before and after (alone they are refused); without either, what
// recurs cannot be told from damage. The band modes read none of them.
struct NeighbourFrames {
    const void *previous = nullptr;
    ptrdiff_t previousStride = 0;
    const void *next = nullptr;
    ptrdiff_t nextStride = 0;
    const void *twoBefore = nullptr;
    ptrdiff_t twoBeforeStride = 0;
    const void *twoAfter = nullptr;
    ptrdiff_t twoAfterStride = 0;
};
struct FilterOptions {
    Mode mode = kModuleMode;
    int threads = 0;                    // 0 (or less): one per processor core
    CpuLevel maxLevel = CpuLevel::Avx2; // runs at the lower of this and DetectedCpuLevel()
    RepairSettings repair;              // Mode::Repair only
};

// One filter instance: its kernels and its worker threads. Instances are independent, so
// several may run at once on different threads; each instance filters one frame at a time.
class NativeFilter {
  public:
    explicit NativeFilter(const FilterOptions &options = FilterOptions());
    ~NativeFilter();
    NativeFilter(const NativeFilter &) = delete;
    NativeFilter &operator=(const NativeFilter &) = delete;

    // Both return false, writing nothing, for a frame they cannot take: a null pointer
    // with a non-empty frame, a negative size, a stride too small, overlapping source and
    // destination, a bit depth outside 8 to 16, or misaligned 16-bit samples.
    // They also refuse neighbours that overlap the destination or are misaligned.
    bool FilterPacked(const PackedFrame &frame, const PackedThresholds &thresholds,
                      const NeighbourFrames &neighbours = NeighbourFrames());
    // threshold in the plane's own units, 0 to 2^bitDepth - 1 (values outside are clamped).
    // Mode::Repair uses neither threshold.
    bool FilterPlane(const PlaneFrame &frame, int threshold,
                     const NeighbourFrames &neighbours = NeighbourFrames());

    Mode mode() const;
    CpuLevel level() const;
    int threads() const; // worker count, the calling thread included

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// DetectedCpuLevel() and CpuLevelName() are filter_values.h's, beside CpuLevel.
const char *ModeName(Mode mode);          // "open", "closed", "repair"
// The mode ModeName gives `text` for; false (mode unchanged) for any other text.
bool ParseModeName(const std::string &text, Mode &mode);

} // namespace torvane
