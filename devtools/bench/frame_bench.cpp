// Google Benchmark timing of the frame passes and a plain copy (native build). Ends with
// the same summary table as frame_timing, built from the fastest repetition of each.
#include "bench_cases/bench_cases.h"
#include "bench_cases/bench_content.h"
#include "bench_cases/bench_summary.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>

namespace torvane::bench {

using namespace torvane::bench_cases;

namespace {

// Both buffers are allocated and the source frame made before the loop, so only the operation
// itself is timed. All iterations read the same source and write the same destination.
void TimeOperation(benchmark::State &state, FrameSize size, Content content, Operation operation) {
    const std::vector<uint32_t> source = MakeFrame(content, size.width, size.height);
    std::vector<uint32_t> destination(source.size());
    for (auto _ : state) {
        RunOperation(operation, source.data(), destination.data(), size);
        // Nothing reads the destination afterwards, so without these two calls the compiler could
        // drop the writes, above all those of the plain copy.
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    // The library multiplies this per-iteration value by the iteration count and divides by the
    // elapsed time. A 1920x1080 frame counts 2.0736, so at 2 ms a frame the column shows about
    // 1037.
    state.counters["Mpixel"] = benchmark::Counter(double(size.width) * double(size.height) / 1e6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

// Keeps the console output (counter "Mpixel" as a rate: megapixels per second) and remembers each
// case's fastest time for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    SummaryReporter(std::map<std::string, Measurement> cases, std::vector<std::string> order)
        : ConsoleReporter(OO_Tabular), cases_(std::move(cases)), order_(std::move(order)) {}

    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // The function name is the registered name without the suffix the library appends for
            // real-time runs, so it matches the keys made by CaseName.
            auto found = cases_.find(run.run_name.function_name);
            // Mean, median and other aggregate rows arrive here too; only real iterations may
            // compete for the fastest time.
            if (run.run_type != Run::RT_Iteration || run.error_occurred || found == cases_.end()) {
                continue;
            }
            // The adjusted time is per iteration in the run's own unit: 2.5 in milliseconds,
            // divided by 1000, gives 0.0025 s.
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            Measurement &m = found->second;
            // Zero stands for "not measured yet", so the first repetition is taken whatever its
            // time.
            if (m.secondsPerFrame == 0 || seconds < m.secondsPerFrame) {
                m.secondsPerFrame = seconds;
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::vector<Measurement> measured;
        // The map sorts by name, hence the separate order list. Cases that a command-line filter
        // left out still hold zero and get no row in the summary.
        for (const std::string &name : order_) {
            if (cases_.at(name).secondsPerFrame > 0) {
                measured.push_back(cases_.at(name));
            }
        }
        std::fflush(stdout);
        std::printf("\n");
        PrintSummary(stdout, measured);
    }

  private:
    std::map<std::string, Measurement> cases_;
    std::vector<std::string> order_; // registration order, for the summary
};

std::string CaseName(FrameSize size, Content content, Operation operation) {
    std::string name = OperationName(operation);
    name += "/" + std::to_string(size.width) + "x" + std::to_string(size.height) + "/";
    // Spaces become underscores, so that a name can be typed in a filter argument without quoting.
    for (const char *c = ContentName(content); *c != '\0'; ++c) {
        name += *c == ' ' ? '_' : *c;
    }
    return name;
}

} // namespace

} // namespace torvane::bench

int main(int argc, char **argv) {
    using namespace torvane::bench;
    std::map<std::string, Measurement> cases;
    std::vector<std::string> order;
    for (const FrameSize size : kFrameSizes) {
        for (const Content content : kContents) {
            for (const Operation operation : kOperations) {
                const std::string name = CaseName(size, content, operation);
                // Real time makes wall-clock time decide the iteration count and the rate, in line
                // with the real time that ReportRuns stores.
                benchmark::RegisterBenchmark(name.c_str(), TimeOperation, size, content, operation)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
                // The zero marks the case as unmeasured. Each name needs an entry both here and in
                // the order list, as Finalize looks up every listed name with at(), which throws
                // on a missing key.
                cases[name] = {size, content, operation, 0};
                order.push_back(name);
            }
        }
    }
    // Initialize removes the flags it knows from argv, so whatever remains for the next check is a
    // mistake.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    SummaryReporter reporter(cases, order);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
