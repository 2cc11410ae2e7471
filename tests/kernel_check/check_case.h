#pragma once
// One case of the bit-exact check: a format, a band, a geometry, thresholds and the
// content, all drawn from the run's seed and the case's number.
#include "torvane/native_filter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace torvane::check {

// Packed pixels in one of four byte orders, or a plane of one bit depth.
struct Format {
    bool packed;
    int bitDepth;      // planes: 8 to 16; packed: 8
    const char *order; // packed: "BGRA", "RGBA", "ARGB" or "ABGR"; the letters' byte positions
};

struct CheckCase {
    uint64_t seed;
    int index;
    Format format;
    Mode mode;
    int width, height;                        // pixels or plane samples
    ptrdiff_t sourcePad, destinationPad;      // bytes after each row
    bool sourceBottomUp, destinationBottomUp; // negative strides
    PackedThresholds packed;                  // packed formats
    int planeThreshold;                       // planes
    RepairSettings repair;                    // Mode::Repair
    int samplesPerRow;
    int sampleBytes;
    std::vector<uint16_t> samples; // height rows of samplesPerRow values
    // Mode::Repair: the frames before and after, laid out as the source; empty for none. With
    // them, the frames two before and two after, each empty for none.
    std::vector<uint16_t> previous, next, twoBefore, twoAfter;
};

CheckCase MakeCase(uint64_t seed, int index);

// "BGRA 17x9 pads 3/0 open thresholds 32,24,24,7 untouched 3" and the like.
std::string Describe(const CheckCase &c);

// Position of channel letter ('R', 'G', 'B', 'A') in a packed order.
int BytePosition(const char *order, char channel);

} // namespace torvane::check
