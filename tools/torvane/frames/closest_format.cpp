/*
 * Scores every candidate by what a conversion would lose and by how far its layout is from the
 * source's; the lowest score wins.
 */
#include "closest_format.h"

#include <cstdlib>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace torvane::video_tool {

namespace {

// What is lost counts first, worst first.
int Weigh(int loss) {
    // Each weight exceeds the sum of those after it (64 against 62), so a worse loss is never
    // outweighed by several lesser ones.
    return (loss & FF_LOSS_CHROMA ? 64 : 0) + (loss & FF_LOSS_COLORSPACE ? 32 : 0) +
           (loss & FF_LOSS_ALPHA ? 16 : 0) + (loss & FF_LOSS_DEPTH ? 8 : 0) +
           (loss & FF_LOSS_RESOLUTION ? 4 : 0) + (loss & FF_LOSS_COLORQUANT ? 2 : 0);
}

} // namespace

AVPixelFormat ClosestFormat(const std::vector<AVPixelFormat> &candidates, AVPixelFormat format) {
    const AVPixFmtDescriptor *source = av_pix_fmt_desc_get(format);
    if (source == nullptr) {
        return AV_PIX_FMT_NONE;
    }
    const int alpha = (source->flags & AV_PIX_FMT_FLAG_ALPHA) ? 1 : 0;
    AVPixelFormat best = AV_PIX_FMT_NONE;
    long bestScore = 0;
    for (AVPixelFormat candidate : candidates) {
        const AVPixFmtDescriptor *d = av_pix_fmt_desc_get(candidate);
        if (d == nullptr) {
            continue;
        }
        // For 10-bit 4:2:0, an 8-bit twin loses depth and scores 8 * 10000 + 200 = 80200, a 16-bit
        // one 600 and a 12-bit one 200, so 12 bits win.
        const long score = long(Weigh(av_get_pix_fmt_loss(candidate, format, alpha))) * 10000 +
                           long(std::abs(d->comp[0].depth - source->comp[0].depth)) * 100 +
                           long(std::abs(d->log2_chroma_w - source->log2_chroma_w) +
                                std::abs(d->log2_chroma_h - source->log2_chroma_h)) *
                               10 +
                           long(std::abs(d->nb_components - source->nb_components));
        // Strictly less, so among equal scores the earlier candidate stays.
        if (best == AV_PIX_FMT_NONE || score < bestScore) {
            best = candidate;
            bestScore = score;
        }
    }
    return best;
}

} // namespace torvane::video_tool
