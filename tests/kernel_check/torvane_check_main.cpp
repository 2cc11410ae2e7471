// torvane_check: the native library's kernels one by one against the plain reference on
// random rows, then whole runs against the plain reference and the module's passes on random
// frames; or, with --bench, their speed against a copy, the module and the plain kernels.
//   torvane_check [--seed N] [--cases N] [--case N]
//   torvane_check --bench [--threads N] [--seconds S] [--runs N]
// TORVANE_CPU=plain|sse2|avx2 lowers the highest kernel level either mode uses.
#include "command_line/option_values.h"
#include "command_line/tool_command_line.h"
#include "exact_check.h"
#include "kernel_bench.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

using namespace torvane::command_line;

namespace {

constexpr const char *kUsage =
    "usage: torvane_check [--seed N] [--cases N] [--case N]\n"
    "       torvane_check --bench [--threads N] [--seconds S] [--runs N]";

struct Options {
    bool bench = false;
    torvane::check::CheckRun check;
    torvane::check::BenchRun benchRun;
};

void DeclareOptions(CLI::App &app, Options &options) {
    UseToolGrammar(app, kUsage);
    app.add_option("--seed", options.check.seed, "seed of the random rows and frames")
        ->type_name("N")
        ->transform(WholeNumber(0, UINT64_MAX));
    app.add_option("--cases", options.check.cases,
                   "how many random rows per kernel, and frames, to check")
        ->type_name("N")
        ->transform(WholeNumber(0, 100000000));
    app.add_option("--case", options.check.onlyCase,
                   "check only this row and frame of the seed's run")
        ->type_name("N")
        ->transform(WholeNumber(0, 100000000));
    app.add_flag("--bench", options.bench, "time the kernels instead of checking them");
    app.add_option("--threads", options.benchRun.threads, "threads of the many-thread rows")
        ->type_name("N")
        ->transform(WholeNumber(1, 256));
    app.add_option("--seconds", options.benchRun.seconds, "time per measurement")
        ->type_name("S")
        ->check(Number(0.001, 100));
    app.add_option("--runs", options.benchRun.runs, "measurements per row, the best counts")
        ->type_name("N")
        ->transform(WholeNumber(1, 1000));
}

} // namespace

int main(int argc, char **argv) {
    Options options;
    CLI::App app;
    DeclareOptions(app, options);
    int exitStatus = 0;
    if (!ParseOrExit(app, argc, argv, "torvane_check", &exitStatus)) {
        return exitStatus;
    }
    if (options.bench) {
        return torvane::check::RunKernelBench(options.benchRun, stdout) ? 0 : 1;
    }
    return torvane::check::RunExactCheck(options.check, stdout) ? 0 : 1;
}
