#include "input_file.h"

#include "base/exit_status.h"
#include "base/messages.h"
#include "base/stop_signals.h"
#include "base/tool_error.h"

#include <algorithm>
#include <cstring>

namespace torvane::video_tool {

namespace {

// Packets read for the first frame: decoders with a delay give it within these.
constexpr size_t kPacketsForFirstFrame = 256;

// FFmpeg's own VP9 decoder drops the alpha a WebM stream carries beside it; libvpx's reads it.
const AVCodec *AlphaReadingDecoder(const AVStream &stream, const AVCodec *probed,
                                   const std::string &path) {
    const AVDictionaryEntry *alpha = av_dict_get(stream.metadata, "alpha_mode", nullptr, 0);
    if (stream.codecpar->codec_id != AV_CODEC_ID_VP9 || alpha == nullptr ||
        std::strcmp(alpha->value, "1") != 0) {
        return probed;
    }
    const AVCodec *libvpx = avcodec_find_decoder_by_name("libvpx-vp9");
    if (libvpx == nullptr) {
        Note("the video of " + path +
             " carries alpha, which only libvpx's VP9 decoder reads, and this FFmpeg has none: "
             "the alpha is lost");
        return probed;
    }
    return libvpx;
}

CodecContext OpenDecoder(const AVCodec &codec, const AVStream &stream, int threads,
                         int threadTypes = FF_THREAD_FRAME | FF_THREAD_SLICE) {
    CodecContext decoder(avcodec_alloc_context3(&codec));
    if (!decoder) {
        throw ToolError(kExitFailed, "out of memory");
    }
    int result = avcodec_parameters_to_context(decoder.get(), stream.codecpar);
    if (result < 0) {
        throw ToolError(kExitFailed, std::string("cannot set up the ") + codec.name +
                                         " decoder: " + AvErrorText(result));
    }
    decoder->pkt_timebase = stream.time_base;
    decoder->thread_count = threads;
    decoder->thread_type = threadTypes;
    result = avcodec_open2(decoder.get(), &codec, nullptr);
    if (result < 0) {
        throw ToolError(kExitUnsupportedFormat, std::string("cannot open the ") + codec.name +
                                                    " decoder: " + AvErrorText(result));
    }
    return decoder;
}

// HDR10's mastering display and light level, which HEVC and AV1 carry in frames: onto the
// stream, as a container that states them gives them, so the output's container gets them.
void PutHdrOnStream(const AVFrame &frame, AVStream *stream) {
    const struct {
        AVFrameSideDataType inFrame;
        AVPacketSideDataType onStream;
    } kinds[] = {
        {AV_FRAME_DATA_MASTERING_DISPLAY_METADATA, AV_PKT_DATA_MASTERING_DISPLAY_METADATA},
        {AV_FRAME_DATA_CONTENT_LIGHT_LEVEL, AV_PKT_DATA_CONTENT_LIGHT_LEVEL},
    };
    for (const auto &kind : kinds) {
        const AVFrameSideData *side = av_frame_get_side_data(&frame, kind.inFrame);
        if (side == nullptr || av_stream_get_side_data(stream, kind.onStream, nullptr) != nullptr) {
            continue;
        }
        uint8_t *copy = av_stream_new_side_data(stream, kind.onStream, side->size);
        if (copy == nullptr) {
            throw ToolError(kExitFailed, "out of memory");
        }
        memcpy(copy, side->data, side->size);
    }
}

} // namespace

InputFile::InputFile(const std::string &path) {
    AVFormatContext *opened = avformat_alloc_context();
    if (opened == nullptr) {
        throw ToolError(kExitFailed, "out of memory");
    }
    opened->interrupt_callback = kStopInterrupt;
    // The file protocol by name, so no path reads as another protocol or as a pipe.
    int result = avformat_open_input(&opened, ("file:" + path).c_str(), nullptr, nullptr);
    if (result < 0) {
        ThrowIfStopped();
        throw ToolError(kExitUnreadableInput, "cannot read " + path + ": " + AvErrorText(result));
    }
    context_.reset(opened);
    result = avformat_find_stream_info(opened, nullptr);
    if (result < 0) {
        ThrowIfStopped();
        throw ToolError(kExitUnreadableInput,
                        "cannot read the streams of " + path + ": " + AvErrorText(result));
    }

    const AVCodec *codec = nullptr;
    result = av_find_best_stream(opened, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (result == AVERROR_STREAM_NOT_FOUND ||
        (result >= 0 && (opened->streams[result]->disposition & AV_DISPOSITION_ATTACHED_PIC))) {
        throw ToolError(kExitNoVideo, path + " has no video stream");
    }
    if (result < 0 || codec == nullptr) {
        throw ToolError(kExitUnsupportedFormat, "no decoder for the video of " + path);
    }
    videoIndex_ = result;
    joins_.emplace(*opened);
    const AVStream &stream = *opened->streams[videoIndex_];
    codec = AlphaReadingDecoder(stream, codec, path);
    decoder_ = OpenDecoder(*codec, stream, 0);
    DecodeFirstFrame(*codec);
    // The probe decodes the first frames for the pixel format: with none, nothing decodes.
    if (decoder_->pix_fmt == AV_PIX_FMT_NONE || decoder_->width <= 0 || decoder_->height <= 0) {
        throw ToolError(kExitNoFrames, "the video of " + path + " has no frames that decode");
    }
}

void InputFile::DecodeFirstFrame(const AVCodec &codec) {
    // Slice threads only: frame threads would hold the frame back.
    CodecContext ahead = OpenDecoder(codec, *videoStream(), 0, FF_THREAD_SLICE);
    Frame frame = NewFrame();
    bool more = true;
    while (more && readAhead_.size() < kPacketsForFirstFrame) {
        Packet packet = NewPacket();
        const int result = av_read_frame(context_.get(), packet.get());
        if (result < 0 && result != AVERROR_EOF) {
            ThrowIfStopped();
            break; // ReadPacket meets the same failure and words it
        }
        more = result >= 0;
        if (more && packet->stream_index != videoIndex_) {
            readAhead_.push_back(std::move(packet));
            continue;
        }
        avcodec_send_packet(ahead.get(), more ? packet.get() : nullptr);
        if (more) {
            readAhead_.push_back(std::move(packet));
        }
        if (avcodec_receive_frame(ahead.get(), frame.get()) >= 0) {
            firstFrame_ = std::move(frame);
            break;
        }
    }
    if (!firstFrame_) {
        return;
    }
    // A decoder other than the probe's (libvpx's, with alpha) tells its format by its frames.
    if (firstFrame_->format != AV_PIX_FMT_NONE) {
        decoder_->pix_fmt = AVPixelFormat(firstFrame_->format);
    }
    PutHdrOnStream(*firstFrame_, videoStream());
}

int64_t InputFile::ExpectedFrames() const {
    const AVStream *stream = videoStream();
    const AVRational rate = stream->avg_frame_rate;
    int64_t timed = 0;
    // A duration guessed from the bit rate is no measure of anything.
    if (rate.num > 0 && rate.den > 0 &&
        context_->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE) {
        double seconds = 0;
        if (stream->duration > 0) {
            seconds = double(stream->duration) * av_q2d(stream->time_base);
        } else if (context_->duration > 0) {
            seconds = double(context_->duration) / AV_TIME_BASE;
        }
        timed = int64_t(seconds * av_q2d(rate) + 0.5);
    }
    if (stream->nb_frames <= 0 || timed <= 0) {
        return stream->nb_frames > 0 ? stream->nb_frames : timed;
    }
    // Both given: only when they agree (to a frame or a hundredth).
    const int64_t apart = stream->nb_frames > timed ? stream->nb_frames - timed : timed - stream->nb_frames;
    return apart <= std::max<int64_t>(1, timed / 100) ? stream->nb_frames : 0;
}

bool InputFile::ReadPacket(AVPacket *packet) {
    if (!ReadAnyPacket(packet)) {
        return false;
    }
    joins_->Mend(packet);
    extent_.Saw(*packet, *context_->streams[packet->stream_index]);
    return true;
}

bool InputFile::ReadAnyPacket(AVPacket *packet) {
    if (!readAhead_.empty()) {
        av_packet_move_ref(packet, readAhead_.front().get());
        readAhead_.pop_front();
        return true;
    }
    const int result = av_read_frame(context_.get(), packet);
    if (result == AVERROR_EOF) {
        return false;
    }
    if (result < 0) {
        ThrowIfStopped();
        throw ToolError(kExitFailed, "reading the input failed: " + AvErrorText(result));
    }
    return true;
}

} // namespace torvane::video_tool
