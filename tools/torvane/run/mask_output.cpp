#include "mask_output.h"

#include "base/exit_status.h"
#include "base/tool_error.h"
#include "media/stream_mapping.h"
#include "options/output_choice.h"

namespace torvane::video_tool {

namespace {

OutputChoice MaskChoice(const std::string &path) {
    OutputChoice choice;
    if (!ChooseOutput(path, &choice)) {
        throw ToolError(kExitUnwritableOutput, "cannot tell the mask's format from its name " +
                                                   path +
                                                   " (use an extension of the table in --help)");
    }
    return choice;
}

} // namespace

MaskOutput::MaskOutput(const std::string &path, const AVStream &inputVideo,
                       const VideoSource &source)
    : choice_(MaskChoice(path)), temp_(path), file_(temp_.path(), choice_.muxer),
      encoder_(choice_.encoder, std::nullopt, choice_.defaultCrf, source, file_.format()) {
    AddVideoOnly(inputVideo, *encoder_.context(), &file_);
    RefuseUnstreamable(temp_.place(), choice_, "--mask");
    file_.Open();
}

void MaskOutput::Write(const AVFrame &mask) {
    encoder_.Encode(
        &mask, [this](AVPacket *packet) { file_.Write(packet, encoder_.context()->time_base, 0); });
}

void MaskOutput::Finish() {
    encoder_.Encode(nullptr, [this](AVPacket *packet) {
        file_.Write(packet, encoder_.context()->time_base, 0);
    });
    file_.Finish();
}

void MaskOutput::Commit() {
    temp_.Commit();
}

} // namespace torvane::video_tool
