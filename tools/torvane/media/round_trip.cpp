#include "round_trip.h"

#include "base/exit_status.h"
#include "base/tool_error.h"

#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace torvane::video_tool {

namespace {

// A component's size in samples: chroma (components 1 and 2) may be subsampled.
void ComponentSize(const AVPixFmtDescriptor &d, int component, int width, int height, int *w,
                   int *h) {
    const bool chroma = component == 1 || component == 2;
    *w = chroma ? AV_CEIL_RSHIFT(width, d.log2_chroma_w) : width;
    *h = chroma ? AV_CEIL_RSHIFT(height, d.log2_chroma_h) : height;
}

// Whether row y of component c holds the same bytes in both frames: then the same samples.
// Only for a planar format, whose plane c holds component c alone; padding bits may differ
// where the samples do not, so unequal bytes prove nothing.
bool SameRowBytes(const AVPixFmtDescriptor &d, const AVFrame &a, const AVFrame &b, int c, int y,
                  int w) {
    if (!(d.flags & AV_PIX_FMT_FLAG_PLANAR) || (d.flags & AV_PIX_FMT_FLAG_BITSTREAM) ||
        d.comp[c].plane != c || d.comp[c].offset != 0) {
        return false;
    }
    const size_t bytes = size_t(w) * size_t(d.comp[c].step);
    return std::memcmp(a.data[c] + ptrdiff_t(y) * a.linesize[c],
                       b.data[c] + ptrdiff_t(y) * b.linesize[c], bytes) == 0;
}

bool SameSamples(const AVFrame &a, const AVFrame &b) {
    if (a.format != b.format || a.width != b.width || a.height != b.height) {
        return false;
    }
    const AVPixFmtDescriptor *d = av_pix_fmt_desc_get(AVPixelFormat(a.format));
    if (d == nullptr) {
        return false;
    }
    std::vector<uint32_t> lineA(static_cast<size_t>(a.width)), lineB(lineA.size());
    const uint8_t *planesA[4] = {a.data[0], a.data[1], a.data[2], a.data[3]};
    const uint8_t *planesB[4] = {b.data[0], b.data[1], b.data[2], b.data[3]};
    for (int c = 0; c < d->nb_components; ++c) {
        int w = 0, h = 0;
        ComponentSize(*d, c, a.width, a.height, &w, &h);
        for (int y = 0; y < h; ++y) {
            if (SameRowBytes(*d, a, b, c, y, w)) {
                continue;
            }
            av_read_image_line2(lineA.data(), planesA, a.linesize, d, 0, y, c, w, 0, 4);
            av_read_image_line2(lineB.data(), planesB, b.linesize, d, 0, y, c, w, 0, 4);
            if (std::memcmp(lineA.data(), lineB.data(), size_t(w) * sizeof(uint32_t)) != 0) {
                return false;
            }
        }
    }
    return true;
}

Frame BlankPicture(AVPixelFormat format, int width, int height) {
    Frame frame = NewFrame();
    frame->format = format;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        throw ToolError(kExitFailed, "out of memory");
    }
    for (AVBufferRef *buffer : frame->buf) {
        if (buffer != nullptr) {
            std::memset(buffer->data, 0, buffer->size);
        }
    }
    return frame;
}

} // namespace

bool PromisesEverySample(const AVCodecContext &encoder) {
    const AVCodecDescriptor *d = avcodec_descriptor_get(encoder.codec_id);
    return d != nullptr && (d->props & AV_CODEC_PROP_LOSSLESS) && !(d->props & AV_CODEC_PROP_LOSSY);
}

Frame TestPicture(AVPixelFormat format, int width, int height) {
    Frame frame = BlankPicture(format, width, height);
    const AVPixFmtDescriptor *d = av_pix_fmt_desc_get(format);
    std::vector<uint32_t> line(static_cast<size_t>(width));
    for (int c = 0; c < d->nb_components; ++c) {
        const uint32_t mask = d->comp[c].depth >= 32 ? ~0u : (1u << d->comp[c].depth) - 1;
        int w = 0, h = 0;
        ComponentSize(*d, c, width, height, &w, &h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                line[size_t(x)] = uint32_t(x * 7 + y * 13 + c * 29 + (x * y) % 11) & mask;
            }
            av_write_image_line2(line.data(), frame->data, frame->linesize, d, 0, y, c, w, 4);
        }
    }
    return frame;
}

Frame CopyPicture(const AVFrame &frame) {
    Frame copy = BlankPicture(AVPixelFormat(frame.format), frame.width, frame.height);
    if (av_frame_copy(copy.get(), &frame) < 0 || av_frame_copy_props(copy.get(), &frame) < 0) {
        throw ToolError(kExitFailed, "out of memory");
    }
    return copy;
}

bool DecodesBack(const AVCodecContext &encoder, const AVPacket &packet, const AVFrame &picture) {
    const AVCodec *codec = avcodec_find_decoder(encoder.codec_id);
    CodecContext decoder(codec != nullptr ? avcodec_alloc_context3(codec) : nullptr);
    AVCodecParameters *parameters = avcodec_parameters_alloc();
    const bool ready = decoder && parameters != nullptr &&
                       avcodec_parameters_from_context(parameters, &encoder) >= 0 &&
                       avcodec_parameters_to_context(decoder.get(), parameters) >= 0;
    avcodec_parameters_free(&parameters);
    if (!ready) {
        return false;
    }
    // Slice threads give the frame out as soon as its packet is in, and decode a frame of
    // many slices on every core.
    decoder->thread_type = FF_THREAD_SLICE;
    decoder->thread_count = 0;
    Frame decoded = NewFrame();
    return avcodec_open2(decoder.get(), codec, nullptr) >= 0 &&
           avcodec_send_packet(decoder.get(), &packet) >= 0 &&
           avcodec_send_packet(decoder.get(), nullptr) >= 0 &&
           avcodec_receive_frame(decoder.get(), decoded.get()) >= 0 &&
           SameSamples(*decoded, picture);
}

} // namespace torvane::video_tool
