#include "test_frames.h"

#include "seeded_random/split_mix.h"

#include <torvane/chroma_with_luma.h>
#include <torvane/native_filter.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace torvane::obs_filter_test {

namespace {

int Half(int n) {
    return (n + 1) / 2;
}

// How a plane's bytes hold samples: 1 or 2 bytes each, and 16-bit values in valueBits at
// the top.
struct SampleLayout {
    int bytes;
    int valueBits;
};

SampleLayout LayoutOf(video_format format) {
    switch (format) {
    case VIDEO_FORMAT_I010:
    case VIDEO_FORMAT_I210:
        return {2, 10};
    case VIDEO_FORMAT_P010:
        return {2, 16}; // filled with 10-bit values shifted up, below
    default:
        return {1, 8};
    }
}

// The 8-bit picture: a gradient with mild noise, and every eighth row (from row 3) a streak
// 70 levels bright over the middle three quarters of the row; in packed pixels in three
// bytes of every four, so that where a pixel's (or word's) bytes are decided together the
// fourth is repaired with the others.
int PictureLevel(int x, int y, int rowBytes, bool packed, seeded_random::SplitMix &noise) {
    int level = 60 + (x * 3 + y * 2) % 60 + noise.Between(-2, 2);
    if (y % 8 == 3 && x >= rowBytes / 8 && x < rowBytes * 7 / 8 && !(packed && x % 4 == 1)) {
        level += 70;
    }
    return std::clamp(level, 0, 255);
}

} // namespace

std::vector<PlaneSize> PlaneSizes(video_format format, int w, int h) {
    switch (format) {
    case VIDEO_FORMAT_BGRA:
    case VIDEO_FORMAT_BGRX:
    case VIDEO_FORMAT_RGBA:
    case VIDEO_FORMAT_AYUV:
        return {{4 * w, h}};
    case VIDEO_FORMAT_BGR3:
        return {{3 * w, h}};
    case VIDEO_FORMAT_YUY2:
    case VIDEO_FORMAT_UYVY:
    case VIDEO_FORMAT_YVYU:
        return {{4 * Half(w), h}};
    case VIDEO_FORMAT_Y800:
        return {{w, h}};
    case VIDEO_FORMAT_I420:
        return {{w, h}, {Half(w), Half(h)}, {Half(w), Half(h)}};
    case VIDEO_FORMAT_I422:
        return {{w, h}, {Half(w), h}, {Half(w), h}};
    case VIDEO_FORMAT_I444:
        return {{w, h}, {w, h}, {w, h}};
    case VIDEO_FORMAT_I40A:
        return {{w, h}, {Half(w), Half(h)}, {Half(w), Half(h)}, {w, h}};
    case VIDEO_FORMAT_I010:
        return {{2 * w, h}, {2 * Half(w), Half(h)}, {2 * Half(w), Half(h)}};
    case VIDEO_FORMAT_I210:
        return {{2 * w, h}, {2 * Half(w), h}, {2 * Half(w), h}};
    case VIDEO_FORMAT_NV12:
        return {{w, h}, {2 * Half(w), Half(h)}};
    case VIDEO_FORMAT_P010:
        return {{2 * w, h}, {4 * Half(w), Half(h)}};
    default:
        throw std::invalid_argument("no plane sizes for this format");
    }
}

TestFrame StreakyFrame(video_format format, int width, int height, uint64_t seed) {
    TestFrame frame{format, width, height, {}};
    seeded_random::SplitMix noise{seed};
    const SampleLayout layout = LayoutOf(format);
    const bool packed = format == VIDEO_FORMAT_BGRA || format == VIDEO_FORMAT_BGRX ||
                        format == VIDEO_FORMAT_RGBA || format == VIDEO_FORMAT_YUY2 ||
                        format == VIDEO_FORMAT_UYVY || format == VIDEO_FORMAT_YVYU;
    for (const PlaneSize &size : PlaneSizes(format, width, height)) {
        std::vector<uint8_t> plane(size_t(size.rowBytes) * size_t(size.rows));
        const int samples = size.rowBytes / layout.bytes;
        for (int y = 0; y < size.rows; ++y) {
            for (int x = 0; x < samples; ++x) {
                const int level = PictureLevel(x, y, samples, packed, noise);
                uint8_t *sample = &plane[size_t(y) * size_t(size.rowBytes) + size_t(x) * size_t(layout.bytes)];
                if (layout.bytes == 1) {
                    *sample = uint8_t(level);
                    continue;
                }
                // 10 bits: the 8-bit level and two bits of its own; P010 keeps them on top.
                uint16_t value = uint16_t(level * 4 + (x & 3));
                if (format == VIDEO_FORMAT_P010) {
                    value = uint16_t(value << 6);
                }
                std::memcpy(sample, &value, 2);
            }
        }
        frame.planes.push_back(std::move(plane));
    }
    return frame;
}

namespace {

// The 8-bit level of a 16-bit sample of `format`, and back.
int LevelOf(video_format format, uint16_t value) {
    return format == VIDEO_FORMAT_P010 ? value >> 8 : value >> 2;
}

uint16_t ValueOf(video_format format, int level) {
    return uint16_t(format == VIDEO_FORMAT_P010 ? level << 8 : level << 2);
}

bool HalfHeightPlane(video_format format, size_t plane) {
    return plane > 0 && (format == VIDEO_FORMAT_I420 || format == VIDEO_FORMAT_I010 ||
                         format == VIDEO_FORMAT_NV12 || format == VIDEO_FORMAT_P010);
}

bool IsAlpha(video_format format, size_t plane, size_t byte) {
    return plane == 0 && byte % 4 == 3 &&
           (format == VIDEO_FORMAT_BGRA || format == VIDEO_FORMAT_BGRX ||
            format == VIDEO_FORMAT_RGBA);
}

// Calls visit(level) -> new level for each sample of every plane with its place.
template <typename Visit> void EachSample(TestFrame &frame, Visit visit) {
    const SampleLayout layout = LayoutOf(frame.format);
    const std::vector<PlaneSize> sizes = PlaneSizes(frame.format, frame.width, frame.height);
    for (size_t p = 0; p < sizes.size(); ++p) {
        const int samples = sizes[p].rowBytes / layout.bytes;
        for (int y = 0; y < sizes[p].rows; ++y) {
            for (int x = 0; x < samples; ++x) {
                uint8_t *sample = &frame.planes[p][size_t(y) * size_t(sizes[p].rowBytes) +
                                                   size_t(x) * size_t(layout.bytes)];
                if (IsAlpha(frame.format, p, size_t(x))) {
                    continue;
                }
                const int frameRow = HalfHeightPlane(frame.format, p) ? 2 * y : y;
                if (layout.bytes == 1) {
                    *sample = uint8_t(std::clamp(visit(*sample, x, frameRow, samples), 0, 255));
                    continue;
                }
                uint16_t value;
                std::memcpy(&value, sample, 2);
                const int level = visit(LevelOf(frame.format, value), x, frameRow, samples);
                value = ValueOf(frame.format, std::clamp(level, 0, 255));
                std::memcpy(sample, &value, 2);
            }
        }
    }
}

} // namespace

TestFrame StillFrame(video_format format, int width, int height) {
    TestFrame frame{format, width, height, {}};
    for (const PlaneSize &size : PlaneSizes(format, width, height)) {
        frame.planes.emplace_back(size_t(size.rowBytes) * size_t(size.rows), uint8_t(0));
    }
    EachSample(frame, [](int, int x, int y, int) { return 50 + (x * 7) % 100 + y / 2; });
    return frame;
}

void AddBand(TestFrame &frame, int first, int rows, int levels) {
    EachSample(frame, [&](int level, int x, int y, int samples) {
        const bool inside = y >= first && y < first + rows && x >= samples / 8 &&
                            x < samples - samples / 8;
        return inside ? level + levels : level;
    });
}

int LargestDifference(const TestFrame &a, const TestFrame &b) {
    const SampleLayout layout = LayoutOf(a.format);
    int largest = 0;
    for (size_t p = 0; p < a.planes.size(); ++p) {
        const size_t step = size_t(layout.bytes);
        for (size_t i = 0; i + step <= a.planes[p].size(); i += step) {
            int from = a.planes[p][i], to = b.planes[p][i];
            if (layout.bytes == 2) {
                uint16_t va, vb;
                std::memcpy(&va, &a.planes[p][i], 2);
                std::memcpy(&vb, &b.planes[p][i], 2);
                from = LevelOf(a.format, va);
                to = LevelOf(a.format, vb);
            }
            largest = std::max(largest, std::abs(from - to));
        }
    }
    return largest;
}

namespace {

// One plane's rows, whole or as one field of two.
struct Rows {
    const uint8_t *source;
    uint8_t *destination;
    ptrdiff_t stride;
    int rows;
};

std::vector<Rows> Fields(const uint8_t *source, uint8_t *destination, int rowBytes, int rows,
                         bool byField) {
    if (!byField) {
        return {{source, destination, rowBytes, rows}};
    }
    return {{source, destination, 2 * rowBytes, Half(rows)},
            {source + rowBytes, destination + rowBytes, 2 * rowBytes, rows / 2}};
}

void Plane(NativeFilter &library, const uint8_t *in, uint8_t *out, int width, int rowBytes,
           int rows, int depth, int threshold8, bool byField) {
    for (const Rows &f : Fields(in, out, rowBytes, rows, byField)) {
        library.FilterPlane({f.source, f.stride, f.destination, f.stride, width, f.rows, depth},
                            threshold8 << (depth - 8));
    }
}

void Packed(NativeFilter &library, const uint8_t *in, uint8_t *out, int words, int rowBytes,
            int rows, PackedThresholds thresholds, bool byField) {
    for (const Rows &f : Fields(in, out, rowBytes, rows, byField)) {
        library.FilterPacked({f.source, f.stride, f.destination, f.stride, words, f.rows},
                             thresholds);
    }
}

// P010's chroma: the Cb and the Cr samples as planes of their own.
void Pairs16(NativeFilter &library, const std::vector<uint8_t> &in, std::vector<uint8_t> &out,
             int pairs, int rows, int threshold8, bool byField) {
    for (int c = 0; c < 2; ++c) {
        std::vector<uint16_t> component(size_t(pairs) * size_t(rows)), filtered(component.size());
        for (size_t i = 0; i < component.size(); ++i) {
            std::memcpy(&component[i], &in[4 * i + 2 * size_t(c)], 2);
        }
        Plane(library, reinterpret_cast<const uint8_t *>(component.data()),
              reinterpret_cast<uint8_t *>(filtered.data()), pairs, 2 * pairs, rows, 16,
              threshold8, byField);
        for (size_t i = 0; i < filtered.size(); ++i) {
            std::memcpy(&out[4 * i + 2 * size_t(c)], &filtered[i], 2);
        }
    }
}

} // namespace

TestFrame EngineApplied(const TestFrame &frame, const ReferenceSettings &s) {
    TestFrame out = frame;
    FilterOptions options;
    if (!ParseModeName(s.mode, options.mode)) {
        throw std::invalid_argument("unknown mode " + s.mode);
    }
    const video_format f = frame.format;
    const bool rgb = f == VIDEO_FORMAT_BGRA || f == VIDEO_FORMAT_BGRX || f == VIDEO_FORMAT_RGBA;
    options.repair.wholePixels = rgb;
    NativeFilter library(options);
    const std::vector<PlaneSize> sizes = PlaneSizes(f, frame.width, frame.height);
    auto in = [&](int p) { return frame.planes[size_t(p)].data(); };
    auto to = [&](int p) { return out.planes[size_t(p)].data(); };
    const int w = frame.width, h = frame.height;
    if (rgb) {
        PackedThresholds t;
        const bool red0 = f == VIDEO_FORMAT_RGBA;
        t.byByte[0] = red0 ? s.red : s.blue;
        t.byByte[1] = s.green;
        t.byByte[2] = red0 ? s.blue : s.red;
        t.byByte[3] = 0;
        t.untouchedByte = 3;
        Packed(library, in(0), to(0), w, sizes[0].rowBytes, h, t, s.byField);
    } else if (f == VIDEO_FORMAT_YUY2 || f == VIDEO_FORMAT_YVYU || f == VIDEO_FORMAT_UYVY) {
        const bool lumaFirst = f != VIDEO_FORMAT_UYVY;
        const int first = lumaFirst ? s.luma : s.chroma, second = lumaFirst ? s.chroma : s.luma;
        PackedThresholds t;
        t.byByte[0] = t.byByte[2] = first;
        t.byByte[1] = t.byByte[3] = second;
        t.untouchedByte = -1;
        Packed(library, in(0), to(0), Half(w), sizes[0].rowBytes, h, t, s.byField);
    } else if (f == VIDEO_FORMAT_NV12) {
        Plane(library, in(0), to(0), w, w, h, 8, s.luma, s.byField);
        PackedThresholds t;
        t.byByte[0] = t.byByte[1] = t.byByte[2] = t.byByte[3] = s.chroma;
        t.untouchedByte = -1;
        const int pairs = Half(w);
        Packed(library, in(1), to(1), pairs / 2, sizes[1].rowBytes, sizes[1].rows, t, s.byField);
        if (pairs % 2 == 1) { // the last pair: Cb and Cr columns
            for (int b = 0; b < 2; ++b) {
                const int at = 2 * (pairs - 1) + b;
                Plane(library, in(1) + at, to(1) + at, 1, sizes[1].rowBytes, sizes[1].rows, 8,
                      s.chroma, s.byField);
            }
        }
    } else if (f == VIDEO_FORMAT_P010) {
        Plane(library, in(0), to(0), w, 2 * w, h, 16, s.luma, s.byField);
        Pairs16(library, frame.planes[1], out.planes[1], Half(w), sizes[1].rows, s.chroma,
                s.byField);
    } else if (f == VIDEO_FORMAT_Y800 || f == VIDEO_FORMAT_I420 || f == VIDEO_FORMAT_I422 ||
               f == VIDEO_FORMAT_I444 || f == VIDEO_FORMAT_I010) {
        const int depth = f == VIDEO_FORMAT_I010 ? 10 : 8;
        const int bytes = depth > 8 ? 2 : 1;
        for (size_t p = 0; p < sizes.size(); ++p) {
            Plane(library, in(int(p)), to(int(p)), sizes[p].rowBytes / bytes, sizes[p].rowBytes,
                  sizes[p].rows, depth, p == 0 ? s.luma : s.chroma, s.byField);
        }
    }
    // The repair mode keeps chroma where luma has a plane of its own and did not change.
    const bool planarLuma = f == VIDEO_FORMAT_NV12 || f == VIDEO_FORMAT_P010 || f == VIDEO_FORMAT_I420 ||
                            f == VIDEO_FORMAT_I422 || f == VIDEO_FORMAT_I444 || f == VIDEO_FORMAT_I010;
    if (options.mode == Mode::Repair && planarLuma) {
        const int depth = f == VIDEO_FORMAT_I010 ? 10 : f == VIDEO_FORMAT_P010 ? 16 : 8;
        const int bytes = depth > 8 ? 2 : 1;
        LumaChange luma{in(0), sizes[0].rowBytes, to(0), sizes[0].rowBytes, w, h, depth};
        luma.fieldRows = s.byField ? 2 : 1;
        luma.minHeight = RepairSettings().minHeight << (depth - 8);
        const bool interleaved = f == VIDEO_FORMAT_NV12 || f == VIDEO_FORMAT_P010;
        for (size_t p = 1; p < sizes.size(); ++p) {
            ChromaChange chroma{in(int(p)), sizes[p].rowBytes, to(int(p)), sizes[p].rowBytes,
                                sizes[p].rowBytes / bytes, sizes[p].rows, depth};
            chroma.shiftX = f == VIDEO_FORMAT_I444 ? 0 : 1;
            chroma.shiftY = f == VIDEO_FORMAT_I420 || f == VIDEO_FORMAT_I010 || interleaved ? 1 : 0;
            chroma.interleave = interleaved ? 2 : 1;
            KeepChromaWithLuma(luma, chroma);
        }
    }
    // Every other format passes as it is.
    return out;
}

} // namespace torvane::obs_filter_test
