#include "bench_content.h"

#include "seeded_random/split_mix.h"

#include <cstddef>

namespace torvane::bench_cases {

using namespace torvane::seeded_random;

namespace {

uint32_t Pixel(int red, int green, int blue, int alpha) {
    return uint32_t(blue) | uint32_t(green) << 8 | uint32_t(red) << 16 | uint32_t(alpha) << 24;
}

int Clamp(int value) {
    return value < 0 ? 0 : value > 255 ? 255 : value;
}

// Gradients across and down the frame and a diagonal triangle wave, plus up to +-6 of noise
// in every sample: about half of the channel samples are spikes.
uint32_t MildNoisePixel(int32_t x, int32_t y, int32_t width, int32_t height, SplitMix &random) {
    const int red = 60 + int(120 * int64_t(x) / (width > 1 ? width - 1 : 1));
    const int green = 60 + int(120 * int64_t(y) / (height > 1 ? height - 1 : 1));
    const int wave = int((x + 2 * int64_t(y)) % 512);
    const int blue = 50 + (wave < 256 ? wave : 511 - wave) * 150 / 255;
    auto noise = [&random] { return int(random.Next() % 13) - 6; };
    return Pixel(Clamp(red + noise()), Clamp(green + noise()), Clamp(blue + noise()), 255);
}

} // namespace

const char *ContentName(Content content) {
    switch (content) {
    case Content::Flat:
        return "flat";
    case Content::MildNoise:
        return "mild noise";
    case Content::RandomBytes:
        return "random";
    }
    return "?";
}

std::vector<uint32_t> MakeFrame(Content content, int32_t width, int32_t height) {
    std::vector<uint32_t> frame(size_t(width) * size_t(height));
    SplitMix random{uint64_t(width) << 32 | uint32_t(height)};
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint32_t &pixel = frame[size_t(y) * size_t(width) + size_t(x)];
            switch (content) {
            case Content::Flat:
                pixel = Pixel(90, 140, 200, 255);
                break;
            case Content::MildNoise:
                pixel = MildNoisePixel(x, y, width, height, random);
                break;
            case Content::RandomBytes:
                pixel = uint32_t(random.Next());
                break;
            }
        }
    }
    return frame;
}

} // namespace torvane::bench_cases
