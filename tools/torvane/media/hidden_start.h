#pragma once
// What an MP4's edit list hides at the start of a stream that is copied: packets its
// demuxer flags to be discarded (AAC's priming, the audio before a cut), the first of them
// carrying how many samples to skip. The decoder reads them to decode what follows, and
// plays none of their samples.
//
// Into MP4 and QuickTime all of them are copied with their times before the start, and
// their side data: the muxer writes an edit list that hides them again, so the copy decodes
// to the samples of the input. The other containers cannot hide a start in this FFmpeg
// (Matroska plays AAC's priming). There only the hidden packet that ends where the shown
// audio starts is kept, which the decoder needs to decode the first shown packet as in the
// input; its samples are played. The hidden packets before it are left out, and so are all
// hidden packets of a stream whose first packet does not tell where the shown part starts.
// Where a cut starts the audio inside a packet, the hidden part of that packet is played,
// decoded without the packets before it. A note names what is played and what is left out.
#include "frames/av_handles.h"

#include <string>
#include <vector>

namespace torvane::video_tool {

class HiddenStart {
  public:
    // extension: OUT's, for the note.
    HiddenStart(const AVFormatContext &input, const AVOutputFormat &output,
                const std::string &extension);

    // Whether a packet of a copied stream goes into the output, in the order read.
    bool Keep(const AVPacket &packet);

  private:
    struct StreamStart {
        bool seen = false;
        int64_t shown = AV_NOPTS_VALUE; // where the shown part starts, in the stream's time base
        bool leftOut = false;           // hidden packets left out before the first one written
        bool written = false;           // the first packet is written, and what of it plays named
    };

    const AVFormatContext &input_;
    bool hides_; // the container writes an edit list for times before the start
    std::string extension_;
    std::vector<StreamStart> streams_;
};

} // namespace torvane::video_tool
