#include "row_case.h"

#include "random_samples.h"
#include "seeded_random/split_mix.h"

#include <cstdio>

namespace torvane::check {

using namespace torvane::seeded_random;
using namespace torvane::kernels;
namespace {

// Keeps the row cases' draws apart from the whole frames' of the same seed and number.
constexpr uint64_t kRowCaseSalt = 0x6B65726E656C7321ull;

// 1, near half, near the largest, or a small height that fires often on the content.
uint16_t DrawHeight(SplitMix &random, int scale) {
    int height;
    switch (random.Between(0, 7)) {
    case 0:
        height = 1;
        break;
    case 1:
        height = random.Between(127, 129);
        break;
    case 2:
        height = random.Between(253, 255);
        break;
    default:
        height = random.Between(2, 40);
    }
    return uint16_t(height << scale);
}

// Packed pixels: each byte position writable but one (now and then none); planes: all.
void DrawWritable(SplitMix &random, int step, uint8_t (&writable)[4]) {
    const int untouched = step == 4 && random.Between(0, 9) != 0 ? random.Between(0, 3) : -1;
    for (int position = 0; position < 4; ++position) {
        writable[position] = position == untouched ? 0x00 : 0xFF;
    }
}

void DrawParameters(RowCase &c, SplitMix &random, int (&thresholds)[4]) {
    const int maxValue = (1 << c.bitDepth) - 1;
    KernelParameters &p = c.parameters;
    if (IsRepairSlot(c.slot)) {
        RepairRule &rule = p.rule;
        DrawWritable(random, c.step, rule.writable);
        const int scale = c.bitDepth - 8;
        rule.step = c.step;
        rule.minHeight = DrawHeight(random, scale);
        rule.impulseHeight = DrawHeight(random, scale);
        rule.edgeStep = uint16_t(kEdgeStep << scale);
        rule.runLength = random.Between(1, kMaxRunLength);
        rule.wholePixels = c.step == 4 && random.Between(0, 2) != 0;
        rule.temporalAgree = uint16_t(
            random.Between(0, 4) == 0 ? random.Between(0, 20) << scale : kTemporalAgree << scale);
        rule.temporalHeight =
            random.Between(0, 2) == 0 ? DrawHeight(random, scale) : uint16_t(kTemporalHeight << scale);
        rule.temporalSecond = uint16_t(rule.temporalHeight / 2 > 1 ? rule.temporalHeight / 2 : 1);
        rule.maxValue = uint16_t(maxValue);
        for (int &threshold : thresholds) {
            threshold = rule.minHeight;
        }
    } else if (TakesWords(c.slot)) {
        p.band = {uint16_t(Clamp(DrawThreshold(random, maxValue), 0, maxValue)),
                  uint16_t(maxValue)};
        for (int &threshold : thresholds) {
            threshold = p.band.threshold;
        }
    } else {
        DrawWritable(random, c.step, p.pattern.writable);
        const int planeThreshold = Clamp(DrawThreshold(random, 255), 0, 255);
        for (int position = 0; position < 4; ++position) {
            thresholds[position] =
                c.step == 4 ? Clamp(DrawThreshold(random, 255), 0, 255) : planeThreshold;
            p.pattern.threshold[position] = uint8_t(thresholds[position]);
        }
    }
}

// ", untouched byte N" or ", no untouched byte" for packed pixels; nothing for planes.
std::string Untouched(const RowCase &c, const uint8_t (&writable)[4]) {
    if (c.step != 4) {
        return {};
    }
    for (int position = 0; position < 4; ++position) {
        if (writable[position] == 0) {
            return ", untouched byte " + std::to_string(position);
        }
    }
    return ", no untouched byte";
}

} // namespace

RowCase MakeRowCase(uint64_t seed, int index, KernelSlot slot) {
    SplitMix random = FrameGenerator(seed ^ kRowCaseSalt, uint64_t(index) * kSlotCount + slot);
    RowCase c{};
    c.seed = seed;
    c.index = index;
    c.slot = slot;
    c.bitDepth = TakesWords(slot) ? random.Between(9, 16) : 8;
    c.step = !TakesWords(slot) && random.Between(0, 1) == 0 ? 4 : 1;
    // Now and then longer than one chunk of the repair kernels' run test (2048 samples).
    const int kind = random.Between(0, 19);
    const int pixels = kind == 0  ? random.Between(2000, 4500) / c.step
                       : kind < 3 ? random.Between(1, 12)
                                  : random.Between(1, 300);
    c.samplesPerRow = pixels * c.step;
    c.height = random.Between(4, 24);
    c.testedRow = random.Between(1, c.height - 2);
    c.pad = random.Between(0, 3) == 0 ? 0 : ptrdiff_t(random.Between(0, 40));
    if (c.sampleBytes() == 2) {
        c.pad &= ~ptrdiff_t(1);
    }
    c.bottomUp = random.Between(0, 7) == 0;
    int thresholds[4];
    DrawParameters(c, random, thresholds);
    c.samples = DrawSamples(random, c.samplesPerRow, c.height, c.bitDepth, thresholds);
    if (IsRepairSlot(slot) && random.Between(0, 1) == 0) {
        for (std::vector<uint16_t> *frame : {&c.previous, &c.next}) {
            *frame = DrawNeighbourFrame(random, c.samples, c.samplesPerRow, c.height, c.bitDepth,
                                        c.parameters.rule.temporalAgree);
        }
        for (std::vector<uint16_t> *frame : {&c.twoBefore, &c.twoAfter}) {
            if (random.Between(0, 1) == 0) {
                *frame = DrawNeighbourFrame(random, c.samples, c.samplesPerRow, c.height,
                                            c.bitDepth, c.parameters.rule.temporalAgree);
            }
        }
    }
    return c;
}

std::string Describe(const RowCase &c) {
    const KernelParameters &p = c.parameters;
    const std::string untouched =
        Untouched(c, IsRepairSlot(c.slot) ? p.rule.writable : p.pattern.writable);
    char parameters[256];
    if (IsRepairSlot(c.slot)) {
        std::snprintf(parameters, sizeof parameters,
                      "min height %d, impulse height %d, edge step %d, run length %d%s%s, "
                      "temporal agree %d height %d%s",
                      p.rule.minHeight, p.rule.impulseHeight, p.rule.edgeStep, p.rule.runLength,
                      untouched.c_str(), p.rule.wholePixels ? ", whole pixels" : "",
                      p.rule.temporalAgree, p.rule.temporalHeight,
                      c.previous.empty()  ? ", no frames around"
                      : c.twoBefore.empty() && c.twoAfter.empty() ? ", with the frames around"
                                                                 : ", with the frames around and two away");
    } else if (TakesWords(c.slot)) {
        std::snprintf(parameters, sizeof parameters, "threshold %d, largest value %d",
                      p.band.threshold, p.band.maxValue);
    } else if (c.step == 4) {
        std::snprintf(parameters, sizeof parameters, "thresholds by byte %d,%d,%d,%d%s",
                      p.pattern.threshold[0], p.pattern.threshold[1], p.pattern.threshold[2],
                      p.pattern.threshold[3], untouched.c_str());
    } else {
        std::snprintf(parameters, sizeof parameters, "threshold %d", p.pattern.threshold[0]);
    }
    char text[448];
    std::snprintf(text, sizeof text,
                  "%d-bit %s, %d samples a row, row %d of %d, row pad %td bytes%s, %s", c.bitDepth,
                  c.step == 4 ? "packed pixels" : "plane", c.samplesPerRow, c.testedRow, c.height,
                  c.pad, c.bottomUp ? ", bottom-up" : "", parameters);
    return text;
}

} // namespace torvane::check
