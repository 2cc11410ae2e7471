// quality_measure: the quality benchmark's measures of one filtered clip, as one line of
// tab-separated fields (scripts/quality.sh gathers them into tables).
#include "clip_metrics.h"
#include "command_line/frame_size_option.h"
#include "command_line/tool_command_line.h"

#include <cstdio>

using namespace torvane::command_line;

int main(int argc, char **argv) {
    using namespace torvane::quality;
    CLI::App app{"Compares a filtered raw gbrp clip with its reference and with the filter's\n"
                 "input. Prints: psnr ssim damaged repaired% repaired% by strength 1-7, 8-15,\n"
                 "16-31, 32-63, 64+ (- where none) moved8% undamaged-moved8% partly-changed%\n"
                 "changed% moved8-pixels-per-million.\n"
                 "Definitions: docs/quality.md.",
                 "quality_measure"};
    UseToolGrammar(app, "usage: quality_measure --size WxH --reference FILE --input FILE "
                        "--output FILE");
    FrameSize size;
    std::string referencePath, inputPath, outputPath;
    AddFrameSizeOption(app, "--size", size, "frame size (required)")->required();
    app.add_option("--reference", referencePath, "the clip without damage")->required();
    app.add_option("--input", inputPath, "the clip the filter was given")->required();
    app.add_option("--output", outputPath, "the filter's output")->required();
    int exitStatus = 0;
    if (!ParseOrExit(app, argc, argv, "quality_measure", &exitStatus)) {
        return exitStatus;
    }
    std::string error;
    PlanarClip reference, input, output;
    if (!ReadPlanarClip(referencePath, size.width, size.height, reference, error) ||
        !ReadPlanarClip(inputPath, size.width, size.height, input, error) ||
        !ReadPlanarClip(outputPath, size.width, size.height, output, error)) {
        std::fprintf(stderr, "quality_measure: %s\n", error.c_str());
        return 1;
    }
    if (input.frames != reference.frames || output.frames != reference.frames) {
        std::fprintf(stderr, "quality_measure: the clips differ in length (%d, %d, %d frames)\n",
                     reference.frames, input.frames, output.frames);
        return 1;
    }
    const ClipMeasures m = MeasureClip(reference, input, output);
    auto share = [](uint64_t part, uint64_t whole) {
        return whole == 0 ? -1.0 : 100.0 * double(part) / double(whole);
    };
    std::printf("%.3f\t%.5f\t%llu\t%.2f", m.psnr, m.ssim, (unsigned long long)m.damaged,
                share(m.repaired, m.damaged));
    for (int band = 0; band < kStrengthBands; ++band) {
        const double s = share(m.repairedBy[band], m.damagedBy[band]);
        if (s < 0) {
            std::printf("\t-");
        } else {
            std::printf("\t%.2f", s);
        }
    }
    // The pixel shares with six decimals: one pixel of a long clip still shows.
    std::printf("\t%.4f\t%.4f\t%.6f\t%.6f\t%.2f\n", share(m.moved8, m.samples),
                share(m.undamagedMoved8, m.undamaged), share(m.partlyChanged, m.pixels),
                share(m.changed, m.pixels), 1e4 * share(m.movedPixels8, m.pixels));
    return 0;
}
