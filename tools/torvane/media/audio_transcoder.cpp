#include "audio_transcoder.h"

#include "base/exit_status.h"
#include "base/tool_error.h"
#include "encoded_packets.h"
#include "output_file.h"

#include <algorithm>
#include <vector>

namespace torvane::video_tool {

namespace {

// Samples handed to an encoder that takes any number per frame.
constexpr int kVariableFrameSamples = 4096;
// AAC's bit rate per channel, where no lossless codec fits.
constexpr int64_t kLossyBitRatePerChannel = 96000;

// The bits of each sample that carry the signal: the stream's stated depth, else the format's.
int SourceDepth(const AVCodecContext &decoder) {
    const int width = av_get_bytes_per_sample(decoder.sample_fmt) * 8;
    const int raw = decoder.bits_per_raw_sample;
    return raw > 0 && raw < width ? raw : width;
}

bool IsFloat(AVSampleFormat format) {
    const AVSampleFormat packed = av_get_packed_sample_fmt(format);
    return packed == AV_SAMPLE_FMT_FLT || packed == AV_SAMPLE_FMT_DBL;
}

// PCM of the source's own sample format and depth.
AVCodecID MatchingPcm(const AVCodecContext &decoder) {
    switch (av_get_packed_sample_fmt(decoder.sample_fmt)) {
    case AV_SAMPLE_FMT_U8:
        return AV_CODEC_ID_PCM_U8;
    case AV_SAMPLE_FMT_S16:
        return AV_CODEC_ID_PCM_S16LE;
    case AV_SAMPLE_FMT_S32:
        return SourceDepth(decoder) <= 24 ? AV_CODEC_ID_PCM_S24LE : AV_CODEC_ID_PCM_S32LE;
    case AV_SAMPLE_FMT_FLT:
        return AV_CODEC_ID_PCM_F32LE;
    case AV_SAMPLE_FMT_DBL:
        return AV_CODEC_ID_PCM_F64LE;
    default:
        return AV_CODEC_ID_NONE;
    }
}

struct Candidate {
    AVCodecID codec;
    bool lossless;
};

// Lossless first: PCM as the source is, then ALAC (integers of up to 24 bits); AAC last.
std::vector<Candidate> Candidates(const AVCodecContext &decoder) {
    std::vector<Candidate> candidates;
    const AVCodecID pcm = MatchingPcm(decoder);
    if (pcm != AV_CODEC_ID_NONE) {
        candidates.push_back({pcm, true});
    }
    if (!IsFloat(decoder.sample_fmt) && SourceDepth(decoder) <= 24) {
        candidates.push_back({AV_CODEC_ID_ALAC, true});
    }
    candidates.push_back({AV_CODEC_ID_AAC, false});
    return candidates;
}

// The source's format if the encoder takes it (packed or planar), else the first of at
// least its width, else the encoder's first.
AVSampleFormat EncoderFormat(const AVCodec &codec, AVSampleFormat source) {
    const AVSampleFormat *formats = codec.sample_fmts;
    if (formats == nullptr) {
        return source;
    }
    for (const AVSampleFormat wanted :
         {source, av_get_planar_sample_fmt(source), av_get_packed_sample_fmt(source)}) {
        for (const AVSampleFormat *f = formats; *f != AV_SAMPLE_FMT_NONE; ++f) {
            if (*f == wanted) {
                return wanted;
            }
        }
    }
    for (const AVSampleFormat *f = formats; *f != AV_SAMPLE_FMT_NONE; ++f) {
        if (av_get_bytes_per_sample(*f) >= av_get_bytes_per_sample(source)) {
            return *f;
        }
    }
    return formats[0];
}

// The source's rate if the encoder takes it, else the lowest one above it, else its highest.
int EncoderRate(const AVCodec &codec, int source) {
    if (codec.supported_samplerates == nullptr) {
        return source;
    }
    int above = 0, highest = 0;
    for (const int *r = codec.supported_samplerates; *r != 0; ++r) {
        if (*r == source) {
            return source;
        }
        if (*r > source && (above == 0 || *r < above)) {
            above = *r;
        }
        highest = std::max(highest, *r);
    }
    return above != 0 ? above : highest;
}

bool TakesLayout(const AVCodec &codec, const AVChannelLayout &layout) {
    if (codec.ch_layouts == nullptr) {
        return true;
    }
    for (const AVChannelLayout *l = codec.ch_layouts; l->nb_channels != 0; ++l) {
        if (av_channel_layout_compare(l, &layout) == 0) {
            return true;
        }
    }
    return false;
}

// The source's channels as the encoder names them: its layout, else the usual one of as
// many channels.
bool EncoderLayout(const AVCodec &codec, const AVChannelLayout &source, AVChannelLayout *layout) {
    if (source.order != AV_CHANNEL_ORDER_UNSPEC && TakesLayout(codec, source)) {
        return av_channel_layout_copy(layout, &source) >= 0;
    }
    av_channel_layout_default(layout, source.nb_channels);
    return TakesLayout(codec, *layout);
}

CodecContext OpenDecoder(const AVStream &input) {
    const AVCodec *codec = avcodec_find_decoder(input.codecpar->codec_id);
    if (codec == nullptr) {
        return nullptr;
    }
    CodecContext decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), input.codecpar) < 0) {
        throw ToolError(kExitFailed, "out of memory");
    }
    decoder->pkt_timebase = input.time_base;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        return nullptr;
    }
    if (decoder->sample_fmt == AV_SAMPLE_FMT_NONE) {
        decoder->sample_fmt = static_cast<AVSampleFormat>(input.codecpar->format);
    }
    if (decoder->sample_fmt == AV_SAMPLE_FMT_NONE || decoder->sample_rate <= 0 ||
        decoder->ch_layout.nb_channels <= 0) {
        return nullptr;
    }
    return decoder;
}

// An open encoder of the candidate codec whose stream the container takes, else nullptr.
CodecContext OpenEncoder(const AVCodecContext &decoder, AVCodecID id,
                         const AVOutputFormat &container) {
    const AVCodec *codec = avcodec_find_encoder(id);
    if (codec == nullptr) {
        return nullptr;
    }
    CodecContext encoder(avcodec_alloc_context3(codec));
    if (!encoder) {
        throw ToolError(kExitFailed, "out of memory");
    }
    if (!EncoderLayout(*codec, decoder.ch_layout, &encoder->ch_layout)) {
        return nullptr;
    }
    encoder->sample_fmt = EncoderFormat(*codec, decoder.sample_fmt);
    encoder->sample_rate = EncoderRate(*codec, decoder.sample_rate);
    encoder->time_base = AVRational{1, encoder->sample_rate};
    if (id == AV_CODEC_ID_ALAC && encoder->sample_fmt == AV_SAMPLE_FMT_S32P) {
        encoder->bits_per_raw_sample = 24;
    }
    if (id == AV_CODEC_ID_AAC) {
        encoder->bit_rate = kLossyBitRatePerChannel * encoder->ch_layout.nb_channels;
    }
    if (container.flags & AVFMT_GLOBALHEADER) {
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    // A candidate that does not fit is passed over quietly.
    const int level = av_log_get_level();
    av_log_set_level(AV_LOG_QUIET);
    const bool opened = avcodec_open2(encoder.get(), codec, nullptr) >= 0;
    av_log_set_level(level);
    if (!opened) {
        return nullptr;
    }
    AVCodecParameters *parameters = avcodec_parameters_alloc();
    if (parameters == nullptr || avcodec_parameters_from_context(parameters, encoder.get()) < 0) {
        avcodec_parameters_free(&parameters);
        throw ToolError(kExitFailed, "out of memory");
    }
    const bool holds = ContainerHolds(container, *parameters, encoder->time_base);
    avcodec_parameters_free(&parameters);
    return holds ? std::move(encoder) : nullptr;
}

} // namespace

std::unique_ptr<AudioTranscoder> AudioTranscoder::ForContainer(const AVStream &input,
                                                               const AVOutputFormat &container) {
    CodecContext decoder = OpenDecoder(input);
    if (!decoder) {
        return nullptr;
    }
    for (const Candidate &candidate : Candidates(*decoder)) {
        CodecContext encoder = OpenEncoder(*decoder, candidate.codec, container);
        if (encoder) {
            return std::unique_ptr<AudioTranscoder>(
                new AudioTranscoder(std::move(decoder), std::move(encoder), candidate.lossless));
        }
    }
    return nullptr;
}

AudioTranscoder::AudioTranscoder(CodecContext decoder, CodecContext encoder, bool lossless)
    : decoder_(std::move(decoder)), encoder_(std::move(encoder)), lossless_(lossless),
      resampler_(swr_alloc()),
      fifo_(av_audio_fifo_alloc(encoder_->sample_fmt, encoder_->ch_layout.nb_channels,
                                kVariableFrameSamples)),
      decoded_(NewFrame()), encoded_(NewPacket()) {
    if (!resampler_ || !fifo_) {
        throw ToolError(kExitFailed, "out of memory");
    }
}

std::string AudioTranscoder::Describe() const {
    if (lossless_) {
        return std::string(encoder_->codec->name) + " (lossless)";
    }
    return std::string(encoder_->codec->name) + " at " + std::to_string(encoder_->bit_rate / 1000) +
           " kb/s (lossy: the container takes no lossless codec for it)";
}

void AudioTranscoder::Transcode(const AVPacket *packet, const PacketSink &sink) {
    int result = avcodec_send_packet(decoder_.get(), packet);
    if (result < 0 && result != AVERROR_INVALIDDATA && result != AVERROR_EOF) {
        throw ToolError(kExitFailed, "decoding audio failed: " + AvErrorText(result));
    }
    for (;;) {
        result = avcodec_receive_frame(decoder_.get(), decoded_.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            break;
        }
        if (result == AVERROR_INVALIDDATA) {
            continue;
        }
        if (result < 0) {
            throw ToolError(kExitFailed, "decoding audio failed: " + AvErrorText(result));
        }
        Resample(decoded_.get());
        av_frame_unref(decoded_.get());
        EncodeFromFifo(false, sink);
    }
    if (packet == nullptr) {
        if (swr_is_initialized(resampler_.get())) {
            Resample(nullptr);
        }
        EncodeFromFifo(true, sink);
        Encode(nullptr, sink);
    }
}

void AudioTranscoder::Resample(AVFrame *decoded) {
    if (decoded != nullptr) {
        if (decoded->ch_layout.nb_channels != encoder_->ch_layout.nb_channels) {
            throw ToolError(kExitUnsupportedFormat,
                            "an audio stream changes its number of channels; torvane keeps one "
                            "for the whole file");
        }
        if (nextPts_ == AV_NOPTS_VALUE) {
            const int64_t pts = decoded->best_effort_timestamp;
            nextPts_ = pts == AV_NOPTS_VALUE
                           ? 0
                           : av_rescale_q(pts, decoder_->pkt_timebase, encoder_->time_base);
        }
        // The channels as they are: only the sample format and rate may change.
        av_channel_layout_uninit(&decoded->ch_layout);
        if (av_channel_layout_copy(&decoded->ch_layout, &encoder_->ch_layout) < 0) {
            throw ToolError(kExitFailed, "out of memory");
        }
    }
    Frame converted = NewFrame();
    converted->format = encoder_->sample_fmt;
    converted->sample_rate = encoder_->sample_rate;
    if (av_channel_layout_copy(&converted->ch_layout, &encoder_->ch_layout) < 0) {
        throw ToolError(kExitFailed, "out of memory");
    }
    const int result = swr_convert_frame(resampler_.get(), converted.get(), decoded);
    if (result < 0) {
        throw ToolError(kExitUnsupportedFormat,
                        "converting audio for its encoder failed: " + AvErrorText(result));
    }
    if (converted->nb_samples > 0 &&
        av_audio_fifo_write(fifo_.get(), reinterpret_cast<void **>(converted->extended_data),
                            converted->nb_samples) < converted->nb_samples) {
        throw ToolError(kExitFailed, "out of memory");
    }
}

void AudioTranscoder::EncodeFromFifo(bool all, const PacketSink &sink) {
    const bool anySize = encoder_->frame_size <= 0 ||
                         (encoder_->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    const int size = anySize ? kVariableFrameSamples : encoder_->frame_size;
    while (av_audio_fifo_size(fifo_.get()) >= size ||
           (all && av_audio_fifo_size(fifo_.get()) > 0)) {
        Frame frame = NewFrame();
        frame->format = encoder_->sample_fmt;
        frame->sample_rate = encoder_->sample_rate;
        frame->nb_samples = std::min(size, av_audio_fifo_size(fifo_.get()));
        if (av_channel_layout_copy(&frame->ch_layout, &encoder_->ch_layout) < 0 ||
            av_frame_get_buffer(frame.get(), 0) < 0) {
            throw ToolError(kExitFailed, "out of memory");
        }
        av_audio_fifo_read(fifo_.get(), reinterpret_cast<void **>(frame->extended_data),
                           frame->nb_samples);
        frame->pts = nextPts_;
        nextPts_ += frame->nb_samples;
        Encode(frame.get(), sink);
    }
}

void AudioTranscoder::Encode(const AVFrame *frame, const PacketSink &sink) {
    const int result = avcodec_send_frame(encoder_.get(), frame);
    if (result < 0 && result != AVERROR_EOF) {
        throw ToolError(kExitFailed, "encoding audio failed: " + AvErrorText(result));
    }
    ReceivePackets(encoder_.get(), encoded_.get(), sink, "encoding audio");
}

} // namespace torvane::video_tool
