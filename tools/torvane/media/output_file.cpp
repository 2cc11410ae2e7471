#include "output_file.h"

#include "exit_codes.h"
#include "stop_signals.h"
#include "tool_error.h"

OutputFile::OutputFile(const std::string &path, const std::string &muxer) : path_(path) {
    AVFormatContext *context = nullptr;
    const int result =
        avformat_alloc_output_context2(&context, nullptr, muxer.c_str(), nullptr);
    if (result < 0 || context == nullptr) {
        throw ToolError(kExitUnwritableOutput, "no " + muxer + " muxer in this FFmpeg");
    }
    context_.reset(context);
    context->interrupt_callback = kStopInterrupt;
    av_freep(&context->url);
    context->url = av_strdup(("file:" + path).c_str());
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
    }
    result = avformat_write_header(c, nullptr);
    if (result < 0) {
        ThrowIfStopped();
        throw ToolError(kExitUnwritableOutput, std::string("the ") + c->oformat->name +
                                                   " container refuses these streams: " +
                                                   AvErrorText(result));
    }
}

void OutputFile::Write(AVPacket *packet, AVRational sourceTimeBase, int outputStream) {
    AVStream *stream = context_->streams[outputStream];
    av_packet_rescale_ts(packet, sourceTimeBase, stream->time_base);
    packet->stream_index = outputStream;
    packet->pos = -1;
    const int result = av_interleaved_write_frame(context_.get(), packet);
    if (result < 0) {
        ThrowIfStopped();
        throw ToolError(kExitFailed, "writing " + path_ + " failed: " + AvErrorText(result));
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
