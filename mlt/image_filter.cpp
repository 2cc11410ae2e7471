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

// The images around as an array: previous, next, two before, two after; none of them
// unless both the image before and the one after are there.
void AroundOf(const ImagesAround &around, const uint8_t *images[4]) {
    const bool both = around.previous != nullptr && around.next != nullptr;
    images[0] = both ? around.previous : nullptr;
    images[1] = both ? around.next : nullptr;
    images[2] = both ? around.twoBefore : nullptr;
    images[3] = both ? around.twoAfter : nullptr;
}

// Rows of one field of the four images around, `offset` bytes into each image.
NeighbourFrames NeighboursOf(const uint8_t *const images[4], ptrdiff_t offset, ptrdiff_t stride,
                             int rows, int field, int fields) {
    NeighbourFrames neighbours;
    const void **data[4] = {&neighbours.previous, &neighbours.next, &neighbours.twoBefore,
                            &neighbours.twoAfter};
    ptrdiff_t *strides[4] = {&neighbours.previousStride, &neighbours.nextStride,
                             &neighbours.twoBeforeStride, &neighbours.twoAfterStride};
    for (int a = 0; a < 4; ++a) {
        if (images[a] != nullptr) {
            FieldRows rowsOfField;
            *data[a] = FieldOf(images[a] + offset, stride, rows, field, fields, &rowsOfField);
            *strides[a] = rowsOfField.stride;
        }
    }
    return neighbours;
}

// Splits a YUYV image into the planes of `to`.
void SplitYuyv(const uint8_t *image, int width, int height, const PlaneSet &to) {
    const int pairs = width / 2;
    for (int y = 0; y < height; ++y) {
        const uint8_t *row = image + ptrdiff_t(y) * 2 * width;
        uint8_t *luma = to.data[0] + y * to.stride[0];
        uint8_t *cb = to.data[1] + y * to.stride[1];
        uint8_t *cr = to.data[2] + y * to.stride[2];
        for (int x = 0; x < pairs; ++x) {
            luma[2 * x] = row[4 * x];
            cb[x] = row[4 * x + 1];
            luma[2 * x + 1] = row[4 * x + 2];
            cr[x] = row[4 * x + 3];
        }
    }
}

// The Y, Cb and Cr planes of a planar image as MLT lays it out: one after the other, each
// row packed. yuv420p's are worked out here, for MLT 7.12's mlt_image_format_planes puts its
// Cr plane 648 bytes after Cb's start on a 720x576 image (inside the Cb plane), and a filter
// that wrote through it overwrote Cb's repair with Cr's pass.
PlaneSet PlanesOf(mlt_image_format format, int width, int height, uint8_t *image) {
    PlaneSet planes{};
    if (format == mlt_image_yuv420p) {
        const ptrdiff_t chromaWidth = (width + 1) / 2;
        const ptrdiff_t chromaHeight = (height + 1) / 2;
        const ptrdiff_t lumaBytes = ptrdiff_t(width) * height;
        planes.data[0] = image;
        planes.data[1] = image + lumaBytes;
        planes.data[2] = image + lumaBytes + chromaWidth * chromaHeight;
        planes.stride[0] = width;
        planes.stride[1] = chromaWidth;
        planes.stride[2] = chromaWidth;
        return planes;
    }
    uint8_t *data[4];
    int strides[4];
    mlt_image_format_planes(format, width, height, image, data, strides);
    for (int p = 0; p < 3; ++p) {
        planes.data[p] = data[p];
        planes.stride[p] = strides[p];
    }
    return planes;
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
                         const ImageSettings &settings, bool interlaced,
                         const ImagesAround &given) {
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
    const ImagesAround around = repair && format != mlt_image_rgb ? given : ImagesAround();
    const bool rgb = format == mlt_image_rgb || format == mlt_image_rgba;
    Library(settings.mode, rgb, interlacedRepair);
    if (rgb) {
        return FilterPacked(image, format, width, height, settings, fields, around);
    }
    if (format == mlt_image_yuv422) {
        return FilterYuyv(image, width, height, settings, fields, around);
    }
    // Planar: the image as it came is the library's source, the image itself its destination.
    const int bytes = mlt_image_format_size(format, width, height, nullptr);
    uint8_t *const before = Scratch(size_t(bytes));
    std::memcpy(before, image, size_t(bytes));
    const PlaneSet from = PlanesOf(format, width, height, before);
    const PlaneSet to = PlanesOf(format, width, height, image);
    const uint8_t *images[4];
    AroundOf(around, images);
    PlaneSet aroundPlanes[4];
    const PlaneSet *aroundSets[4] = {};
    for (int a = 0; a < 4; ++a) {
        if (images[a] != nullptr) {
            aroundPlanes[a] = PlanesOf(format, width, height, const_cast<uint8_t *>(images[a]));
            aroundSets[a] = &aroundPlanes[a];
        }
    }
    const bool deep = format == mlt_image_yuv422p16;
    return FilterPlanes(from, to, width, height, deep ? 16 : 8, deep ? 0 : 1, settings, fields,
                        aroundSets);
}

bool ImageFilter::FilterPacked(uint8_t *image, mlt_image_format format, int width, int height,
                               const ImageSettings &settings, int fields,
                               const ImagesAround &around) {
    const uint8_t *images[4];
    AroundOf(around, images);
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
        const PackedFrame frame{fieldSource, in.stride, fieldDestination,
                                out.stride,  width,     in.height};
        if (!library_->FilterPacked(frame, thresholds,
                                    NeighboursOf(images, 0, wordStride, height, field, fields))) {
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

bool ImageFilter::FilterYuyv(uint8_t *image, int width, int height, const ImageSettings &settings,
                             int fields, const ImagesAround &around) {
    if (width % 2 != 0) {
        return false; // two pixels in every word
    }
    const int pairs = width / 2;
    const ptrdiff_t lumaStride = AlignedStride(size_t(width));
    const ptrdiff_t chromaStride = AlignedStride(size_t(pairs));
    const size_t lumaBytes = size_t(lumaStride) * size_t(height);
    const size_t chromaBytes = size_t(chromaStride) * size_t(height);
    const size_t setBytes = lumaBytes + 2 * chromaBytes;
    // Planes of the image as it came, as filtered, and of the four images around.
    uint8_t *const scratch = Scratch(6 * setBytes);
    PlaneSet sets[6];
    for (int s = 0; s < 6; ++s) {
        uint8_t *const base = scratch + size_t(s) * setBytes;
        sets[s] = {{base, base + lumaBytes, base + lumaBytes + chromaBytes},
                   {lumaStride, chromaStride, chromaStride}};
    }
    SplitYuyv(image, width, height, sets[0]);
    const uint8_t *images[4];
    AroundOf(around, images);
    const PlaneSet *aroundSets[4] = {};
    for (int a = 0; a < 4; ++a) {
        if (images[a] != nullptr) {
            SplitYuyv(images[a], width, height, sets[2 + a]);
            aroundSets[a] = &sets[2 + a];
        }
    }
    if (!FilterPlanes(sets[0], sets[1], width, height, 8, 0, settings, fields, aroundSets)) {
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
                               int bitDepth, int shiftY, const ImageSettings &settings, int fields,
                               const PlaneSet *const around[4]) {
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
            const uint8_t *source =
                FieldOf(from.data[p], from.stride[p], heights[p], field, fields, &in);
            uint8_t *destination = const_cast<uint8_t *>(
                FieldOf(to.data[p], to.stride[p], heights[p], field, fields, &out));
            const PlaneFrame plane{source,    in.stride, destination, out.stride,
                                   widths[p], in.height, bitDepth};
            const uint8_t *images[4] = {};
            ptrdiff_t aroundStride = 0;
            for (int a = 0; a < 4; ++a) {
                if (around[a] != nullptr) {
                    images[a] = around[a]->data[p];
                    aroundStride = around[a]->stride[p];
                }
            }
            if (!library_->FilterPlane(
                    plane, thresholds[p],
                    NeighboursOf(images, 0, aroundStride, heights[p], field, fields))) {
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
