#pragma once
// The GStreamer element torvane: a video filter on the frame's own format (frame_views.h),
// with the filter's mode, thresholds, repair settings, fields and the temporal repair as
// properties. The temporal repair holds one frame (held_frames.h), so the element adds one
// frame of latency; flushes drop what it holds, and the end of the stream, a new segment and
// new caps send it on first.
#include <gst/gst.h>

G_BEGIN_DECLS

#define TORVANE_TYPE_ELEMENT (torvane_element_get_type())
GType torvane_element_get_type(void);

G_END_DECLS
