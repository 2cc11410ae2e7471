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
//                  below); the thresholds are not used, only the untouched byte. On a YUV
//                  frame, whose planes come one at a time, chroma_with_luma.h then keeps
//                  its chroma with its luma.
//
// In the two band modes, for each sample of rows 1 to height - 2 whose column has a one-row
// spike there, the replacement is the rounded mean of the samples of its column from five
// rows above to three below (clipped to the frame, never its last row) that lie within the
// threshold of it. In every mode, frames of fewer than four rows are copied. Every input is read
// from the source, which must not overlap the destination.
#include "default_thresholds.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace torvane {

enum class Mode { Open, Closed, Repair };

// Kernel levels, lowest first; a higher level runs only where the processor has it.
enum class CpuLevel { Plain, Sse2, Avx2 };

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

// Mode::Repair's rule, for a sample c of rows 1 to height - 2 with a above it and b below:
// its height is how far c stands out of [min(a, b), max(a, b)] - 0 inside; 0 where c tops
// a ridge: where the column goes on falling (or climbing) beyond both a and b, to the rows
// two above and two below, by at least half that much, as across a line of the picture two
// or three rows wide; and 0 where c sits on an edge: where a and b differ by 24 levels or
// more and by at least a third of the height, as along the outline of lettering. A sample whose
// height is at least minHeight and that lies on a run of at least runLength samples of its
// row (same channel, adjacent pixels) that all stand out by at least minHeight on the same
// side - a streak - is clamped into [min(a, b), max(a, b)]; so is an impulse, run or not: a
// sample whose height is at least impulseHeight and more than six times the spread of the
// calm rows around it (the two rows above and the two below, over its column and four
// columns to either side, those in the row). Everything else keeps its value. Heights and
// the edge's 24 levels are in 8-bit levels, scaled by 2^(bitDepth - 8) on deeper planes.
//
// The run keeps texture and grain, whose extremes are short; the calm rows an impulse
// needs keep strong extremes of busy, aliased or fine texture and of a fractal's chaos;
// minHeight keeps faint one-row detail; the edge test keeps the dark or light outline
// between a stroke and its background; a streak two rows high does not stand out of its
// neighbours' envelope and stays as it is. Real detail one row high and at least runLength
// samples long (a sharp thin line, nearly horizontal, away from edges), or a strong dot or
// short stroke on a calm background (a dash of thin lettering), looks like damage and is
// flattened too.
//
// On packed pixels with wholePixels set, a pixel's writable bytes are decided together, as
// one sample whose height is the highest of theirs, and a pixel that fires is repaired in
// all of them: a dropout hits a pixel, not one channel, and a repair must not change the hue
// of a pixel it leaves standing. Packed pixels whose bytes are not one pixel's channels
// (two pixels of 4:2:2 video in a word) need it off.
//
// With the frames before and after (NeighbourFrames), a temporal repair takes what the spatial
// rule leaves: a unit where those two agree with each other, that stands out of both with
// its neighbour above or below (a streak two rows high, the rows beyond it agreeing with the
// frames around), on a run of three such units, is clamped into the range of the frames
// around. That repairs two-row streaks where the picture is still; a moving picture, cuts,
// fades and flashes fail the agreement and keep the spatial rule's result
// (kernels/row_kernels.h holds the levels). Over those two frames alone an element of the
// picture that alternates from frame to frame (a blinking indicator, interlaced flicker, a
// flashing caption) looks like such a streak; the frames two before and two after tell it
// apart: a unit that agrees with one of them, at every sample, is the picture recurring and
// keeps its value, while damage of one frame does not recur.
struct RepairSettings {
    int minHeight = 3;      // 1 to 255 (values outside are clamped)
    int runLength = 10;     // 1 to kMaxRepairRunLength (clamped); 1: no run needed
    int impulseHeight = 32; // 1 to 255 (clamped)
    bool wholePixels = true;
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
constexpr int kMaxRepairRunLength = 16;

struct FilterOptions {
    Mode mode = Mode::Open;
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

// The highest level this processor (and its operating system) runs, lowered by the
// environment variable TORVANE_CPU=plain|sse2|avx2 when that is set to a known name.
CpuLevel DetectedCpuLevel();

const char *CpuLevelName(CpuLevel level); // "plain", "sse2", "avx2"
const char *ModeName(Mode mode);          // "open", "closed", "repair"
// The mode ModeName gives `text` for; false (mode unchanged) for any other text.
bool ParseModeName(const std::string &text, Mode &mode);

} // namespace torvane
