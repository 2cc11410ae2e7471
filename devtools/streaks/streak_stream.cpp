#include "streak_stream.h"

#include "raw_frame_stream.h"

#include <vector>

namespace torvane::streaks {

using namespace torvane::command_line;

StreamReport InjectStreaksIntoStream(std::FILE *in, std::FILE *out, FrameSize size,
                                     const LineNoiseOptions &options) {
    StreamReport report;
    std::vector<uint32_t> pixels(PixelCount(size));
    ChangeMask changed;
    const size_t frameBytes = FrameBytes(size);
    const BgraFrame frame{pixels.data(), size.width, size.height, size.width};

    for (;;) {
        const FrameReadResult read = ReadRawFrame(in, pixels.data(), frameBytes);
        if (read.status == FrameReadStatus::End) {
            break;
        }
        if (read.status == FrameReadStatus::Failed) {
            report.error = "read error in frame " + std::to_string(report.framesWritten);
            break;
        }
        if (read.status == FrameReadStatus::ShortFrame) {
            report.error = "input ends inside frame " + std::to_string(report.framesWritten) +
                           ": " + std::to_string(read.bytesRead) + " of " +
                           std::to_string(frameBytes) + " bytes (is --size right?)";
            break;
        }
        InjectLineNoise(options, report.framesWritten, frame, changed);
        if (!WriteRawFrame(out, pixels.data(), frameBytes)) {
            report.error = "write error in frame " + std::to_string(report.framesWritten);
            break;
        }
        ++report.framesWritten;
    }
    if (report.error.empty() && std::fflush(out) != 0) {
        report.error = "write error at the end of the stream";
    }
    return report;
}

} // namespace torvane::streaks
