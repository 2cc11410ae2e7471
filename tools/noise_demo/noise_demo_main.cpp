// noise_demo: one raw BGRA frame in, a PNG of it beside its filtered copy out.
#include "before_after_image.h"
#include "frame_pass.h"
#include "noise_demo_options.h"
#include "png_file.h"
#include "raw_frame_stream.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Compares the low three bytes of each pixel and adds 1 per differing byte, so one pixel counts
// for up to 3. Bits 24 to 31 are left out. b must hold at least as many pixels as a.
size_t CountChangedSamples(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b) {
    size_t changed = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        for (int shift = 0; shift < 24; shift += 8) {
            changed += ((a[i] >> shift) & 0xFFu) != ((b[i] >> shift) & 0xFFu);
        }
    }
    return changed;
}

} // namespace

int main(int argc, char **argv) {
    NoiseDemoCommand command;
    std::string error;
    if (!ParseNoiseDemoCommand(argc, argv, command, error)) {
        std::fprintf(stderr, "noise_demo: %s\n%s", error.c_str(), kNoiseDemoUsage);
        // Exit status 2 stands for a bad command line, 1 for failures further on.
        return 2;
    }
    if (command.showHelp) {
        std::fputs(kNoiseDemoUsage, stdout);
        return 0;
    }

    // An empty path means standard input, which is not opened here and so is not closed below.
    std::FILE *in = command.inputPath.empty() ? stdin : std::fopen(command.inputPath.c_str(), "rb");
    if (!in) {
        std::perror(("noise_demo: " + command.inputPath).c_str());
        return 1;
    }
    std::vector<uint32_t> noisy(PixelCount(command.size));
    const FrameReadResult read = ReadRawFrame(in, noisy.data(), FrameBytes(command.size));
    if (in != stdin) {
        std::fclose(in);
    }
    // Any status other than a whole frame ends the run before filtering, so a partly filled buffer
    // never reaches the picture.
    if (read.status != FrameReadStatus::Frame) {
        std::fprintf(stderr, "noise_demo: no whole frame in the input: %zu of %zu bytes\n",
                     read.bytesRead, FrameBytes(command.size));
        return 1;
    }

    // Same length as noisy, which CountChangedSamples relies on when it indexes both.
    std::vector<uint32_t> filtered(noisy.size());
    const int32_t width = command.size.width, height = command.size.height;
    FilterFramePortable(command.redThreshold, command.greenThreshold, command.blueThreshold,
                        noisy.data(), filtered.data(), width, height, width);

    const RgbImage picture =
        ComposeBeforeAfter(noisy.data(), filtered.data(), command.size, command.layout);
    // The summary below is printed only once the PNG has been written.
    if (!WriteRgbPng(command.outputPath, picture, error)) {
        std::fprintf(stderr, "noise_demo: %s\n", error.c_str());
        return 1;
    }
    std::printf("noise_demo: thresholds %d,%d,%d changed %zu samples; wrote %s (%dx%d)\n",
                command.redThreshold, command.greenThreshold, command.blueThreshold,
                CountChangedSamples(noisy, filtered), command.outputPath.c_str(), picture.width,
                picture.height);
    return 0;
}
