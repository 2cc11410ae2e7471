#pragma once
// An 8-bit plane drawn from a picture function, its values clamped to 0 to 255: the small
// frames of the repair tests.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace torvane::test {

using Picture = std::function<int(int x, int y)>;

inline std::vector<uint8_t> PlaneOf(int width, int height, const Picture &value) {
    std::vector<uint8_t> plane(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int v = value(x, y);
            plane[size_t(y) * size_t(width) + size_t(x)] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
        }
    }
    return plane;
}

} // namespace torvane::test
