#pragma once

namespace torvane::video_tool {

// torvane's exit statuses, one per kind of failure, so scripts can tell them apart.

constexpr int kExitSuccess = 0;
constexpr int kExitFailed = 1;            // decoding, filtering or encoding failed midway
constexpr int kExitBadOptions = 2;        // the command line is wrong
constexpr int kExitUnreadableInput = 3;   // the input cannot be opened or read as media
constexpr int kExitNoVideo = 4;           // the input has no video stream
constexpr int kExitUnsupportedFormat = 5; // no decoder, or a pixel format nothing converts
constexpr int kExitUnwritableOutput = 6;  // the output cannot be made as asked
constexpr int kExitNoFrames = 7;          // the video stream gave no frame
constexpr int kExitModuleBackend = 8;      // frame_host or Wine failed
constexpr int kExitInterrupted = 130;     // SIGINT (128 + 2)
constexpr int kExitTerminated = 143;      // SIGTERM (128 + 15)

} // namespace torvane::video_tool
