#include "replaced_samples.h"

namespace torvane::video_tool {

namespace {

template <typename Sample>
int64_t CompareRows(const uint8_t *source, ptrdiff_t sourceStride, const uint8_t *filtered,
                    ptrdiff_t filteredStride, uint8_t *mask, ptrdiff_t maskStride, int width,
                    int height, Sample marked, Sample unmarked) {
    int64_t replaced = 0;
    for (int y = 0; y < height; ++y) {
        const Sample *a = reinterpret_cast<const Sample *>(source + y * sourceStride);
        const Sample *b = reinterpret_cast<const Sample *>(filtered + y * filteredStride);
        Sample *m = mask != nullptr ? reinterpret_cast<Sample *>(mask + y * maskStride) : nullptr;
        for (int x = 0; x < width; ++x) {
            const bool changed = a[x] != b[x];
            replaced += changed ? 1 : 0;
            if (m != nullptr) {
                m[x] = changed ? marked : unmarked;
            }
        }
    }
    return replaced;
}

void CountPacked(const FrameLayout &layout, const AVFrame &source, const AVFrame &filtered,
                 AVFrame *mask, std::vector<PlaneCount> *counts) {
    const struct {
        SampleRole role;
        int byte;
    } colours[] = {{SampleRole::Red, layout.redByte},
                   {SampleRole::Green, layout.greenByte},
                   {SampleRole::Blue, layout.blueByte}};
    for (const auto &colour : colours) {
        PlaneCount count{colour.role, 0, int64_t(source.width) * source.height};
        for (int y = 0; y < source.height; ++y) {
            const uint8_t *a = source.data[0] + y * source.linesize[0];
            const uint8_t *b = filtered.data[0] + y * filtered.linesize[0];
            uint8_t *m = mask != nullptr ? mask->data[0] + y * mask->linesize[0] : nullptr;
            for (int x = 0; x < source.width; ++x) {
                const int i = 4 * x + colour.byte;
                const bool changed = a[i] != b[i];
                count.replaced += changed ? 1 : 0;
                if (m != nullptr) {
                    m[i] = changed ? 255 : 0;
                    m[4 * x + layout.untouchedByte] = 255;
                }
            }
        }
        counts->push_back(count);
    }
}

} // namespace

std::vector<PlaneCount> CountReplaced(const FrameLayout &layout, const AVFrame &source,
                                      const AVFrame &filtered, AVFrame *mask) {
    std::vector<PlaneCount> counts;
    if (layout.packed) {
        CountPacked(layout, source, filtered, mask, &counts);
        return counts;
    }
    for (const PlaneLayout &plane : layout.planes) {
        const int p = plane.plane;
        const int brightest = (1 << plane.bitDepth) - 1;
        const bool chroma = plane.role == SampleRole::Cb || plane.role == SampleRole::Cr;
        const bool alpha = plane.role == SampleRole::Untouched;
        const int unmarked = alpha ? brightest : (chroma ? 1 << (plane.bitDepth - 1) : 0);
        uint8_t *maskRows = mask != nullptr ? mask->data[p] : nullptr;
        const ptrdiff_t maskStride = mask != nullptr ? mask->linesize[p] : 0;
        int64_t replaced = 0;
        if (plane.bitDepth > 8) {
            replaced = CompareRows<uint16_t>(
                source.data[p], source.linesize[p], filtered.data[p], filtered.linesize[p],
                maskRows, maskStride, plane.width, plane.height,
                uint16_t(alpha ? unmarked : brightest), uint16_t(unmarked));
        } else {
            replaced = CompareRows<uint8_t>(source.data[p], source.linesize[p], filtered.data[p],
                                            filtered.linesize[p], maskRows, maskStride, plane.width,
                                            plane.height, uint8_t(alpha ? unmarked : brightest),
                                            uint8_t(unmarked));
        }
        if (!alpha) {
            counts.push_back({plane.role, replaced, int64_t(plane.width) * plane.height});
        }
    }
    return counts;
}

} // namespace torvane::video_tool
