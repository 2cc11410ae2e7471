#pragma once
// Whether what an encoder wrote decodes back to the picture it was given, sample for sample.
// A lossless encoder's settings are proven on a test picture of the video's size before a
// file is begun, and the first frame of the file is checked again: FFV1 in this FFmpeg
// accepts settings for some sizes that it then stores wrongly.
#include "frames/av_handles.h"

namespace torvane::video_tool {

// True for an encoder whose codec keeps every sample (lossless, and never lossy).
bool PromisesEverySample(const AVCodecContext &encoder);

// A picture of format and size whose samples vary from place to place and plane to plane.
Frame TestPicture(AVPixelFormat format, int width, int height);

// A copy of frame with buffers of its own.
Frame CopyPicture(const AVFrame &frame);

// Decodes packet, the first one the opened encoder made, as that encoder's stream and
// compares it with picture; false when it does not decode or a sample differs. Padding
// (the X byte of bgr0) is not compared.
bool DecodesBack(const AVCodecContext &encoder, const AVPacket &packet, const AVFrame &picture);

} // namespace torvane::video_tool
