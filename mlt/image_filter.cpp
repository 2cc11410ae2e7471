#include "image_filter.h"

#include "filter_rule/sample_roles.h"
#include "torvane/chroma_with_luma.h"


#include <algorithm>
#include <cstring>

namespace torvane::mlt_module {

namespace {

ptrdiff_t AlignedStride(size_t rowBytes) {
    return ptrdiff_t((rowBytes + 7) & ~size_t(7));
}

// Rows `field`, `field + fields`, ... of a plane, as a frame of their own.
const uint8_t *FieldOf(const uint8_t *data, ptrdiff_t stride, int rows, int field, int fields,
                       FieldRows *out) {
    *out = RowsOfField(stride, rows, field, fields);
    return data + out->offset;
}

} // namespace

bool Filters(mlt_image_format format) {
    return format == mlt_image_rgb || format == mlt_image_rgba || format == mlt_image_yuv422 ||
           format == mlt_image_yuv420p || format == mlt_image_yuv422p16;
}

NativeFilter &ImageFilter::Library(Mode mode, bool wholePixels, bool interlacedRepair) {
    if (!library_ || options_.mode != mode || options_.repair.wholePixels != wholePixels ||
        options_.repair.interlaced != interlacedRepair) {
        library_.reset();
        options_ = FilterOptions();
        options_.mode = mode;
        options_.repair.wholePixels = wholePixels;
        options_.repair.interlaced = interlacedRepair;
        library_ = std::make_unique<NativeFilter>(options_);
    }
    return *library_;
}

uint8_t *ImageFilter::Scratch(size_t bytes) {
    const size_t elements = (bytes + 7) / 8;
    if (scratch_.size() < elements) {
        scratch_.resize(elements);
    }
    return reinterpret_cast<uint8_t *>(scratch_.data());
}

bool ImageFilter::Filter(uint8_t *image, mlt_image_format format, int width, int height,
                         const ImageSettings &settings, bool interlaced) {
    if (image == nullptr || !Filters(format) || width < 1 || height < 1) {
        return false;
    }
    // As torvane's --fields: on an interlaced image the repair mode decides from both fields
    // and the whole frame, the band modes filter each field alone.
    const bool repair = settings.mode == Mode::Repair;
    const bool byField = settings.fields == FieldChoice::On ||
                         (settings.fields == FieldChoice::Auto && interlaced && !repair);
    const bool interlacedRepair = settings.fields == FieldChoice::Auto && interlaced && repair;
    const int fields = byField ? 2 : 1;
    const bool rgb = format == mlt_image_rgb || format == mlt_image_rgba;
    Library(settings.mode, rgb, interlacedRepair);
    if (rgb) {
        return FilterPacked(image, format, width, height, settings, fields);
    }
    if (format == mlt_image_yuv422) {
        return FilterYuyv(image, width, height, settings, fields);
    }
    // Planar: the image as it came is the library's source, the image itself its destination.
    const int bytes = mlt_image_format_size(format, width, height, nullptr);
    uint8_t *const before = Scratch(size_t(bytes));
    std::memcpy(before, image, size_t(bytes));
    uint8_t *fromPlanes[4];
    uint8_t *toPlanes[4];
    int fromStrides[4];
    int toStrides[4];
    mlt_image_format_planes(format, width, height, before, fromPlanes, fromStrides);
    mlt_image_format_planes(format, width, height, image, toPlanes, toStrides);
    PlaneSet from{}, to{};
    for (int p = 0; p < 3; ++p) {
        from.data[p] = fromPlanes[p];
        from.stride[p] = fromStrides[p];
        to.data[p] = toPlanes[p];
        to.stride[p] = toStrides[p];
    }
    const bool deep = format == mlt_image_yuv422p16;
    return FilterPlanes(from, to, width, height, deep ? 16 : 8, deep ? 0 : 1, settings, fields);
}

bool ImageFilter::FilterPacked(uint8_t *image, mlt_image_format format, int width, int height,
                               const ImageSettings &settings, int fields) {
    PackedThresholds thresholds;
    thresholds.byByte[0] = settings.red;
    thresholds.byByte[1] = settings.green;
    thresholds.byByte[2] = settings.blue;
    thresholds.byByte[3] = 0;
    thresholds.untouchedByte = 3;
    const size_t words = size_t(width) * size_t(height) * 4;
    uint8_t *const scratch = Scratch(format == mlt_image_rgb ? 2 * words : words);
    const ptrdiff_t wordStride = ptrdiff_t(width) * 4;
    uint8_t *source = scratch;
    uint8_t *destination = image;
    ptrdiff_t destinationStride = wordStride;
    if (format == mlt_image_rgb) {
        // Three bytes a pixel: widened to words with a fourth byte that is never read.
        for (size_t pixel = 0; pixel < size_t(width) * size_t(height); ++pixel) {
            std::memcpy(scratch + 4 * pixel, image + 3 * pixel, 3);
            scratch[4 * pixel + 3] = 0;
        }
        destination = scratch + words;
    } else {
        std::memcpy(scratch, image, words);
    }
    for (int field = 0; field < fields; ++field) {
        FieldRows in, out;
        const uint8_t *fieldSource = FieldOf(source, wordStride, height, field, fields, &in);
        uint8_t *fieldDestination = const_cast<uint8_t *>(
            FieldOf(destination, destinationStride, height, field, fields, &out));
        const PackedFrame frame{fieldSource, in.stride, fieldDestination, out.stride, width,
                                in.height};
        if (!library_->FilterPacked(frame, thresholds)) {
            return false;
        }
    }
    if (format == mlt_image_rgb) {
        for (size_t pixel = 0; pixel < size_t(width) * size_t(height); ++pixel) {
            std::memcpy(image + 3 * pixel, destination + 4 * pixel, 3);
        }
    }
    return true;
}

bool ImageFilter::FilterYuyv(uint8_t *image, int width, int height,
                             const ImageSettings &settings, int fields) {
    if (width % 2 != 0) {
        return false; // two pixels in every word
    }
    const int pairs = width / 2;
    const ptrdiff_t lumaStride = AlignedStride(size_t(width));
    const ptrdiff_t chromaStride = AlignedStride(size_t(pairs));
    const size_t lumaBytes = size_t(lumaStride) * size_t(height);
    const size_t chromaBytes = size_t(chromaStride) * size_t(height);
    const size_t setBytes = lumaBytes + 2 * chromaBytes;
    uint8_t *const scratch = Scratch(2 * setBytes);
    PlaneSet sets[2];
    for (int s = 0; s < 2; ++s) {
        uint8_t *const base = scratch + size_t(s) * setBytes;
        sets[s] = {{base, base + lumaBytes, base + lumaBytes + chromaBytes},
                   {lumaStride, chromaStride, chromaStride}};
    }
    const PlaneSet &from = sets[0];
    for (int y = 0; y < height; ++y) {
        const uint8_t *row = image + ptrdiff_t(y) * 2 * width;
        uint8_t *luma = from.data[0] + y * lumaStride;
        uint8_t *cb = from.data[1] + y * chromaStride;
        uint8_t *cr = from.data[2] + y * chromaStride;
        for (int x = 0; x < pairs; ++x) {
            luma[2 * x] = row[4 * x];
            cb[x] = row[4 * x + 1];
            luma[2 * x + 1] = row[4 * x + 2];
            cr[x] = row[4 * x + 3];
        }
    }
    if (!FilterPlanes(from, sets[1], width, height, 8, 0, settings, fields)) {
        return false;
    }
    const PlaneSet &to = sets[1];
    for (int y = 0; y < height; ++y) {
        uint8_t *row = image + ptrdiff_t(y) * 2 * width;
        const uint8_t *luma = to.data[0] + y * lumaStride;
        const uint8_t *cb = to.data[1] + y * chromaStride;
        const uint8_t *cr = to.data[2] + y * chromaStride;
        for (int x = 0; x < pairs; ++x) {
            row[4 * x] = luma[2 * x];
            row[4 * x + 1] = cb[x];
            row[4 * x + 2] = luma[2 * x + 1];
            row[4 * x + 3] = cr[x];
        }
    }
    return true;
}

bool ImageFilter::FilterPlanes(const PlaneSet &from, const PlaneSet &to, int width, int height,
                               int bitDepth, int shiftY, const ImageSettings &settings,
                               int fields) {
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + shiftY) >> shiftY;
    const int widths[3] = {width, chromaWidth, chromaWidth};
    const int heights[3] = {height, chromaHeight, chromaHeight};
    const int thresholds[3] = {ScaledThreshold(settings.luma, bitDepth),
                               ScaledThreshold(settings.chroma, bitDepth),
                               ScaledThreshold(settings.chroma, bitDepth)};
    for (int p = 0; p < 3; ++p) {
        for (int field = 0; field < fields; ++field) {
            FieldRows in, out;
            const uint8_t *source = FieldOf(from.data[p], from.stride[p], heights[p], field,
                                            fields, &in);
            uint8_t *destination = const_cast<uint8_t *>(
                FieldOf(to.data[p], to.stride[p], heights[p], field, fields, &out));
            const PlaneFrame plane{source,    in.stride, destination, out.stride,
                                   widths[p], in.height, bitDepth};
            if (!library_->FilterPlane(plane, thresholds[p])) {
                return false;
            }
        }
    }
    if (settings.mode != Mode::Repair) {
        return true;
    }
    LumaChange luma{from.data[0], from.stride[0], to.data[0], to.stride[0],
                    width,        height,         bitDepth};
    luma.fieldRows = fields;
    luma.minHeight = ScaledThreshold(std::clamp(RepairSettings().minHeight, 1, 255), bitDepth);
    for (int p = 1; p < 3; ++p) {
        ChromaChange chroma{from.data[p], from.stride[p], to.data[p], to.stride[p],
                            widths[p],    heights[p],     bitDepth};
        chroma.shiftX = 1;
        chroma.shiftY = shiftY;
        if (!KeepChromaWithLuma(luma, chroma)) {
            return false;
        }
    }
    return true;
}

} // namespace torvane::mlt_module
