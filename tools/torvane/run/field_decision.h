#pragma once
// What --fields auto does with interlaced video: it tells interlaced video by the stream's field
// order when its parameters tell one, else by the first frame's own flags (DV says nothing in
// its stream, yet flags every frame interlaced, bottom field first), named in a note. The
// native engine's repair mode then repairs it as interlaced, deciding each place from both
// fields and the whole frame (RepairSettings::interlaced); the band modes and the module
// engine filter each field alone.
#include "frames/av_handles.h"
#include "options/tool_options.h"

namespace torvane::video_tool {

struct FieldDecision {
    bool byField = false;
    bool interlacedRepair = false; // the repair's own interlaced mode
    AVFieldOrder order = AV_FIELD_UNKNOWN; // what the output is marked with
};

// firstFrame: nullptr when none decoded ahead. repairsInterlaced: the filter has the repair's
// interlaced mode (the native engine in the repair mode).
FieldDecision DecideFields(FieldChoice choice, bool repairsInterlaced,
                           const AVCodecParameters &stream, const AVFrame *firstFrame);

} // namespace torvane::video_tool
