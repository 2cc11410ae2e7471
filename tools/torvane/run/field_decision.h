#pragma once
// Whether --fields auto filters each field alone: by the stream's field order when its
// parameters tell one, else by the first frame's own flags (DV says nothing in its stream,
// yet flags every frame interlaced, bottom field first), named in a note.
#include "frames/av_handles.h"
#include "options/tool_options.h"

namespace torvane::video_tool {

struct FieldDecision {
    bool byField = false;
    AVFieldOrder order = AV_FIELD_UNKNOWN; // what the output is marked with
};

// firstFrame: nullptr when none decoded ahead.
FieldDecision DecideFields(FieldChoice choice, const AVCodecParameters &stream,
                           const AVFrame *firstFrame);

} // namespace torvane::video_tool
