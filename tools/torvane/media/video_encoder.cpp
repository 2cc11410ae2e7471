#include "video_encoder.h"

#include "base/exit_status.h"
#include "base/messages.h"
#include "base/tool_error.h"
#include "encoded_packets.h"
#include "frames/closest_format.h"
#include "output_file.h"
#include "round_trip.h"

#include <cstring>
#include <iterator>
#include <vector>

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace torvane::video_tool {

namespace {

bool Offers(const AVCodec &codec, AVPixelFormat format) {
    if (codec.pix_fmts == nullptr) {
        return true;
    }
    for (const AVPixelFormat *f = codec.pix_fmts; *f != AV_PIX_FMT_NONE; ++f) {
        if (*f == format) {
            return true;
        }
    }
    return false;
}

AVPixelFormat StoredFormat(const AVCodec &codec, AVPixelFormat format) {
    if (Offers(codec, format)) {
        return format;
    }
    std::vector<AVPixelFormat> offered;
    for (const AVPixelFormat *f = codec.pix_fmts; *f != AV_PIX_FMT_NONE; ++f) {
        offered.push_back(*f);
    }
    return ClosestFormat(offered, format);
}

// What the note on a conversion for the encoder adds: a change of matrix, and the alpha lost.
std::string ConversionLosses(const VideoSource &source, AVPixelFormat stored,
                             const ColourTags &tags) {
    const AVPixFmtDescriptor *from = av_pix_fmt_desc_get(source.format);
    const AVPixFmtDescriptor *to = av_pix_fmt_desc_get(stored);
    std::string text;
    if (tags.matrix != source.matrix && tags.matrix != AVCOL_SPC_RGB) {
        text += std::string(" by the ") + av_color_space_name(tags.matrix) + " matrix, " +
                av_color_range_name(tags.range) + " range";
    }
    if ((from->flags & AV_PIX_FMT_FLAG_ALPHA) && !(to->flags & AV_PIX_FMT_FLAG_ALPHA)) {
        text += ", and the alpha is lost";
    }
    return text;
}

// Codecs other than FFV1 want each side a whole number of chroma samples.
void CheckSize(const AVCodec &codec, AVPixelFormat format, int width, int height) {
    if (codec.id == AV_CODEC_ID_FFV1) {
        return;
    }
    const AVPixFmtDescriptor *d = av_pix_fmt_desc_get(format);
    const int across = 1 << d->log2_chroma_w, down = 1 << d->log2_chroma_h;
    if (width % across != 0 || height % down != 0) {
        throw ToolError(kExitUnwritableOutput,
                        std::string(codec.name) + " cannot store " + std::to_string(width) + "x" +
                            std::to_string(height) + " " + FormatName(format) +
                            ": each side must be a multiple of " +
                            std::to_string(across > down ? across : down) +
                            " (a .mkv output keeps any size)");
    }
}

// How FFV1 is set up: its version and, from version 3 on, its slice count (0: the fewest
// the encoder takes for the size).
struct Ffv1Setting {
    int version, slices;
};

// The FFV1 settings tried, best first: version 3 with slices, for slice threads and a CRC
// per slice to find damage later, the most slices first; then the slice count the encoder
// picks for the size; last version 1, which has no slices. Which slice counts version 3
// takes for a size, and which it stores rightly, depends on the size, the chroma
// subsampling and the FFmpeg release (a side of one sample, or odd sides of subsampled
// chroma, fail in this one), so each setting is proven on a test picture of the size.
constexpr Ffv1Setting kFfv1Settings[] = {{3, 24}, {3, 16}, {3, 12}, {3, 9},
                                         {3, 6},  {3, 4},  {3, 0},  {1, 0}};

// FFmpeg's messages silenced while it lives, when asked to.
class QuietLog {
  public:
    explicit QuietLog(bool quiet) : level_(av_log_get_level()) {
        if (quiet) {
            av_log_set_level(AV_LOG_QUIET);
        }
    }
    ~QuietLog() { av_log_set_level(level_); }
    QuietLog(const QuietLog &) = delete;
    QuietLog &operator=(const QuietLog &) = delete;

  private:
    int level_;
};

// What proving an opened encoder on a test picture of its size showed.
struct Proof {
    bool storedRightly = false;
    // Whether the encoder may go on to the file: FFV1 with a key frame a picture carries
    // nothing from one frame to the next, and a packet that came without a flush leaves
    // the encoder open for more. Opening it again costs more than the proof itself at 4K.
    bool encoderFree = false;
};

Proof ProveOnTestPicture(AVCodecContext *encoder) {
    const Frame picture = TestPicture(encoder->pix_fmt, encoder->width, encoder->height);
    picture->pts = 0;
    const Packet packet = NewPacket();
    const QuietLog quiet(true);
    Proof proof;
    if (avcodec_send_frame(encoder, picture.get()) < 0) {
        return proof;
    }
    bool flushed = false;
    if (avcodec_receive_packet(encoder, packet.get()) < 0) {
        flushed = true;
        if (avcodec_send_frame(encoder, nullptr) < 0 ||
            avcodec_receive_packet(encoder, packet.get()) < 0) {
            return proof;
        }
    }
    proof.storedRightly = DecodesBack(*encoder, *packet, *picture);
    proof.encoderFree = !flushed && encoder->codec_id == AV_CODEC_ID_FFV1 && encoder->gop_size == 1;
    return proof;
}

// Sets an option of the encoder's own; one it refuses ends the run.
void SetEncoderOption(AVCodecContext *context, const AVCodec &codec, const char *name,
                      int64_t value) {
    const int result = av_opt_set_int(context->priv_data, name, value, 0);
    if (result < 0) {
        throw ToolError(kExitUnwritableOutput, std::string("cannot set up the ") + codec.name +
                                                   " encoder: its " + name + " refuses " +
                                                   std::to_string(value) + ": " +
                                                   AvErrorText(result));
    }
}

void SetCodecOptions(AVCodecContext *context, const AVCodec &codec, std::optional<int> crf,
                     int defaultCrf, const Ffv1Setting &setting) {
    if (codec.id == AV_CODEC_ID_FFV1) {
        context->level = setting.version;
        context->gop_size = 1;
        if (setting.version >= 3) {
            SetEncoderOption(context, codec, "slicecrc", 1);
            context->slices = setting.slices;
        }
    }
    const bool hasCrf = av_opt_find(context->priv_data, "crf", nullptr, 0, 0) != nullptr;
    if (crf) {
        if (!hasCrf) {
            throw ToolError(kExitBadOptions, std::string("--crf: the ") + codec.name +
                                                 " encoder has no quality scale");
        }
        SetEncoderOption(context, codec, "crf", *crf);
    } else if (hasCrf) {
        SetEncoderOption(context, codec, "crf", defaultCrf);
    }
}

// AVI stores no time stamps: each packet lasts one tick of its stream's time base, which is
// one frame. Other containers take the input's own time base, so every time stays as it was.
AVRational EncoderTimeBase(const VideoSource &source, const AVOutputFormat &container) {
    if (std::strcmp(container.name, "avi") == 0 && source.frameRate.num > 0 &&
        source.frameRate.den > 0) {
        return av_inv_q(source.frameRate);
    }
    return source.timeBase;
}

} // namespace

AVPixelFormat EncoderStoredFormat(const std::string &encoderName, AVPixelFormat format) {
    const AVCodec *codec = avcodec_find_encoder_by_name(encoderName.c_str());
    return codec == nullptr ? AV_PIX_FMT_NONE : StoredFormat(*codec, format);
}

VideoSource DescribeVideoSource(const AVStream &stream, const AVCodecContext &decoder,
                                AVPixelFormat format) {
    const AVCodecParameters &p = *stream.codecpar;
    VideoSource s;
    s.width = decoder.width;
    s.height = decoder.height;
    s.format = format;
    s.timeBase = stream.time_base;
    s.frameRate = stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
    s.sampleAspect = stream.sample_aspect_ratio.num > 0 ? stream.sample_aspect_ratio
                                                        : decoder.sample_aspect_ratio;
    s.range = p.color_range;
    s.matrix = p.color_space;
    s.primaries = p.color_primaries;
    s.transfer = p.color_trc;
    s.chromaLocation = p.chroma_location;
    s.fieldOrder = p.field_order;
    return s;
}

VideoEncoder::VideoEncoder(const std::string &encoderName, std::optional<int> crf, int defaultCrf,
                           const VideoSource &source, const AVOutputFormat &container)
    : source_(source), packet_(NewPacket()) {
    const AVCodec *codec = avcodec_find_encoder_by_name(encoderName.c_str());
    if (codec == nullptr || codec->type != AVMEDIA_TYPE_VIDEO) {
        throw ToolError(kExitUnwritableOutput, "no video encoder named " + encoderName);
    }
    const AVPixelFormat stored = StoredFormat(*codec, source.format);
    if (stored == AV_PIX_FMT_NONE) {
        throw ToolError(kExitUnwritableOutput, std::string(codec->name) + " cannot store " +
                                                   FormatName(source.format) + " video");
    }
    CheckSize(*codec, stored, source.width, source.height);
    if (stored != source.format) {
        converter_.emplace(source.width, source.height, source.format, stored, source.matrix,
                           source.range);
        Note(std::string(codec->name) + " cannot store " + FormatName(source.format) +
             ": writing " + FormatName(stored) +
             ConversionLosses(source, stored, converter_->tags()));
    }
    const ColourTags tags =
        converter_ ? converter_->tags() : ColourTags{source.matrix, source.range};

    const std::vector<Ffv1Setting> settings =
        codec->id == AV_CODEC_ID_FFV1
            ? std::vector<Ffv1Setting>(std::begin(kFfv1Settings), std::end(kFfv1Settings))
            : std::vector<Ffv1Setting>{{0, 0}};
    const auto open = [&](const Ffv1Setting &setting) {
        context_.reset(avcodec_alloc_context3(codec));
        if (!context_) {
            throw ToolError(kExitFailed, "out of memory");
        }
        AVCodecContext *c = context_.get();
        c->width = source.width;
        c->height = source.height;
        c->pix_fmt = stored;
        c->time_base = EncoderTimeBase(source, container);
        c->framerate = source.frameRate;
        c->sample_aspect_ratio = source.sampleAspect;
        c->color_range = tags.range;
        c->colorspace = tags.matrix;
        c->color_primaries = source.primaries;
        c->color_trc = source.transfer;
        c->chroma_sample_location = source.chromaLocation;
        c->field_order = source.fieldOrder;
        c->thread_count = 0; // one per core
        if (container.flags & AVFMT_GLOBALHEADER) {
            c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        SetCodecOptions(c, *codec, crf, defaultCrf, setting);
        return avcodec_open2(c, codec, nullptr);
    };
    int result = 0;
    bool storedRightly = false;
    for (size_t i = 0; i < settings.size() && !storedRightly; ++i) {
        // A setting the encoder refuses, or stores wrongly, is no failure while another may do.
        const QuietLog quiet(i + 1 < settings.size());
        result = open(settings[i]);
        if (result >= 0 && PromisesEverySample(*context_)) {
            const Proof proof = ProveOnTestPicture(context_.get());
            // An encoder the proof used up is opened again for the file.
            storedRightly = proof.storedRightly &&
                            (proof.encoderFree || (result = open(settings[i])) >= 0);
        } else {
            storedRightly = result >= 0;
        }
    }
    if (result >= 0 && !storedRightly) {
        throw ToolError(kExitStoredWrongly,
                        std::string("the ") + codec->name + " encoder stores a " +
                            std::to_string(source.width) + "x" + std::to_string(source.height) +
                            " " + FormatName(stored) + " picture wrongly in every setting tried");
    }
    if (result < 0) {
        throw ToolError(kExitUnwritableOutput,
                        std::string("cannot open the ") + codec->name +
                            " encoder for this video: " + AvErrorText(result));
    }
    AVCodecContext *c = context_.get();
    AVCodecParameters *parameters = avcodec_parameters_alloc();
    const bool holds = parameters != nullptr &&
                       avcodec_parameters_from_context(parameters, c) >= 0 &&
                       ContainerHolds(container, *parameters, c->time_base);
    avcodec_parameters_free(&parameters);
    if (!holds) {
        throw ToolError(kExitUnwritableOutput, std::string("the ") + container.name +
                                                   " container cannot hold " + codec->name +
                                                   " video: choose another --codec or extension");
    }
}

void VideoEncoder::Encode(const AVFrame *frame, const PacketSink &sink) {
    Frame converted, retimed;
    const AVFrame *sent = frame;
    if (frame != nullptr && av_cmp_q(context_->time_base, source_.timeBase) != 0) {
        retimed.reset(av_frame_clone(frame));
        if (!retimed) {
            throw ToolError(kExitFailed, "out of memory");
        }
        retimed->pts = av_rescale_q(frame->pts, source_.timeBase, context_->time_base);
        frame = sent = retimed.get();
    }
    if (frame != nullptr && converter_) {
        converted = converter_->Convert(*frame);
        sent = converted.get();
    }
    if (sent != nullptr && !firstChecked_ && !firstSent_ && PromisesEverySample(*context_)) {
        firstSent_ = CopyPicture(*sent);
    }
    const int result = avcodec_send_frame(context_.get(), sent);
    if (result < 0) {
        throw ToolError(kExitFailed, "encoding failed: " + AvErrorText(result));
    }
    Drain([this, &sink](AVPacket *packet) {
        CheckFirstPacket(*packet);
        sink(packet);
    });
}

void VideoEncoder::CheckFirstPacket(const AVPacket &packet) {
    if (firstChecked_ || !firstSent_) {
        return;
    }
    firstChecked_ = true;
    const Frame sent = std::move(firstSent_);
    const QuietLog quiet(true);
    if (!DecodesBack(*context_, packet, *sent)) {
        throw ToolError(kExitStoredWrongly,
                        std::string("the ") + context_->codec->name +
                            " encoder's first frame does not decode back to the picture given (" +
                            std::to_string(sent->width) + "x" + std::to_string(sent->height) + " " +
                            FormatName(AVPixelFormat(sent->format)) + "): nothing written");
    }
}

void VideoEncoder::Drain(const PacketSink &sink) {
    ReceivePackets(context_.get(), packet_.get(), sink, "encoding");
}

} // namespace torvane::video_tool
