#include "output_file.h"

#include "base/exit_status.h"
#include "base/stop_signals.h"
#include "base/tool_error.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace torvane::video_tool {

bool ContainerHolds(const AVOutputFormat &container, const AVCodecParameters &parameters,
                    AVRational timeBase, const AVDictionary *metadata) {
    if (parameters.codec_id == AV_CODEC_ID_NONE) {
        return false;
    }
    AVFormatContext *trial = nullptr;
    if (avformat_alloc_output_context2(&trial, &container, nullptr, nullptr) < 0) {
        return false;
    }
    bool holds = false;
    AVStream *stream = avformat_new_stream(trial, nullptr);
    if (stream != nullptr && avcodec_parameters_copy(stream->codecpar, &parameters) >= 0 &&
        avio_open_dyn_buf(&trial->pb) >= 0) {
        stream->codecpar->codec_tag = 0;
        stream->time_base = timeBase;
        av_dict_copy(&stream->metadata, metadata, 0);
        // The muxer's complaint is ours to word.
        const int level = av_log_get_level();
        av_log_set_level(AV_LOG_QUIET);
        holds = avformat_write_header(trial, nullptr) >= 0;
        av_log_set_level(level);
        uint8_t *bytes = nullptr;
        avio_close_dyn_buf(trial->pb, &bytes);
        av_free(bytes);
        trial->pb = nullptr;
    }
    avformat_free_context(trial);
    return holds;
}

OutputFile::OutputFile(const std::string &path, const std::string &muxer) : path_(path) {
    AVFormatContext *context = nullptr;
    const int result = avformat_alloc_output_context2(&context, nullptr, muxer.c_str(), nullptr);
    if (result < 0 || context == nullptr) {
        throw ToolError(kExitUnwritableOutput, "no " + muxer + " muxer in this FFmpeg");
    }
    context_.reset(context);
    context->interrupt_callback = kStopInterrupt;
    av_freep(&context->url);
    // "-": standard output.
    context->url = av_strdup((path == "-" ? std::string("pipe:1") : "file:" + path).c_str());
}

AVStream *OutputFile::AddStream() {
    AVStream *stream = avformat_new_stream(context_.get(), nullptr);
    if (stream == nullptr) {
        throw ToolError(kExitFailed, "out of memory");
    }
    return stream;
}

void OutputFile::Open() {
    AVFormatContext *c = context_.get();
    int result = 0;
    if (!(c->oformat->flags & AVFMT_NOFILE)) {
        result = avio_open2(&c->pb, c->url, AVIO_FLAG_WRITE, &c->interrupt_callback, nullptr);
        if (result < 0) {
            throw ToolError(kExitUnwritableOutput,
                            "cannot write " + path_ + ": " + AvErrorText(result));
        }
        // A terminal, a device or a socket: written front to back, as a pipe is.
        struct stat info;
        if (stat(path_.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            c->pb->seekable = 0;
        }
    }
    AVDictionary *options = nullptr;
    if (std::strcmp(c->oformat->name, "mov") == 0 || std::strcmp(c->oformat->name, "mp4") == 0) {
        // The colour atom even when some of its tags are unknown.
        av_dict_set(&options, "movflags", "+write_colr", 0);
    }
    result = avformat_write_header(c, &options);
    av_dict_free(&options);
    if (result < 0) {
        ThrowIfStopped();
        throw ToolError(kExitUnwritableOutput,
                        std::string("the ") + c->oformat->name +
                            " container refuses these streams: " + AvErrorText(result));
    }
}

void OutputFile::Write(AVPacket *packet, AVRational sourceTimeBase, int outputStream) {
    AVStream *stream = context_->streams[outputStream];
    av_packet_rescale_ts(packet, sourceTimeBase, stream->time_base);
    KeepDecodeTimesRising(packet, outputStream);
    packet->stream_index = outputStream;
    packet->pos = -1;
    const int result = av_interleaved_write_frame(context_.get(), packet);
    if (result < 0) {
        ThrowIfStopped();
        throw ToolError(kExitFailed, "writing " + path_ + " failed: " + AvErrorText(result));
    }
}

// As FFmpeg's own transcoding does: a decode time after the presentation time becomes the
// middle one of the two and the next free time, and one before the stream's last is moved
// to the last (to just after it, for muxers that want them strictly rising, which FFmpeg's
// muxing holds to from the first time after 0 on: frames at 0 stay there). Steps of one or
// two ticks come from rounding into the container's time base, and are not counted.
void OutputFile::KeepDecodeTimesRising(AVPacket *packet, int outputStream) {
    if (context_->oformat->flags & AVFMT_NOTIMESTAMPS) {
        return;
    }
    if (lastDts_.size() <= size_t(outputStream)) {
        lastDts_.resize(size_t(outputStream) + 1, AV_NOPTS_VALUE);
    }
    int64_t &last = lastDts_[size_t(outputStream)];
    const bool strict = !(context_->oformat->flags & AVFMT_TS_NONSTRICT);
    if (packet->dts != AV_NOPTS_VALUE && packet->pts != AV_NOPTS_VALUE && packet->dts > packet->pts) {
        const int64_t next = last == AV_NOPTS_VALUE ? packet->dts : last + 1;
        const int64_t middle = packet->pts + packet->dts + next -
                               std::min({packet->pts, packet->dts, next}) -
                               std::max({packet->pts, packet->dts, next});
        packet->pts = packet->dts = middle;
        ++reordered_;
    }
    if (packet->dts != AV_NOPTS_VALUE && last != AV_NOPTS_VALUE) {
        const int64_t least = last + (strict && last != 0 ? 1 : 0);
        if (packet->dts < least) {
            if (least - packet->dts > 2) {
                ++reordered_;
            }
            if (packet->pts != AV_NOPTS_VALUE && packet->pts >= packet->dts) {
                packet->pts = std::max(packet->pts, least);
            }
            packet->dts = least;
        }
    }
    if (packet->dts != AV_NOPTS_VALUE) {
        last = packet->dts;
    }
}

void OutputFile::Finish() {
    const int result = av_write_trailer(context_.get());
    if (result >= 0 && context_->pb != nullptr) {
        avio_flush(context_->pb);
    }
    if (result < 0 || (context_->pb != nullptr && context_->pb->error < 0)) {
        throw ToolError(kExitFailed, "finishing " + path_ + " failed");
    }
}

} // namespace torvane::video_tool
