#pragma once
// --mask: the picture of the replaced samples as a video of its own, time stamps kept.
#include "media/output_file.h"
#include "media/video_encoder.h"
#include "options/output_choice.h"
#include "output_safety/temp_output.h"

#include <string>

namespace torvane::video_tool {

class MaskOutput {
  public:
    // Throws ToolError (kExitUnwritableOutput) before any work when path cannot be written.
    MaskOutput(const std::string &path, const AVStream &inputVideo, const VideoSource &source);
    void Write(const AVFrame &mask);
    void Finish(); // flushes and writes the end of the file
    // Renames the finished file into place; throws ToolError (kExitUnwritableOutput).
    void Commit();

  private:
    OutputChoice choice_; // first: a name of no known format is refused before any file
    TempOutput temp_;
    OutputFile file_;
    VideoEncoder encoder_;
};

} // namespace torvane::video_tool
