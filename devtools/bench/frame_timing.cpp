// Times the frame passes and a plain copy without any benchmark library, so that it runs
// in the 32-bit Windows build (under Wine): each figure is the best of several runs.
//   frame_timing [--runs N] [--seconds S]
#include "bench_cases/bench_cases.h"
#include "bench_cases/bench_content.h"
#include "bench_cases/bench_summary.h"
#include "bench_cases/call_timing.h"
#include "command_line/option_values.h"
#include "command_line/tool_command_line.h"

#include <CLI/CLI.hpp>

#include <cstdio>

namespace torvane::bench {

using namespace torvane::command_line;
using namespace torvane::bench_cases;

namespace {

// The initial values are the defaults when an option is absent; the help texts in DeclareOptions
// repeat them and must be changed along with them.
struct TimingOptions {
    int runs = 7;
    double secondsPerRun = 0.3;
};

// The parser keeps references to the fields of `options` and writes to them during parsing, so the
// struct must live until then.
void DeclareOptions(CLI::App &app, TimingOptions &options) {
    UseToolGrammar(app, "usage: frame_timing [--runs N] [--seconds S]");
    // BestSecondsPerFrame needs at least one run: with none it would return its initial 0 as the
    // best time.
    app.add_option("--runs", options.runs, "runs per figure, the best one counts (default 7)")
        ->type_name("N")
        ->transform(WholeNumber(1, 1000));
    app.add_option("--seconds", options.secondsPerRun, "length of each run (default 0.3)")
        ->type_name("S")
        ->check(Number(0.001, 60));
}

// Frames per run until the run has lasted its time; the best run's time per frame.
double BestSecondsPerFrame(Operation operation, const uint32_t *source, uint32_t *destination,
                           FrameSize size, const TimingOptions &options) {
    // This call is not timed; it also touches the pages of the destination, so that their first
    // use does not count against the first run.
    RunOperation(operation, source, destination, size); // warm the caches
    double best = 0;
    for (int run = 0; run < options.runs; ++run) {
        const double perFrame = SecondsPerCall(
            [&] { RunOperation(operation, source, destination, size); }, options.secondsPerRun);
        // The first run is taken unconditionally, since the initial 0 would beat any real time.
        // The minimum is used because interruptions can only make a run slower.
        if (run == 0 || perFrame < best) {
            best = perFrame;
        }
    }
    return best;
}

} // namespace

} // namespace torvane::bench

int main(int argc, char **argv) {
    using namespace torvane::bench;
    TimingOptions options;
    CLI::App app{
        "Times the frame passes and a plain copy; each figure is the best of several runs.",
        "frame_timing"};
    DeclareOptions(app, options);
    int exitStatus = 0;
    // On false the program ends at once with the status the parser chose, before anything is
    // measured.
    if (!ParseOrExit(app, argc, argv, "frame_timing", &exitStatus)) {
        return exitStatus;
    }
    std::printf("best of %d runs of %.2f s each, thresholds red %d green %d blue %d\n",
                options.runs, options.secondsPerRun, kRedThreshold, kGreenThreshold,
                kBlueThreshold);
    std::vector<Measurement> measurements;
    for (const FrameSize size : kFrameSizes) {
        for (const Content content : kContents) {
            // One source and one destination serve all operations of this size and content, so
            // their figures compare the same pixels at the same addresses.
            const std::vector<uint32_t> source = MakeFrame(content, size.width, size.height);
            std::vector<uint32_t> destination(source.size());
            std::printf("%dx%d %s: %.1f%% of channel samples are spikes\n", int(size.width),
                        int(size.height), ContentName(content), 100 * SpikeShare(source, size));
            // Measuring takes a while (7 runs of 0.3 s are about 2 s per operation by default), so
            // the line is pushed out first to show progress even through a pipe.
            std::fflush(stdout);
            for (const Operation operation : kOperations) {
                // The results are added in loop order and printed together at the end, which keeps
                // the table apart from the progress lines.
                measurements.push_back({size, content, operation,
                                        BestSecondsPerFrame(operation, source.data(),
                                                            destination.data(), size, options)});
            }
        }
    }
    std::printf("\n");
    PrintSummary(stdout, measurements);
    return 0;
}
