#include "check_case.h"

#include "kernels/row_kernels.h"
#include "random_samples.h"
#include "seeded_random/split_mix.h"

#include <cstdio>
#include <cstring>

namespace torvane::check {

using namespace torvane::seeded_random;
namespace {

constexpr const char *kOrders[] = {"BGRA", "RGBA", "ARGB", "ABGR"};

Format DrawFormat(SplitMix &random) {
    switch (random.Between(0, 9)) {
    case 0:
    case 1:
        return {true, 8, "BGRA"};
    case 2:
    case 3:
        return {true, 8, kOrders[random.Between(1, 3)]};
    case 4:
        return {false, 8, nullptr};
    case 5:
        return {false, 10, nullptr};
    case 6:
        return {false, 16, nullptr};
    case 7:
        return {false, random.Between(9, 15), nullptr};
    default:
        return random.Between(0, 1) ? Format{true, 8, "BGRA"} : Format{false, 8, nullptr};
    }
}

// Heights on the edges (1, half, the largest, outside the range) or small ones that fire
// often on the content below; every run length, and outside the range.
void DrawRepairSettings(RepairSettings &repair, SplitMix &random) {
    for (int *height : {&repair.minHeight, &repair.impulseHeight}) {
        switch (random.Between(0, 7)) {
        case 0:
            *height = random.Between(-3, 1);
            break;
        case 1:
            *height = random.Between(127, 129);
            break;
        case 2:
            *height = random.Between(254, 260);
            break;
        default:
            *height = random.Between(2, 40);
        }
    }
    repair.runLength = random.Between(0, 9) == 0 ? random.Between(-2, kMaxRepairRunLength + 3)
                                                 : random.Between(1, kMaxRepairRunLength);
    repair.wholePixels = random.Between(0, 2) != 0;
}

const char *BottomUp(const CheckCase &c) {
    return c.sourceBottomUp ? (c.destinationBottomUp ? ", both bottom-up" : ", source bottom-up")
                            : (c.destinationBottomUp ? ", destination bottom-up" : "");
}

} // namespace

int BytePosition(const char *order, char channel) {
    return int(std::strchr(order, channel) - order);
}

CheckCase MakeCase(uint64_t seed, int index) {
    SplitMix random = FrameGenerator(seed, uint64_t(index));
    CheckCase c{};
    c.seed = seed;
    c.index = index;
    c.format = DrawFormat(random);
    const Mode modes[] = {Mode::Open, Mode::Closed, Mode::Repair};
    c.mode = modes[random.Between(0, 2)];
    // Now and then wider than one chunk of the repair kernels' run test (2048 samples).
    const int kind = random.Between(0, 19);
    c.width = kind == 0  ? random.Between(500, 1100)
              : kind < 3 ? random.Between(0, 3)
                         : random.Between(0, 70);
    c.height = random.Between(0, 9) == 0 ? random.Between(0, 5) : random.Between(0, 40);
    c.sampleBytes = c.format.bitDepth > 8 ? 2 : 1;
    c.samplesPerRow = c.format.packed ? 4 * c.width : c.width;
    c.sourcePad = random.Between(0, 3) == 0 ? 0 : ptrdiff_t(random.Between(0, 40));
    c.destinationPad = random.Between(0, 3) == 0 ? 0 : ptrdiff_t(random.Between(0, 40));
    if (c.sampleBytes == 2) {
        c.sourcePad &= ~ptrdiff_t(1);
        c.destinationPad &= ~ptrdiff_t(1);
    }
    c.sourceBottomUp = random.Between(0, 7) == 0;
    c.destinationBottomUp = random.Between(0, 7) == 0;
    const int maxValue = (1 << c.format.bitDepth) - 1;
    if (c.format.packed) {
        for (int &threshold : c.packed.byByte) {
            threshold = DrawThreshold(random, 255);
        }
        c.packed.untouchedByte = random.Between(0, 9) == 0 ? -1 : BytePosition(c.format.order, 'A');
    }
    c.planeThreshold = DrawThreshold(random, maxValue);
    if (c.mode == Mode::Repair) {
        DrawRepairSettings(c.repair, random);
    }
    int thresholds[4];
    for (int position = 0; position < 4; ++position) {
        thresholds[position] = c.format.packed ? Clamp(c.packed.byByte[position], 0, 255)
                                               : Clamp(c.planeThreshold, 0, maxValue);
    }
    c.samples = DrawSamples(random, c.samplesPerRow, c.height, c.format.bitDepth, thresholds);
    if (c.mode == Mode::Repair && random.Between(0, 1) == 0) {
        const int agree = kernels::kTemporalAgree << (c.format.bitDepth - 8);
        for (std::vector<uint16_t> *frame : {&c.previous, &c.next}) {
            *frame = DrawNeighbourFrame(random, c.samples, c.samplesPerRow, c.height,
                                        c.format.bitDepth, agree);
        }
        // Around the frame itself: what recurs two frames away lands on either side of the
        // agreement.
        for (std::vector<uint16_t> *frame : {&c.twoBefore, &c.twoAfter}) {
            if (random.Between(0, 1) == 0) {
                *frame = DrawNeighbourFrame(random, c.samples, c.samplesPerRow, c.height,
                                            c.format.bitDepth, agree);
            }
        }
    }
    // Drawn last, so that the cases drawn before it stay as they were.
    if (c.mode == Mode::Repair) {
        c.repair.interlaced = random.Between(0, 2) == 0;
    }
    return c;
}

std::string Describe(const CheckCase &c) {
    char text[320];
    char modeText[160];
    if (c.mode == Mode::Repair) {
        std::snprintf(modeText, sizeof modeText,
                      "repair (min height %d, run length %d, impulse height %d%s%s%s)",
                      c.repair.minHeight, c.repair.runLength, c.repair.impulseHeight,
                      c.repair.wholePixels ? ", whole pixels" : "",
                      c.repair.interlaced ? ", interlaced" : "",
                      c.previous.empty()   ? ""
                      : c.twoBefore.empty() && c.twoAfter.empty() ? ", with the frames around"
                                                                 : ", with the frames around and two away");
    } else {
        std::snprintf(modeText, sizeof modeText, "%s band", ModeName(c.mode));
    }
    const char *mode = modeText;
    if (c.format.packed) {
        std::snprintf(text, sizeof text,
                      "%s %dx%d, row pads %td/%td bytes%s, %s, thresholds by byte "
                      "%d,%d,%d,%d, untouched byte %d",
                      c.format.order, c.width, c.height, c.sourcePad, c.destinationPad, BottomUp(c),
                      mode, c.packed.byByte[0], c.packed.byByte[1], c.packed.byByte[2],
                      c.packed.byByte[3], c.packed.untouchedByte);
    } else {
        std::snprintf(text, sizeof text,
                      "%d-bit plane %dx%d, row pads %td/%td bytes%s, %s, threshold %d",
                      c.format.bitDepth, c.width, c.height, c.sourcePad, c.destinationPad,
                      BottomUp(c), mode, c.planeThreshold);
    }
    return text;
}

} // namespace torvane::check
