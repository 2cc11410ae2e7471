#pragma once
// Frames for tests: a block of height rows of stride pixels, and pixel helpers.
#include <cstdint>
#include <random>
#include <vector>

struct TestFrame {
    int32_t width = 0, height = 0, stride = 0;
    std::vector<uint32_t> pixels;

    TestFrame() = default;
    TestFrame(int32_t w, int32_t h, int32_t s)
        : width(w), height(h), stride(s), pixels(size_t(h > 0 ? h : 0) * size_t(s > 0 ? s : 0)) {}

    uint32_t &At(int32_t x, int32_t y) { return pixels[size_t(y) * size_t(stride) + size_t(x)]; }
    uint32_t At(int32_t x, int32_t y) const {
        return pixels[size_t(y) * size_t(stride) + size_t(x)];
    }
    uint8_t Sample(int32_t x, int32_t y, int channelByte) const {
        return uint8_t(At(x, y) >> (8 * channelByte));
    }
    void SetSample(int32_t x, int32_t y, int channelByte, uint8_t value) {
        uint32_t &p = At(x, y);
        p = (p & ~(0xFFu << (8 * channelByte))) | (uint32_t(value) << (8 * channelByte));
    }
};

inline uint32_t MakePixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    return uint32_t(blue) | uint32_t(green) << 8 | uint32_t(red) << 16 | uint32_t(alpha) << 24;
}

// A one-pixel-wide frame whose rows hold `values` in every channel, with a distinct alpha.
inline TestFrame GreyColumn(const std::vector<uint8_t> &values) {
    TestFrame frame(1, int32_t(values.size()), 1);
    for (size_t y = 0; y < values.size(); ++y) {
        frame.At(0, int32_t(y)) = MakePixel(values[y], values[y], values[y], uint8_t(0xA0 + y));
    }
    return frame;
}

// Random content with a bias towards small differences, flat runs and the values 0 and 255,
// so that spikes fire and windows hold samples on the band's bounds.
inline void FillSpiky(TestFrame &frame, std::mt19937 &rng) {
    std::uniform_int_distribution<int> pick(0, 9), any(0, 255), delta(-12, 12);
    for (uint32_t &p : frame.pixels) {
        p = rng();
    }
    for (int c = 0; c < 3; ++c) {
        for (int32_t x = 0; x < frame.stride; ++x) {
            int level = any(rng);
            for (int32_t y = 0; y < frame.height; ++y) {
                int v;
                switch (pick(rng)) {
                case 0:
                    v = 0;
                    break;
                case 1:
                    v = 255;
                    break;
                case 2:
                    v = any(rng);
                    break;
                case 3:
                case 4:
                    v = level;
                    break;
                default:
                    v = level + delta(rng);
                    break;
                }
                v = v < 0 ? 0 : v > 255 ? 255 : v;
                frame.SetSample(x, y, c, uint8_t(v));
            }
        }
    }
}
