#include "our_clip_filters.h"

#include "filter_rule/field_rows.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <vector>

namespace torvane::quality {

namespace {

// Rows 1 to height - 2 take the median of the sample and its two vertical neighbours; the
// first and last rows are copied.
void VerticalMedian(const uint8_t *in, uint8_t *out, int width, int height) {
    std::memcpy(out, in, size_t(width) * size_t(height));
    for (int y = 1; y + 1 < height; ++y) {
        const uint8_t *above = in + size_t(y - 1) * size_t(width);
        const uint8_t *row = above + width;
        const uint8_t *below = row + width;
        uint8_t *target = out + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            const uint8_t lo = std::min(above[x], below[x]);
            const uint8_t hi = std::max(above[x], below[x]);
            target[x] = std::min(hi, std::max(lo, row[x]));
        }
    }
}

// The native library's mode of that name (open for none, which does not run it).
torvane::Mode ModeOf(const std::string &name) {
    torvane::Mode mode = torvane::Mode::Open;
    torvane::ParseModeName(name, mode);
    return mode;
}

// Frame f of the clip as packed BGRA pixels, alpha 255.
std::vector<uint8_t> PackedFrameOf(const PlanarClip &clip, int f) {
    std::vector<uint8_t> pixels(clip.PlaneSamples() * 4);
    const uint8_t *green = clip.Plane(f, kGreenPlane), *blue = clip.Plane(f, kBluePlane),
                  *red = clip.Plane(f, kRedPlane);
    for (size_t i = 0; i < clip.PlaneSamples(); ++i) {
        pixels[4 * i] = blue[i];
        pixels[4 * i + 1] = green[i];
        pixels[4 * i + 2] = red[i];
        pixels[4 * i + 3] = 255;
    }
    return pixels;
}

void UnpackFrame(const std::vector<uint8_t> &pixels, PlanarClip &clip, int f) {
    uint8_t *green = clip.Plane(f, kGreenPlane), *blue = clip.Plane(f, kBluePlane),
            *red = clip.Plane(f, kRedPlane);
    for (size_t i = 0; i < clip.PlaneSamples(); ++i) {
        blue[i] = pixels[4 * i];
        green[i] = pixels[4 * i + 1];
        red[i] = pixels[4 * i + 2];
    }
}

// The repair mode over the clip as packed pixels; the packing is outside the timed calls.
double RunPackedRepair(const OurFilterChoice &choice, torvane::NativeFilter &library,
                       const PlanarClip &input, PlanarClip &output) {
    std::vector<std::vector<uint8_t>> packed;
    for (int f = 0; f < input.frames; ++f) {
        packed.push_back(PackedFrameOf(input, f));
    }
    std::vector<uint8_t> filtered(packed[0].size());
    const ptrdiff_t stride = ptrdiff_t(input.width) * 4;
    const int fields = choice.byField ? 2 : 1;
    std::chrono::duration<double, std::milli> spent{0};
    for (int f = 0; f < input.frames; ++f) {
        for (int field = 0; field < fields; ++field) {
            const FieldRows rows = RowsOfField(stride, input.height, field, fields);
            // Frame g's rows of this field, or null where the clip has no frame g.
            const auto rowsOf = [&](int g) -> const uint8_t * {
                return g >= 0 && g < input.frames ? packed[size_t(g)].data() + rows.offset
                                                  : nullptr;
            };
            torvane::NeighbourFrames neighbours;
            if (choice.temporal && f > 0 && f + 1 < input.frames) {
                neighbours = {rowsOf(f - 1), rows.stride, rowsOf(f + 1), rows.stride};
                if (f > 1) {
                    neighbours.twoBefore = rowsOf(f - 2);
                    neighbours.twoBeforeStride = rows.stride;
                }
                if (f + 2 < input.frames) {
                    neighbours.twoAfter = rowsOf(f + 2);
                    neighbours.twoAfterStride = rows.stride;
                }
            }
            const torvane::PackedFrame frame{packed[size_t(f)].data() + rows.offset, rows.stride,
                                             filtered.data() + rows.offset,         rows.stride,
                                             input.width,                           rows.height};
            const auto start = std::chrono::steady_clock::now();
            library.FilterPacked(frame, torvane::PackedThresholds(), neighbours);
            spent += std::chrono::steady_clock::now() - start;
        }
        UnpackFrame(filtered, output, f);
    }
    return spent.count() / input.frames;
}

} // namespace

bool ParseOurFilterName(const std::string &text, std::string &name) {
    if (text != "none" && text != "open" && text != "closed" && text != "repair" &&
        text != "vmedian") {
        return false;
    }
    name = text;
    return true;
}

double RunOurFilter(const OurFilterChoice &choice, const PlanarClip &input, PlanarClip &output) {
    output = input;
    if (choice.name == "none" || input.frames == 0) {
        return 0.0;
    }
    // The native library for its modes; the vertical median is ours alone.
    std::optional<torvane::NativeFilter> library;
    if (choice.name != "vmedian") {
        torvane::FilterOptions options;
        options.mode = ModeOf(choice.name);
        options.repair = choice.repair;
        options.threads = choice.threads;
        library.emplace(options);
    }
    if (library && choice.name == "repair") {
        return RunPackedRepair(choice, *library, input, output);
    }
    int thresholds[kPlanesPerFrame];
    thresholds[kGreenPlane] = choice.green;
    thresholds[kBluePlane] = choice.blue;
    thresholds[kRedPlane] = choice.red;
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < input.frames; ++f) {
        for (int p = 0; p < kPlanesPerFrame; ++p) {
            if (!library) {
                VerticalMedian(input.Plane(f, p), output.Plane(f, p), input.width, input.height);
                continue;
            }
            const torvane::PlaneFrame frame{input.Plane(f, p),
                                            input.width,
                                            output.Plane(f, p),
                                            input.width,
                                            input.width,
                                            input.height,
                                            8};
            library->FilterPlane(frame, thresholds[p]);
        }
    }
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start;
    return spent.count() / input.frames;
}

} // namespace torvane::quality
