// quality_filter: one of our filters on a raw planar RGB clip, for the quality benchmark;
// prints the milliseconds per frame spent in the filter alone.
#include "command_line/frame_size_option.h"
#include "command_line/option_values.h"
#include "command_line/tool_command_line.h"
#include "our_clip_filters.h"

#include <cstdio>
#include <string>

using namespace torvane::command_line;

int main(int argc, char **argv) {
    using namespace torvane::quality;
    CLI::App app{"Filters a raw gbrp clip with the native library (open, closed, repair) or a\n"
                 "vertical 3-tap median (vmedian); none copies. Prints \"ms/frame X\", the\n"
                 "filter calls' time alone, best of --repeat runs.",
                 "quality_filter"};
    UseToolGrammar(app, "usage: quality_filter --size WxH --filter NAME [options]");
    FrameSize size;
    OurFilterChoice choice;
    std::string input = "-", output = "-";
    int repeat = 1;
    AddFrameSizeOption(app, "--size", size, "frame size (required)")->required();
    AddParsedOption<std::string>(app, "--filter", choice.name, ParseOurFilterName,
                                 "one of none, open, closed, repair, vmedian",
                                 "none, open, closed, repair or vmedian (required)")
        ->required()
        ->type_name("NAME");
    const auto byDefault = [](int value) { return " (default " + std::to_string(value) + ")"; };
    const struct {
        const char *name;
        int *value;
        uint64_t lo, hi;
        std::string help;
    } numbers[] = {
        {"--red", &choice.red, 0, 255, "band modes: red threshold" + byDefault(choice.red)},
        {"--green", &choice.green, 0, 255, "band modes: green threshold" + byDefault(choice.green)},
        {"--blue", &choice.blue, 0, 255, "band modes: blue threshold" + byDefault(choice.blue)},
        {"--min-height", &choice.repair.minHeight, 1, 255, "repair: minimum height"},
        {"--run-length", &choice.repair.runLength, 1, uint64_t(torvane::kMaxRepairRunLength),
         "repair: run length"},
        {"--impulse-height", &choice.repair.impulseHeight, 1, 255, "repair: impulse height"},
        {"--threads", &choice.threads, 1, 256, "engine threads (default 1)"},
    };
    for (const auto &n : numbers) {
        app.add_option(n.name, *n.value, n.help)
            ->type_name("N")
            ->transform(WholeNumber(n.lo, n.hi));
    }
    app.add_flag("--temporal", choice.temporal,
                 "repair: with the frames before and after each frame");
    app.add_flag("--fields", choice.byField,
                 "repair: filter each field (even rows, odd rows) on its own");
    app.add_flag("--interlaced", choice.repair.interlaced,
                 "repair: the frames are interlaced; decide from both fields and the whole frame");
    bool eachChannel = false;
    app.add_flag("--each-channel", eachChannel,
                 "repair: decide each channel alone instead of each pixel");
    app.add_option("--repeat", repeat, "filter the clip N times, report the best (default 1)")
        ->type_name("N")
        ->transform(WholeNumber(1, 100));
    app.add_option("--input", input, "clip to filter (default -: standard input)")
        ->type_name("FILE");
    app.add_option("--output", output, "filtered clip (default -: standard output)")
        ->type_name("FILE");
    int exitStatus = 0;
    if (!ParseOrExit(app, argc, argv, "quality_filter", &exitStatus)) {
        return exitStatus;
    }
    choice.repair.wholePixels = !eachChannel;
    std::string error;
    PlanarClip clip, filtered;
    if (!ReadPlanarClip(input, size.width, size.height, clip, error)) {
        std::fprintf(stderr, "quality_filter: %s\n", error.c_str());
        return 1;
    }
    double best = 0.0;
    for (int run = 0; run < repeat; ++run) {
        const double spent = RunOurFilter(choice, clip, filtered);
        best = run == 0 || spent < best ? spent : best;
    }
    if (!WritePlanarClip(output, filtered, error)) {
        std::fprintf(stderr, "quality_filter: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "ms/frame %.4f\n", best);
    return 0;
}
