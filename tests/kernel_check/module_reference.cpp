#include "module_reference.h"

#include "module/engine/frame_pass.h"

#include <cstddef>

namespace torvane::check {
namespace {

int16_t ModuleThreshold(int threshold) {
    return int16_t(threshold < 0 ? 0 : threshold > 255 ? 255 : threshold);
}

// Byte position in the case's pixel of each module byte (blue, green, red, alpha).
void ModuleBytePositions(const CheckCase &c, int (&positions)[4]) {
    const char channels[] = {'B', 'G', 'R', 'A'};
    for (int i = 0; i < 4; ++i) {
        positions[i] = c.format.packed ? BytePosition(c.format.order, channels[i]) : -1;
    }
    if (!c.format.packed) {
        positions[0] = 0;
    }
}

} // namespace

bool ModuleTakes(const CheckCase &c) {
    if (c.width == 0 || c.height == 0 || c.mode == Mode::Repair) {
        return false;
    }
    if (c.format.packed) {
        return c.packed.untouchedByte == BytePosition(c.format.order, 'A');
    }
    return c.format.bitDepth == 8;
}

std::vector<uint16_t> ModuleFiltered(const CheckCase &c) {
    int positions[4];
    ModuleBytePositions(c, positions);
    const size_t pixels = size_t(c.width) * size_t(c.height);
    const int step = c.format.packed ? 4 : 1;
    std::vector<uint32_t> source(pixels), destination(pixels);
    for (size_t p = 0; p < pixels; ++p) {
        uint32_t pixel = 0;
        for (int channel = 0; channel < 4; ++channel) {
            if (positions[channel] >= 0) {
                pixel |= uint32_t(c.samples[p * size_t(step) + size_t(positions[channel])])
                         << (8 * channel);
            }
        }
        source[p] = pixel;
    }
    int16_t blue, green, red;
    if (c.format.packed) {
        blue = ModuleThreshold(c.packed.byByte[positions[0]]);
        green = ModuleThreshold(c.packed.byByte[positions[1]]);
        red = ModuleThreshold(c.packed.byByte[positions[2]]);
    } else {
        blue = green = red = ModuleThreshold(c.planeThreshold);
    }
    const FramePass pass = c.mode == Mode::Closed ? FilterFramePortable : FilterFrameMmx;
    pass(red, green, blue, source.data(), destination.data(), c.width, c.height, c.width);

    std::vector<uint16_t> samples(c.samples.size());
    for (size_t p = 0; p < pixels; ++p) {
        for (int channel = 0; channel < 4; ++channel) {
            if (positions[channel] >= 0) {
                samples[p * size_t(step) + size_t(positions[channel])] =
                    uint16_t((destination[p] >> (8 * channel)) & 0xFF);
            }
        }
    }
    return samples;
}

} // namespace torvane::check
