// torvane_check: the native engine's kernels against the plain reference and the module's
// passes on random frames, or, with --bench, their speed against a copy and the module.
//   torvane_check [--seed N] [--cases N] [--case N]
//   torvane_check --bench [--threads N] [--seconds S] [--runs N]
// TORVANE_CPU=plain|sse2|avx2 lowers the highest kernel level either mode uses.
#include "command_line.h"
#include "exact_check.h"
#include "kernel_bench.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char *kUsage =
    "usage: torvane_check [--seed N] [--cases N] [--case N]\n"
    "       torvane_check --bench [--threads N] [--seconds S] [--runs N]\n";

struct Options {
    bool help = false;
    bool bench = false;
    torvane::check::CheckRun check;
    torvane::check::BenchRun benchRun;
};

bool Apply(Options &options, const std::string &name, const char *value) {
    long long number = 0;
    if (name == "--help") {
        options.help = true;
        return true;
    }
    if (name == "--bench") {
        options.bench = true;
        return true;
    }
    if (name == "--seconds") {
        // Tenths of a second are enough: "0.2" as 2 tenths.
        const std::string text = value;
        const size_t point = text.find('.');
        long long whole = 0, tenths = 0;
        if (point == std::string::npos) {
            if (!ParseWholeNumber(value, 1, 100, whole)) {
                return false;
            }
        } else if (!(point == 0 ||
                     ParseWholeNumber(text.substr(0, point).c_str(), 0, 100, whole)) ||
                   text.size() != point + 2 ||
                   !ParseWholeNumber(text.substr(point + 1).c_str(), 0, 9, tenths)) {
            return false;
        }
        options.benchRun.seconds = double(whole) + double(tenths) / 10;
        return options.benchRun.seconds > 0;
    }
    if (!ParseWholeNumber(value, 0, (1ll << 62), number)) {
        return false;
    }
    if (name == "--seed") {
        options.check.seed = uint64_t(number);
    } else if (name == "--cases") {
        options.check.cases = int(number < 100000000 ? number : 100000000);
    } else if (name == "--case") {
        options.check.onlyCase = int(number < 100000000 ? number : 100000000);
    } else if (name == "--threads") {
        if (number < 1 || number > 256) {
            return false;
        }
        options.benchRun.threads = int(number);
    } else if (name == "--runs") {
        if (number < 1 || number > 1000) {
            return false;
        }
        options.benchRun.runs = int(number);
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    Options options;
    std::string error;
    const OptionNames names{{"--help", "--bench"},
                            {"--seed", "--cases", "--case", "--threads", "--seconds", "--runs"}};
    if (!WalkOptions(
            argc, argv, names,
            [&](const std::string &name, const char *value) { return Apply(options, name, value); },
            error)) {
        std::fprintf(stderr, "torvane_check: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (options.help) {
        std::printf("%s", kUsage);
        return 0;
    }
    if (options.bench) {
        return torvane::check::RunKernelBench(options.benchRun, stdout) ? 0 : 1;
    }
    return torvane::check::RunExactCheck(options.check, stdout) ? 0 : 1;
}
