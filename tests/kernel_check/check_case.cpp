#include "check_case.h"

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

// The thresholds that sit on the edges of the 8-bit arithmetic, or any other.
int DrawThreshold(SplitMix &random, int maxValue) {
    switch (random.Between(0, 9)) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
        return maxValue / 2;
    case 3:
        return maxValue / 2 + 1;
    case 4:
        return maxValue;
    case 5:
        return random.Between(0, 3) == 0 ? random.Between(-5, -1) : maxValue + random.Between(1, 9);
    default:
        return random.Between(0, maxValue < 64 ? maxValue : 64);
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
}

int Clamp(int value, int lo, int hi) {
    return value < lo ? lo : value > hi ? hi : value;
}

// Content that makes spikes and puts window samples on and beside the band's bounds: per
// frame a mix of uniform noise, a few levels around a base (base, base +- threshold, one
// more and one less), runs of 0 and of the largest value, and a slope with small noise (or
// none) that steps up or down at one row. Sparse uniform noise on a quiet slope makes the
// repair mode's impulses on calm rows; the step, its edges.
void FillSamples(CheckCase &c, SplitMix &random) {
    const int maxValue = (1 << c.format.bitDepth) - 1;
    c.samples.resize(size_t(c.samplesPerRow) * size_t(c.height));
    const int uniformShare =
        random.Between(0, 2) == 0 ? random.Between(0, 5) : random.Between(0, 100);
    const int levelShare = random.Between(0, 100);
    const int runShare = random.Between(0, 30);
    const int base = random.Between(0, maxValue);
    const int slope = random.Between(-3, 3);
    const int noise = random.Between(0, 3);
    const int stepRow = random.Between(0, c.height);
    const int step = random.Between(-maxValue / 4, maxValue / 4);
    for (int y = 0; y < c.height; ++y) {
        int run = 0;
        int runValue = 0;
        for (int x = 0; x < c.samplesPerRow; ++x) {
            const int position = x % 4;
            const int threshold = c.format.packed ? Clamp(c.packed.byByte[position], 0, 255)
                                                  : Clamp(c.planeThreshold, 0, maxValue);
            int value;
            if (run > 0) {
                --run;
                value = runValue;
            } else if (random.Between(0, 99) < runShare) {
                run = random.Between(0, 6);
                runValue = random.Between(0, 1) ? maxValue : 0;
                value = runValue;
            } else if (random.Between(0, 99) < uniformShare) {
                value = random.Between(0, maxValue);
            } else if (random.Between(0, 99) < levelShare) {
                const int offsets[] = {0,
                                       threshold,
                                       -threshold,
                                       threshold + 1,
                                       -threshold - 1,
                                       threshold - 1,
                                       1 - threshold};
                value = Clamp(base + offsets[random.Between(0, 6)], 0, maxValue);
            } else {
                value = Clamp(base + slope * y + (y >= stepRow ? step : 0) +
                                  random.Between(-noise, noise),
                              0, maxValue);
            }
            c.samples[size_t(y) * size_t(c.samplesPerRow) + size_t(x)] = uint16_t(value);
        }
    }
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
    FillSamples(c, random);
    return c;
}

std::string Describe(const CheckCase &c) {
    char text[320];
    char modeText[96];
    if (c.mode == Mode::Repair) {
        std::snprintf(modeText, sizeof modeText,
                      "repair (min height %d, run length %d, impulse height %d)",
                      c.repair.minHeight, c.repair.runLength, c.repair.impulseHeight);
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
