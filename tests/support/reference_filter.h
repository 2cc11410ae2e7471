#pragma once
// The noise rule evaluated plainly, sample by sample and row by row, written from the
// rule's description rather than from either pass. Closed band counts samples on the
// bounds (portable pass); open band leaves them out (MMX pass).
#include "test_frame.h"

#include <algorithm>

enum class Band { Closed, Open };

struct ReferenceSample {
    bool fired = false;
    bool windowHasBoundSample = false;
    uint8_t value = 0;
};

inline bool ReferenceSpike(int fa, int na, int c, int nb, int fb) {
    const bool peak = c > na && c > nb && (fa >= na || fb >= nb);
    const bool dip = c < na && c < nb && (na >= fa || nb >= fb);
    return peak || dip;
}

inline ReferenceSample ReferenceRule(const TestFrame &src, int32_t x, int32_t j, int channel,
                                     int threshold, Band band) {
    const int h = src.height;
    auto s = [&](int y) { return int(src.Sample(x, y, channel)); };
    ReferenceSample out;
    out.value = uint8_t(s(j));
    const int c = s(j);
    if (!ReferenceSpike(s(std::max(j - 2, 0)), s(j - 1), c, s(j + 1), s(std::min(j + 2, h - 1)))) {
        return out;
    }
    out.fired = true;
    const int first = std::max(0, j - 5);
    const int last = std::min(first + 8, h - 2); // inclusive; never the last row
    const int lower = std::max(0, c - threshold), upper = std::min(255, c + threshold);
    int sum = 0, count = 0;
    for (int y = first; y <= last; ++y) {
        const int v = s(y);
        if (v == lower || v == upper) {
            out.windowHasBoundSample = true;
        }
        const bool in =
            band == Band::Closed ? (v >= lower && v <= upper) : (v > lower && v < upper);
        if (in) {
            sum += v;
            ++count;
        }
    }
    if (count > 0) {
        out.value = uint8_t((sum + count / 2) / count);
    }
    return out;
}

// thresholds in pixel byte order: blue, green, red.
inline TestFrame ReferenceFilter(const TestFrame &src, const int (&thresholds)[3], Band band) {
    TestFrame out = src;
    if (src.height < 4) {
        return out;
    }
    for (int32_t j = 1; j <= src.height - 2; ++j) {
        for (int32_t x = 0; x < src.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                out.SetSample(x, j, c, ReferenceRule(src, x, j, c, thresholds[c], band).value);
            }
        }
    }
    return out;
}
