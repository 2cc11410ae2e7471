// quality_filter: one of our filters on a raw planar RGB clip, for the quality benchmark;
// prints the milliseconds per frame spent in the filter alone.
#include "frame_size_option.h"
#include "option_values.h"
#include "our_clip_filters.h"
#include "tool_command_line.h"

#include <cstdio>

// Parses the options, reads the clip, runs the chosen filter one or more times and writes the
// result. Status 1 means reading or writing failed; for the command line ParseOrExit supplies the
// status.
int main(int argc, char **argv) {
    CLI::App app{"Filters a raw gbrp clip with the native engine (open, closed, repair) or a\n"
                 "vertical 3-tap median (vmedian); none copies. Prints \"ms/frame X\", the\n"
                 "filter calls' time alone, best of --repeat runs.",
                 "quality_filter"};
    UseToolGrammar(app, "usage: quality_filter --size WxH --filter NAME [options]");
    FrameSize size;
    OurFilterChoice choice;
    std::string input = "-", output = "-";
    int repeat = 1;
    // The options bind to the locals above by reference, so these hold only their defaults until
    // ParseOrExit has run.
    AddFrameSizeOption(app, "--size", size, "frame size (required)")->required();
    app.add_option("--filter", choice.name, "none, open, closed, repair or vmedian (required)")
        ->required()
        ->check(CLI::IsMember({"none", "open", "closed", "repair", "vmedian"}));
    // CLI::Range includes both ends, so 0 and 255 are accepted.
    app.add_option("--red", choice.red, "band modes: red threshold (default 24)")
        ->check(CLI::Range(0, 255));
    app.add_option("--green", choice.green, "band modes: green threshold (default 24)")
        ->check(CLI::Range(0, 255));
    app.add_option("--blue", choice.blue, "band modes: blue threshold (default 32)")
        ->check(CLI::Range(0, 255));
    app.add_option("--min-height", choice.repair.minHeight, "repair: minimum height")
        ->check(CLI::Range(1, 255));
    app.add_option("--run-length", choice.repair.runLength, "repair: run length")
        ->check(CLI::Range(1, torvane::kMaxRepairRunLength));
    app.add_option("--impulse-height", choice.repair.impulseHeight, "repair: impulse height")
        ->check(CLI::Range(1, 255));
    app.add_option("--threads", choice.threads, "engine threads (default 1)")
        ->check(CLI::Range(1, 256));
    // transform, unlike check, may replace the argument's text before it is converted to an int.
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
    std::string error;
    PlanarClip clip, filtered;
    if (!ReadPlanarClip(input, size.width, size.height, clip, error)) {
        std::fprintf(stderr, "quality_filter: %s\n", error.c_str());
        return 1;
    }
    double best = 0.0;
    for (int run = 0; run < repeat; ++run) {
        const double spent = RunOurFilter(choice, clip, filtered);
        // Keeps the smallest time. The first run is taken whatever it took, since best starts at
        // 0.0, which no real time would undercut: 4.2, 3.9, 4.0 ends at 3.9.
        best = run == 0 || spent < best ? spent : best;
    }
    // Saves filtered as the last run left it; that run need not be the fastest one.
    if (!WritePlanarClip(output, filtered, error)) {
        std::fprintf(stderr, "quality_filter: %s\n", error.c_str());
        return 1;
    }
    // Goes to stderr because stdout may be carrying the clip.
    std::fprintf(stderr, "ms/frame %.4f\n", best);
    return 0;
}
