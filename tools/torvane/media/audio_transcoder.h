#pragma once
// One audio stream the output container cannot take as it is, decoded and encoded again to a
// codec it takes: losslessly where the container has such a codec (PCM of the source's depth,
// else ALAC), else AAC. Its samples keep their time: counted on from the first decoded one.
#include "encoded_packets.h"
#include "frames/av_handles.h"

#include <memory>
#include <string>

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

namespace torvane::video_tool {

struct ResamplerFree {
    void operator()(SwrContext *context) const { swr_free(&context); }
};
struct AudioFifoFree {
    void operator()(AVAudioFifo *fifo) const { av_audio_fifo_free(fifo); }
};

class AudioTranscoder {
  public:
    // The transcoder of input into a codec the container takes; nullptr when no decoder or no
    // encoder fits.
    static std::unique_ptr<AudioTranscoder> ForContainer(const AVStream &input,
                                                         const AVOutputFormat &container);

    const AVCodecContext &encoder() const { return *encoder_; }
    bool lossless() const { return lossless_; }
    // "alac", "pcm_s24le", "aac at 192 kb/s (lossy)": for the note naming the conversion.
    std::string Describe() const;

    // Decodes a packet of the input stream (nullptr at the end, which flushes everything) and
    // hands each encoded packet, its time stamps in the encoder's time base, to sink.
    void Transcode(const AVPacket *packet, const PacketSink &sink);

  private:
    AudioTranscoder(CodecContext decoder, CodecContext encoder, bool lossless);
    void Resample(AVFrame *decoded); // nullptr: what the resampler holds back
    void EncodeFromFifo(bool all, const PacketSink &sink);
    void Encode(const AVFrame *frame, const PacketSink &sink);

    CodecContext decoder_;
    CodecContext encoder_;
    bool lossless_;
    std::unique_ptr<SwrContext, ResamplerFree> resampler_;
    std::unique_ptr<AVAudioFifo, AudioFifoFree> fifo_;
    Frame decoded_;
    Packet encoded_;
    int64_t nextPts_ = AV_NOPTS_VALUE; // of the first sample in the fifo, encoder time base
};

} // namespace torvane::video_tool
