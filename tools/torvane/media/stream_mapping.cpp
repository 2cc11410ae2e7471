#include "stream_mapping.h"

#include "base/exit_status.h"
#include "base/messages.h"
#include "base/tool_error.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

namespace torvane::video_tool {

namespace {

const char *KindName(AVMediaType type) {
    const char *name = av_get_media_type_string(type);
    return name != nullptr ? name : "unknown";
}

void CopyStreamProperties(const AVStream &from, AVStream *to) {
    av_dict_copy(&to->metadata, from.metadata, 0);
    to->disposition = from.disposition;
    to->sample_aspect_ratio = from.sample_aspect_ratio;
    to->avg_frame_rate = from.avg_frame_rate;
    to->r_frame_rate = from.r_frame_rate;
    for (int i = 0; i < from.nb_side_data; ++i) {
        const AVPacketSideData &side = from.side_data[i];
        uint8_t *copy = av_stream_new_side_data(to, side.type, side.size);
        if (copy == nullptr) {
            throw ToolError(kExitFailed, "out of memory");
        }
        memcpy(copy, side.data, side.size);
    }
}

// A display matrix that turns or flips the picture.
bool Rotates(const AVStream &stream) {
    size_t size = 0;
    const uint8_t *matrix = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (matrix == nullptr || size < 9 * sizeof(int32_t)) {
        return false;
    }
    const int32_t *m = reinterpret_cast<const int32_t *>(matrix);
    const int32_t identity[9] = {1 << 16, 0, 0, 0, 1 << 16, 0, 0, 0, 1 << 30};
    return memcmp(m, identity, sizeof identity) != 0;
}

// H.264 and HEVC carry colour tags and range in their own bitstream.
bool CodecCarriesColour(AVCodecID codec) {
    return codec == AV_CODEC_ID_H264 || codec == AV_CODEC_ID_HEVC;
}

void NameLostProperties(const AVStream &inputVideo, const AVCodecContext &encoder,
                        const OutputChoice &choice) {
    const std::string container = "the ." + choice.extension + " container";
    if (Rotates(inputVideo) && !choice.carriesRotation) {
        const double degrees = av_display_rotation_get(reinterpret_cast<const int32_t *>(
            av_stream_get_side_data(&inputVideo, AV_PKT_DATA_DISPLAYMATRIX, nullptr)));
        char text[160];
        std::snprintf(text, sizeof text,
                      "the .%s container cannot carry the video's rotation (%.0f degrees) in "
                      "this FFmpeg: it is lost (use .mov to keep it)",
                      choice.extension.c_str(), degrees);
        Note(text);
    }
    const bool inCodec = CodecCarriesColour(encoder.codec_id);
    if (!choice.carriesColourTags && !inCodec &&
        (encoder.colorspace != AVCOL_SPC_UNSPECIFIED ||
         encoder.color_primaries != AVCOL_PRI_UNSPECIFIED ||
         encoder.color_trc != AVCOL_TRC_UNSPECIFIED)) {
        Note(container + " cannot carry the colour tags (matrix " +
             av_color_space_name(encoder.colorspace) + ", primaries " +
             av_color_primaries_name(encoder.color_primaries) + ", transfer " +
             av_color_transfer_name(encoder.color_trc) + "): they are lost (use .mkv)");
    }
    // The containers that carry colour tags carry HDR10's metadata too, from the stream.
    if (!choice.carriesColourTags &&
        (av_stream_get_side_data(&inputVideo, AV_PKT_DATA_MASTERING_DISPLAY_METADATA, nullptr) ||
         av_stream_get_side_data(&inputVideo, AV_PKT_DATA_CONTENT_LIGHT_LEVEL, nullptr))) {
        Note(container + " cannot carry the HDR mastering display and light levels: they are "
                         "lost (use .mkv)");
    }
    if (!choice.carriesRange && !inCodec && encoder.color_range != AVCOL_RANGE_UNSPECIFIED) {
        Note(container + " cannot carry the colour range (" +
             av_color_range_name(encoder.color_range) + ") of " + encoder.codec->name +
             " video: it is lost (use .mkv)");
    }
    const AVPixFmtDescriptor *format = av_pix_fmt_desc_get(encoder.pix_fmt);
    const bool subsampled = format != nullptr && (format->log2_chroma_w || format->log2_chroma_h);
    const AVChromaLocation siting = encoder.chroma_sample_location;
    if (!choice.carriesChromaSiting && subsampled && siting != AVCHROMA_LOC_UNSPECIFIED) {
        // H.264 and HEVC store the siting for 4:2:0 only; their decoders read any other
        // chroma as sited left.
        const bool is420 = format->log2_chroma_w == 1 && format->log2_chroma_h == 1;
        const std::string name = av_chroma_location_name(siting);
        if (!inCodec) {
            Note(container + " cannot carry the chroma siting (" + name + ") of " +
                 encoder.codec->name + " video: it is lost (use .mkv)");
        } else if (!is420 && siting != AVCHROMA_LOC_LEFT) {
            Note(container + " cannot carry the chroma siting (" + name + ") of " +
                 encoder.codec->name + " video, and " + avcodec_get_name(encoder.codec_id) +
                 " stores it for 4:2:0 only: it is lost (use .mkv)");
        }
    }
    if (!choice.carriesFieldOrder && encoder.field_order != AV_FIELD_UNKNOWN &&
        encoder.field_order != AV_FIELD_PROGRESSIVE) {
        Note(container + " cannot carry the field order: it is lost (use .mkv or .mov)");
    }
}

// A stream of the encoder's parameters (the filtered video, audio encoded again), with the
// input stream's properties; returns its index.
int AddEncoded(const AVStream &input, const AVCodecContext &encoder, OutputFile *output) {
    AVStream *stream = output->AddStream();
    if (avcodec_parameters_from_context(stream->codecpar, &encoder) < 0) {
        throw ToolError(kExitFailed, "out of memory");
    }
    stream->time_base = encoder.time_base;
    CopyStreamProperties(input, stream);
    return stream->index;
}

void CopyChapters(const AVFormatContext &input, const OutputChoice &choice,
                  AVFormatContext *output) {
    if (input.nb_chapters == 0) {
        return;
    }
    if (!choice.carriesChapters) {
        Note("the ." + choice.extension + " container cannot carry chapters: " +
             std::to_string(input.nb_chapters) + " left out");
        return;
    }
    output->chapters = static_cast<AVChapter **>(av_calloc(input.nb_chapters, sizeof(AVChapter *)));
    if (output->chapters == nullptr) {
        throw ToolError(kExitFailed, "out of memory");
    }
    for (unsigned i = 0; i < input.nb_chapters; ++i) {
        const AVChapter &from = *input.chapters[i];
        AVChapter *to = static_cast<AVChapter *>(av_mallocz(sizeof(AVChapter)));
        if (to == nullptr) {
            throw ToolError(kExitFailed, "out of memory");
        }
        to->id = from.id;
        to->time_base = from.time_base;
        to->start = from.start;
        to->end = from.end;
        av_dict_copy(&to->metadata, from.metadata, 0);
        output->chapters[output->nb_chapters++] = to;
    }
}

// QuickTime's timecode track, whose start the demuxer also puts on the video stream as its
// timecode tag: the video's tag carries it (QuickTime's muxer makes the track from it again).
bool TimecodeOfVideo(const AVStream &stream, const AVStream &video) {
    return stream.codecpar->codec_type == AVMEDIA_TYPE_DATA &&
           stream.codecpar->codec_tag == MKTAG('t', 'm', 'c', 'd') &&
           av_dict_get(video.metadata, "timecode", nullptr, 0) != nullptr;
}

// The cover as a Matroska attachment: the picture, with a file name and a type of image.
CodecParameters CoverAttachment(const AVStream &cover, AVDictionary **tags) {
    const AVPacket &picture = cover.attached_pic;
    CodecParameters attachment(avcodec_parameters_alloc());
    if (!attachment || av_dict_copy(tags, cover.metadata, 0) < 0) {
        throw ToolError(kExitFailed, "out of memory");
    }
    attachment->codec_type = AVMEDIA_TYPE_ATTACHMENT;
    attachment->codec_id = cover.codecpar->codec_id;
    attachment->extradata =
        static_cast<uint8_t *>(av_mallocz(size_t(picture.size) + AV_INPUT_BUFFER_PADDING_SIZE));
    if (attachment->extradata == nullptr) {
        throw ToolError(kExitFailed, "out of memory");
    }
    memcpy(attachment->extradata, picture.data, size_t(picture.size));
    attachment->extradata_size = picture.size;
    const bool png = cover.codecpar->codec_id == AV_CODEC_ID_PNG;
    if (png || cover.codecpar->codec_id == AV_CODEC_ID_MJPEG) {
        av_dict_set(tags, "mimetype", png ? "image/png" : "image/jpeg", AV_DICT_DONT_OVERWRITE);
        av_dict_set(tags, "filename", png ? "cover.png" : "cover.jpg", AV_DICT_DONT_OVERWRITE);
    }
    return attachment;
}

// A cover picture (an attached picture) in the output, where the container keeps it as one:
// MP4 as its cover, Matroska as an attachment (which its demuxer gives as a cover again).
// QuickTime, NUT and AVI in this FFmpeg would drop it or make it a video track of one frame.
// True when the cover is to be copied as a stream (into MP4); false when it is written
// as an attachment already, or left out (and named).
bool CopiesCover(const AVStream &cover, const OutputChoice &choice, OutputFile *output) {
    const std::string muxer = output->format().name;
    if (muxer == "mp4") {
        return true;
    }
    if (muxer == "matroska" && cover.attached_pic.size > 0) {
        AVDictionary *tags = nullptr;
        try {
            const CodecParameters attachment = CoverAttachment(cover, &tags);
            if (ContainerHolds(output->format(), *attachment, cover.time_base, tags)) {
                AVStream *to = output->AddStream();
                if (avcodec_parameters_copy(to->codecpar, attachment.get()) < 0) {
                    throw ToolError(kExitFailed, "out of memory");
                }
                to->metadata = tags;
                return false;
            }
        } catch (...) {
            av_dict_free(&tags);
            throw;
        }
        av_dict_free(&tags);
    }
    Note("the ." + choice.extension + " container cannot carry " + StreamName(cover) +
         " as a cover picture in this FFmpeg: it is left out (use .mkv or .mp4)");
    return false;
}

} // namespace

std::string StreamName(const AVStream &stream) {
    return std::string(KindName(stream.codecpar->codec_type)) + " stream " +
           std::to_string(stream.index) + " (" + avcodec_get_name(stream.codecpar->codec_id) + ")";
}

StreamMap MapStreams(const AVFormatContext &input, int videoIndex, const AVCodecContext &encoder,
                     const OutputChoice &choice, AudioChoice audio, OutputFile *output) {
    StreamMap map;
    map.outputOf.assign(input.nb_streams, -1);
    map.transcoderOf.resize(input.nb_streams);
    for (unsigned i = 0; i < input.nb_streams; ++i) {
        const AVStream &from = *input.streams[i];
        if (int(i) == videoIndex) {
            map.videoOutput = output->context()->nb_streams;
            map.outputOf[i] = map.videoOutput;
            AddEncoded(from, encoder, output);
            NameLostProperties(from, encoder, choice);
            continue;
        }
        if (TimecodeOfVideo(from, *input.streams[videoIndex])) {
            continue;
        }
        if ((from.disposition & AV_DISPOSITION_ATTACHED_PIC) &&
            !CopiesCover(from, choice, output)) {
            continue;
        }
        const bool isAudio = from.codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
        if (isAudio && audio == AudioChoice::None) {
            continue;
        }
        if (!ContainerHolds(output->format(), *from.codecpar, from.time_base, from.metadata)) {
            if (isAudio && audio == AudioChoice::Encode) {
                std::unique_ptr<AudioTranscoder> transcoder =
                    AudioTranscoder::ForContainer(from, output->format());
                if (transcoder) {
                    Note("the ." + choice.extension + " container cannot carry " +
                         StreamName(from) + ": encoding it as " + transcoder->Describe());
                    map.outputOf[i] = AddEncoded(from, transcoder->encoder(), output);
                    map.transcoderOf[i] = std::move(transcoder);
                    continue;
                }
            }
            Note("the ." + choice.extension + " container cannot carry " + StreamName(from) +
                 ": it is left out");
            continue;
        }
        AVStream *to = output->AddStream();
        if (avcodec_parameters_copy(to->codecpar, from.codecpar) < 0) {
            throw ToolError(kExitFailed, "out of memory");
        }
        to->codecpar->codec_tag = 0;
        to->time_base = from.time_base;
        CopyStreamProperties(from, to);
        map.outputOf[i] = to->index;
        // One video is cleaned: another (a second angle, a preview) goes through as it is.
        if (from.codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(from.disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            Note(StreamName(from) + " is copied as it is, not cleaned: torvane cleans one " +
                 "video stream, stream " + std::to_string(videoIndex));
        }
    }
    av_dict_copy(&output->context()->metadata, input.metadata, 0);
    CopyChapters(input, choice, output->context());
    return map;
}

void AddVideoOnly(const AVStream &inputVideo, const AVCodecContext &encoder, OutputFile *output) {
    AddEncoded(inputVideo, encoder, output);
}

} // namespace torvane::video_tool
