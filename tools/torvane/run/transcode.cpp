#include "transcode.h"

#include "base/exit_status.h"
#include "base/messages.h"
#include "base/progress.h"
#include "base/stop_signals.h"
#include "base/tool_error.h"
#include "engines/filter_engine.h"
#include "engines/module_engine.h"
#include "engines/native_engine.h"
#include "field_decision.h"
#include "filtering/channel_thresholds.h"
#include "filtering/frame_layout.h"
#include "filtering/replaced_samples.h"
#include "frame_times.h"
#include "mask_output.h"
#include "media/frame_converter.h"
#include "media/hidden_start.h"
#include "media/input_file.h"
#include "media/output_file.h"
#include "media/stream_mapping.h"
#include "media/video_encoder.h"
#include "options/output_choice.h"
#include "output_safety/same_file.h"
#include "output_safety/temp_output.h"
#include "stats_file.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace torvane::video_tool {

namespace {

// What the note on a conversion for the filter says of the output: the format is written
// as it is only when the encoder stores it; else the encoder's own note tells what it writes.
std::string WrittenAs(const std::string &encoder, AVPixelFormat work, const std::string &text) {
    return EncoderStoredFormat(encoder, work) == work ? text : std::string();
}

// Whether a conversion of from to a loses nothing that one to b keeps.
bool LosesNoMore(AVPixelFormat from, AVPixelFormat a, AVPixelFormat b) {
    const AVPixFmtDescriptor *d = av_pix_fmt_desc_get(from);
    const int alpha = d != nullptr && (d->flags & AV_PIX_FMT_FLAG_ALPHA) ? 1 : 0;
    return (av_get_pix_fmt_loss(a, from, alpha) & ~av_get_pix_fmt_loss(b, from, alpha)) == 0;
}

// The format the video is filtered in. The native library's nearest one, unless the
// encoder would convert that again and stores a filterable format that loses no more
// (rgb24 for FFV1: bgr0, not gbrp): then that one, converted once and told once.
AVPixelFormat WorkingFormat(EngineKind engine, AVPixelFormat decoded, const std::string &encoder) {
    if (engine == EngineKind::Module) {
        if (decoded != AV_PIX_FMT_BGRA) {
            Note(std::string("the module engine filters BGRA: converting ") + FormatName(decoded) +
                 " to bgra" + WrittenAs(encoder, AV_PIX_FMT_BGRA, ", and writing bgra"));
        }
        return AV_PIX_FMT_BGRA;
    }
    AVPixelFormat work = NearestFilterable(decoded);
    if (work == AV_PIX_FMT_NONE) {
        throw ToolError(kExitUnsupportedFormat, std::string("the native library cannot filter ") +
                                                    FormatName(decoded) +
                                                    " video, and no format near it");
    }
    if (work != decoded) {
        const AVPixelFormat stored = EncoderStoredFormat(encoder, work);
        FrameLayout unused;
        if (stored != work && stored != AV_PIX_FMT_NONE &&
            DescribeFilterable(stored, 2, 2, &unused) && LosesNoMore(decoded, stored, work)) {
            work = stored;
        }
        Note(std::string("the native library takes no ") + FormatName(decoded) +
             ": converting to " + FormatName(work) +
             WrittenAs(encoder, work, ", and writing that"));
    }
    return work;
}

std::unique_ptr<FilterEngine> MakeEngine(const ToolOptions &options, const FrameLayout &layout,
                                         bool byField, int width, int height) {
    if (options.engine == EngineKind::Module) {
        return MakeModuleEngine(options, width, height, byField);
    }
    return std::make_unique<NativeEngine>(layout, options, byField);
}

// The size and pixel format of the video's first frame, which the filter, the encoder and
// the container are set up for.
struct PictureShape {
    int width = 0, height = 0;
    AVPixelFormat format = AV_PIX_FMT_NONE;
};

std::string ShapeText(const PictureShape &shape) {
    return std::to_string(shape.width) + "x" + std::to_string(shape.height) + " " +
           FormatName(shape.format);
}

// A frame of another size or pixel format ends the run: filtered and encoded as the first,
// its picture would be cropped or misread.
void RefuseChange(const AVFrame &frame, int64_t index, const PictureShape &first) {
    const PictureShape shape{frame.width, frame.height, AVPixelFormat(frame.format)};
    if (shape.width != first.width || shape.height != first.height ||
        shape.format != first.format) {
        throw ToolError(kExitVideoChanges,
                        "the video changes at frame " + std::to_string(index) +
                            " (counted from 0) from " + ShapeText(first) + " to " +
                            ShapeText(shape) +
                            ": torvane keeps one size and pixel format for a whole file (cut the "
                            "input where it changes)");
    }
}

// One run, in the steps of a transcode: open the input, choose the format the video is
// filtered in, open the output, set up the filter; then decode and filter every frame,
// flush what is still in the works, and put the outputs in place.
class Run {
  public:
    Run(const ToolOptions &options, RunSummary *summary) : options_(options), summary_(summary) {}
    void Go();

  private:
    void Prepare();
    void ChooseOutputFormat();
    void OpenInput();
    void ChooseWorkingFormat();
    VideoSource SetUpConversion();
    void OpenOutput(const VideoSource &source);
    void SetUpFilter();
    void DecodeAll();
    void Decode(const AVPacket *packet);
    void PassOn(int from, AVPacket *packet);
    void TakeFrame(Frame decoded);
    void Emit(std::vector<FilteredFrame> *ready);
    void WriteVideo(const AVFrame *frame);
    void Flush();
    void CommitOutputs();
    void NoteRepairedInput() const;
    void ReportTime(std::chrono::steady_clock::time_point start) const;
    void RefuseEarlyEnd() const;

    const ToolOptions &options_;
    RunSummary *summary_;
    OutputChoice choice_;
    std::unique_ptr<InputFile> input_;
    PictureShape first_;
    std::string encoderName_;
    AVPixelFormat work_ = AV_PIX_FMT_NONE;
    FrameLayout layout_;
    FieldDecision fields_;
    std::unique_ptr<TempOutput> temp_;
    std::unique_ptr<OutputFile> output_;
    std::unique_ptr<VideoEncoder> encoder_;
    StreamMap map_;
    std::optional<HiddenStart> hiddenStart_;
    std::unique_ptr<MaskOutput> mask_;
    FramePool maskFrames_;
    std::unique_ptr<StatsFile> stats_;
    std::unique_ptr<FilterEngine> engine_;
    std::optional<FrameConverter> toWork_;
    std::unique_ptr<Progress> progress_;
    Frame decoded_;
    int64_t framesIn_ = 0, framesOut_ = 0;
    int64_t invalidPackets_ = 0;
    std::optional<FrameTimes> times_;
    std::chrono::steady_clock::duration filterTime_{};
};

void Run::Prepare() {
    ChooseOutputFormat();
    OpenInput();
    ChooseWorkingFormat();
    OpenOutput(SetUpConversion());
    // Last, once the output is known to be writable: the module engine starts Wine.
    SetUpFilter();
    // What the decoding loop keeps: the frames' times, the progress, the frame decoded into.
    const AVStream &video = *input_->videoStream();
    times_.emplace(video.time_base, video.avg_frame_rate);
    progress_ = std::make_unique<Progress>(input_->ExpectedFrames(), !options_.quiet);
    decoded_ = NewFrame();
}

// The output's format from its name or --format, and no file written that is the input or
// another of the files written, before anything is opened.
void Run::ChooseOutputFormat() {
    if (!ChooseOutput(options_.format.empty() ? options_.output : "." + options_.format,
                      &choice_)) {
        throw ToolError(kExitUnwritableOutput,
                        "cannot tell the output format from the name " + options_.output +
                            " (use an extension of the table in --help, or --format)");
    }
    RefuseSameFiles(options_.input, options_.output, options_.maskPath, options_.statsPath);
}

void Run::OpenInput() {
    input_ = std::make_unique<InputFile>(options_.input);
    const AVCodecContext &decoder = *input_->decoder();
    first_ = {decoder.width, decoder.height, decoder.pix_fmt};
}

// The format the video is filtered in, how its planes lie, and the thresholds checked
// against them.
void Run::ChooseWorkingFormat() {
    const AVCodecContext &decoder = *input_->decoder();
    encoderName_ = options_.codec.empty() ? choice_.encoder : options_.codec;
    work_ = WorkingFormat(options_.engine, decoder.pix_fmt, encoderName_);
    if (!DescribeFilterable(work_, decoder.width, decoder.height, &layout_)) {
        throw ToolError(kExitUnsupportedFormat, "cannot filter this video");
    }
    CheckThresholdsFit(options_.thresholds, layout_);
    if (!options_.modeNote.empty()) {
        Note(options_.modeNote);
    }
}

// Whether the video is filtered by field, the conversion to the working format if it is
// another, and the video as the encoder gets it.
VideoSource Run::SetUpConversion() {
    const AVCodecContext &decoder = *input_->decoder();
    const AVStream &video = *input_->videoStream();
    const bool repairsInterlaced =
        options_.engine == EngineKind::Native && options_.mode == torvane::Mode::Repair;
    fields_ = DecideFields(options_.fields, repairsInterlaced, *video.codecpar,
                           input_->FirstFrame());

    VideoSource source = DescribeVideoSource(video, decoder, work_);
    source.fieldOrder = fields_.order;
    const ColourTags worked =
        TagsAfterConversion(decoder.pix_fmt, work_, {source.matrix, source.range});
    source.matrix = worked.matrix;
    source.range = worked.range;
    if (work_ != decoder.pix_fmt) {
        toWork_.emplace(decoder.width, decoder.height, decoder.pix_fmt, work_,
                        video.codecpar->color_space, video.codecpar->color_range);
    }
    return source;
}

// OUT's temporary, its encoder and streams, and --mask and --stats.
void Run::OpenOutput(const VideoSource &source) {
    temp_ = std::make_unique<TempOutput>(options_.output);
    RefuseUnstreamable(temp_->place(), choice_, "OUT");
    output_ = std::make_unique<OutputFile>(temp_->path(), choice_.muxer);
    encoder_ = std::make_unique<VideoEncoder>(encoderName_, options_.crf, choice_.defaultCrf,
                                              source, output_->format());
    map_ = MapStreams(*input_->context(), input_->videoIndex(), *encoder_->context(), choice_,
                      options_.audio, output_.get());
    output_->Open();
    hiddenStart_.emplace(*input_->context(), output_->format(), choice_.extension);
    if (!options_.maskPath.empty()) {
        mask_ = std::make_unique<MaskOutput>(options_.maskPath, *input_->videoStream(), source);
    }
    if (!options_.statsPath.empty()) {
        stats_ = std::make_unique<StatsFile>(options_.statsPath);
    }
}

void Run::SetUpFilter() {
    const AVCodecContext &decoder = *input_->decoder();
    ToolOptions options = options_;
    options.repair.interlaced = fields_.interlacedRepair;
    engine_ = MakeEngine(options, layout_, fields_.byField, decoder.width, decoder.height);
}

void Run::Go() {
    const auto start = std::chrono::steady_clock::now();
    Prepare();
    DecodeAll();
    if (framesIn_ == 0) {
        throw ToolError(kExitNoFrames, "the video of " + options_.input + " has no frames");
    }
    Flush();
    CommitOutputs();
    NoteRepairedInput();
    if (options_.reportTime) {
        ReportTime(start);
    }
    // Last, with OUT in place: what was decoded is kept, and the status tells it is not all.
    RefuseEarlyEnd();
}

// After the last frame: the frames still in the filter, then the encoder's and the
// container's ends.
void Run::Flush() {
    std::vector<FilteredFrame> ready;
    const auto finishStart = std::chrono::steady_clock::now();
    engine_->Finish(&ready);
    filterTime_ += std::chrono::steady_clock::now() - finishStart;
    Emit(&ready);
    WriteVideo(nullptr);
    output_->Finish();
    if (mask_) {
        mask_->Finish();
    }
    if (stats_) {
        stats_->Close();
    }
    progress_->Finish();
    if (summary_) {
        summary_->frames = framesOut_;
    }
}

// OUT first, then the files beside it: a failed rename never leaves a mask or stats file
// without the OUT they describe.
void Run::CommitOutputs() {
    temp_->Commit();
    if (mask_) {
        mask_->Commit();
    }
    if (stats_) {
        stats_->Commit();
    }
}

// What of the input was damaged or out of order, and how the output was mended for it.
void Run::NoteRepairedInput() const {
    if (invalidPackets_ > 0) {
        Note(std::to_string(invalidPackets_) + " damaged video packets could not be decoded");
    }
    if (times_->moved() > 0) {
        Note("video frames whose time stamps lay before the frame before: " +
             std::to_string(times_->moved()) + ", each given the time one frame after it");
    }
    if (output_->reordered() > 0) {
        Note("packets whose decode times went backwards: " +
             std::to_string(output_->reordered()) +
             ", each moved to follow the packet before it in its stream");
    }
}

void Run::ReportTime(std::chrono::steady_clock::time_point start) const {
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double filter = std::chrono::duration<double>(filterTime_).count();
    std::fprintf(stderr, "torvane: %lld frames in %.3f s (%.1f fps); filtering %.3f s (%.1f %%)\n",
                 static_cast<long long>(framesOut_), wall, double(framesOut_) / wall, filter,
                 100.0 * filter / wall);
}

void Run::RefuseEarlyEnd() const {
    double read = 0, stated = 0;
    if (input_->EndedEarly(&read, &stated)) {
        char text[240];
        std::snprintf(text, sizeof text,
                      "the input ended early: %lld video frames read, up to %.2f s of the %.2f s "
                      "its container states; the output holds those frames",
                      static_cast<long long>(framesIn_), read, stated);
        throw ToolError(kExitInputEndedEarly, text);
    }
}

void Run::DecodeAll() {
    Packet packet = NewPacket();
    const int videoIndex = input_->videoIndex();
    while (input_->ReadPacket(packet.get())) {
        ThrowIfStopped();
        const int from = packet->stream_index;
        if (from == videoIndex) {
            Decode(packet.get());
        } else if (from >= 0 && size_t(from) < map_.outputOf.size() && map_.outputOf[from] >= 0) {
            PassOn(from, packet.get());
        }
        av_packet_unref(packet.get());
    }
    Decode(nullptr);
    for (size_t from = 0; from < map_.transcoderOf.size(); ++from) {
        if (map_.transcoderOf[from]) {
            PassOn(int(from), nullptr);
        }
    }
}

// A packet of a stream other than the video (nullptr: the end of it) copied, or encoded again.
void Run::PassOn(int from, AVPacket *packet) {
    const int to = map_.outputOf[from];
    AudioTranscoder *transcoder = map_.transcoderOf[from].get();
    if (transcoder == nullptr) {
        if (hiddenStart_->Keep(*packet)) {
            output_->Write(packet, input_->context()->streams[from]->time_base, to);
        }
        return;
    }
    const AVRational timeBase = transcoder->encoder().time_base;
    transcoder->Transcode(
        packet, [this, timeBase, to](AVPacket *encoded) { output_->Write(encoded, timeBase, to); });
}

void Run::Decode(const AVPacket *packet) {
    AVCodecContext *decoder = input_->decoder();
    int result = avcodec_send_packet(decoder, packet);
    if (result == AVERROR_INVALIDDATA) {
        ++invalidPackets_;
        return;
    }
    if (result < 0 && result != AVERROR_EOF) {
        throw ToolError(kExitFailed, "decoding the video failed: " + AvErrorText(result));
    }
    for (;;) {
        result = avcodec_receive_frame(decoder, decoded_.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            return;
        }
        if (result == AVERROR_INVALIDDATA) {
            ++invalidPackets_;
            continue;
        }
        if (result < 0) {
            throw ToolError(kExitFailed, "decoding the video failed: " + AvErrorText(result));
        }
        Frame taken = NewFrame();
        av_frame_move_ref(taken.get(), decoded_.get());
        TakeFrame(std::move(taken));
        ThrowIfStopped();
    }
}

void Run::TakeFrame(Frame decoded) {
    RefuseChange(*decoded, framesIn_, first_);
    decoded->pts = times_->Next(*decoded);
    decoded->pict_type = AV_PICTURE_TYPE_NONE;
    Frame source = toWork_ ? toWork_->Convert(*decoded) : std::move(decoded);
    ++framesIn_;
    std::vector<FilteredFrame> ready;
    const auto start = std::chrono::steady_clock::now();
    engine_->Push(std::move(source), &ready);
    filterTime_ += std::chrono::steady_clock::now() - start;
    Emit(&ready);
}

void Run::Emit(std::vector<FilteredFrame> *ready) {
    for (FilteredFrame &frame : *ready) {
        if (mask_ || stats_ || summary_) {
            Frame maskFrame = mask_ ? BlankLike(*frame.source, &maskFrames_) : Frame();
            const std::vector<PlaneCount> counts =
                CountReplaced(layout_, *frame.source, *frame.filtered, maskFrame.get());
            if (mask_) {
                mask_->Write(*maskFrame);
            }
            if (stats_) {
                const AVRational timeBase = input_->videoStream()->time_base;
                const double seconds = double(frame.source->pts) * av_q2d(timeBase);
                stats_->Write(framesOut_, seconds, counts);
            }
            if (summary_) {
                for (const PlaneCount &count : counts) {
                    summary_->samplesReplaced += count.replaced;
                    summary_->samplesFiltered += count.samples;
                }
            }
        }
        WriteVideo(frame.filtered.get());
        ++framesOut_;
        progress_->FrameDone();
    }
    ready->clear();
}

void Run::WriteVideo(const AVFrame *frame) {
    encoder_->Encode(frame, [this](AVPacket *packet) {
        output_->Write(packet, encoder_->context()->time_base, map_.videoOutput);
    });
}

} // namespace

void Transcode(const ToolOptions &options, RunSummary *summary) {
    Run run(options, summary);
    run.Go();
}

} // namespace torvane::video_tool
