/*
 * Composes one RGB picture from two packed frames of equal size. ComposeBeforeAfter works out the
 * panel positions, fills the picture with grey, draws the whole frames as the top row and, if a
 * detail region is set, outlines it there and draws it enlarged underneath. Pixels are stored
 * through Put, which does no bounds check, so the layout sums and the clipping in OutlineRegion
 * are what keep writes inside the buffer. The region must already lie inside the frame; RegionFits
 * lets callers test that.
 */
#include "before_after_image.h"

#include "pixel_layout.h"

#include <algorithm>
#include <cstdlib>

namespace {

struct Rgb {
    uint8_t r, g, b;
};

constexpr Rgb kOutlineInner{255, 255, 255}, kOutlineOuter{0, 0, 0};

Rgb ColourOf(const uint32_t *pixel) {
    return {ChannelSample<kRedByte>(pixel), ChannelSample<kGreenByte>(pixel),
            ChannelSample<kBlueByte>(pixel)};
}

uint8_t Amplified(uint8_t a, uint8_t b, int32_t gain) {
    // A gain of 8 turns a difference of 3 into 24, and 32 into 256, which is clipped to 255 before
    // the narrowing cast could wrap it to 0.
    return uint8_t(std::min(255, std::abs(int32_t(a) - int32_t(b)) * gain));
}

Rgb DifferenceOf(const uint32_t *noisy, const uint32_t *filtered, int32_t gain) {
    const Rgb n = ColourOf(noisy), f = ColourOf(filtered);
    return {Amplified(n.r, f.r, gain), Amplified(n.g, f.g, gain), Amplified(n.b, f.b, gain)};
}

void Put(RgbImage &image, int32_t x, int32_t y, Rgb colour) {
    uint8_t *p = image.bytes.data() + (size_t(y) * size_t(image.width) + size_t(x)) * 3;
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
}

struct Panels {
    int32_t count, width, separator; // panels of one row, each `width` wide
    // With 640-pixel panels and a separator of 4, panels start at 0, 644 and 1288.
    int32_t Left(int32_t panel) const { return panel * (width + separator); }
};

// One row of panels showing `region` of the frames, each pixel as zoom x zoom.
void DrawPanelRow(RgbImage &image, int32_t top, const Panels &panels, const uint32_t *noisy,
                  const uint32_t *filtered, FrameSize size, const FrameRegion &region, int32_t zoom,
                  const BeforeAfterLayout &layout) {
    for (int32_t y = 0; y < region.height * zoom; ++y) {
        for (int32_t x = 0; x < region.width * zoom; ++x) {
            // Integer division repeats source pixels: at zoom 4, x 0 to 3 read the region's column
            // 0 and x 4 to 7 its column 1.
            const size_t at =
                size_t(region.y + y / zoom) * size_t(size.width) + size_t(region.x + x / zoom);
            Put(image, panels.Left(0) + x, top + y, ColourOf(noisy + at));
            Put(image, panels.Left(1) + x, top + y, ColourOf(filtered + at));
            if (panels.count == 3) {
                Put(image, panels.Left(2) + x, top + y,
                    DifferenceOf(noisy + at, filtered + at, layout.differenceGain));
            }
        }
    }
}

// A frame `ring` pixels outside the region, clipped to a panel of the top row.
void OutlineRegion(RgbImage &image, const Panels &panels, FrameSize size,
                   const FrameRegion &region) {
    for (int32_t ring = 1; ring <= 2; ++ring) {
        const Rgb colour = ring == 1 ? kOutlineInner : kOutlineOuter;
        const int32_t x0 = region.x - ring, x1 = region.x + region.width - 1 + ring;
        const int32_t y0 = region.y - ring, y1 = region.y + region.height - 1 + ring;
        for (int32_t panel = 0; panel < panels.count; ++panel) {
            for (int32_t y = std::max(0, y0); y <= std::min(size.height - 1, y1); ++y) {
                for (int32_t x = std::max(0, x0); x <= std::min(size.width - 1, x1); ++x) {
                    // Compares with the unclipped edges, so a side that falls off the frame is
                    // left out, not drawn along the border.
                    if (x == x0 || x == x1 || y == y0 || y == y1) {
                        Put(image, panels.Left(panel) + x, y, colour);
                    }
                }
            }
        }
    }
}

} // namespace

int32_t DetailZoom(FrameSize size, const FrameRegion &detail) {
    // 640 / 100 gives 6; 640 / 40 gives 16 and is cut to 8. The max avoids dividing by zero.
    return std::clamp(size.width / std::max(1, detail.width), int32_t(1), kMaxDetailZoom);
}

bool RegionFits(const FrameRegion &region, FrameSize size) {
    return region.width > 0 && region.height > 0 && region.x >= 0 && region.y >= 0 &&
           region.x + region.width <= size.width && region.y + region.height <= size.height;
}

RgbImage ComposeBeforeAfter(const uint32_t *noisy, const uint32_t *filtered, FrameSize size,
                            const BeforeAfterLayout &layout) {
    const Panels panels{layout.showDifference ? 3 : 2, size.width, layout.separatorWidth};
    const bool withDetail = layout.detail.width > 0;
    const int32_t zoom = withDetail ? DetailZoom(size, layout.detail) : 1;
    const int32_t detailTop = size.height + layout.separatorWidth;

    RgbImage image;
    // Left(count) includes a separator after the last panel, which is taken off: 3 * 644 - 4 =
    // 1928.
    image.width = panels.Left(panels.count) - panels.separator;
    image.height = withDetail ? detailTop + layout.detail.height * zoom : size.height;
    // Whatever no panel covers stays grey: the separators and the space beside detail panels
    // narrower than the frame.
    image.bytes.assign(size_t(image.width) * size_t(image.height) * 3, kSeparatorGrey);

    const FrameRegion whole{0, 0, size.width, size.height};
    DrawPanelRow(image, 0, panels, noisy, filtered, size, whole, 1, layout);
    if (withDetail) {
        OutlineRegion(image, panels, size, layout.detail);
        DrawPanelRow(image, detailTop, panels, noisy, filtered, size, layout.detail, zoom, layout);
    }
    return image;
}
