// frei0r_bench: the frei0r plug-in loaded as hosts load it, at its defaults (repair mode,
// one native thread per core), on 1920x1080 BGRA frames, against a single-thread copy of
// the same frame, timed in turn within each run, best of several: the bounds a host's
// frame rate needs, printed met or MISSED; back to back and paced as at a frame rate.
//   frei0r_bench [--plugin PATH] [--seconds S] [--runs N]
// --plugin: another build's torvane.so, to compare builds (default: this build's).
#include "bench_cases/bench_content.h"
#include "bench_cases/call_timing.h"
#include "command_line/option_values.h"
#include "command_line/tool_command_line.h"
#include "loaded_plugin.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace torvane::bench_cases;
using namespace torvane::command_line;

namespace {

constexpr const char *kUsage = "usage: frei0r_bench [--plugin PATH] [--seconds S] [--runs N]";
constexpr int kWidth = 1920, kHeight = 1080;

struct Bound {
    Content content;
    double goal; // at most this many times the copy's time
};
constexpr Bound kBounds[] = {{Content::Flat, 1.5}, {Content::MildNoise, 3.0}};

struct Timing {
    double copy = 0, plugin = 0, pacedCopy = 0, pacedPlugin = 0;
};

Timing TimeContent(PluginInstance &instance, Content content, int runs, double seconds) {
    const std::vector<uint32_t> source = MakeFrame(content, kWidth, kHeight);
    std::vector<uint32_t> destination(source.size());
    auto copy = [&] { std::memcpy(destination.data(), source.data(), source.size() * 4); };
    auto filter = [&] { instance.Update(source.data(), destination.data()); };
    filter(); // the plug-in makes its filter at the first frame
    Timing best;
    for (int r = 0; r < runs; ++r) {
        KeepBest(best.copy, SecondsPerCall(copy, seconds), r);
        KeepBest(best.plugin, SecondsPerCall(filter, seconds), r);
        KeepBest(best.pacedCopy, SecondsPerPacedCall(copy, kFrameInterval, seconds), r);
        KeepBest(best.pacedPlugin, SecondsPerPacedCall(filter, kFrameInterval, seconds), r);
    }
    return best;
}

} // namespace

int main(int argc, char **argv) {
    double seconds = 0.2;
    int runs = 5;
    std::string path = VT_FREI0R_PLUGIN;
    CLI::App app;
    UseToolGrammar(app, kUsage);
    app.add_option("--plugin", path, "the plug-in to load")->type_name("PATH");
    app.add_option("--seconds", seconds, "time per measurement")
        ->type_name("S")
        ->check(Number(0.001, 100));
    app.add_option("--runs", runs, "measurements per row, the best counts")
        ->type_name("N")
        ->transform(WholeNumber(1, 1000));
    int exitStatus = 0;
    if (!ParseOrExit(app, argc, argv, "frei0r_bench", &exitStatus)) {
        return exitStatus;
    }
    LoadedPlugin plugin(path.c_str());
    if (!plugin.Complete() || plugin.init() != 1) {
        std::fprintf(stderr, "frei0r_bench: cannot load %s\n", path.c_str());
        return 1;
    }
    {
        PluginInstance instance(plugin, kWidth, kHeight);
        std::printf(
            "frei0r plug-in %s at its defaults, BGRA %dx%d, against a single-thread "
            "copy; best of %d runs of %.1f s, in turn within each run; paced: a pause of a 60 fps "
            "frame interval before each frame and each copy (pcopy)\n",
            path.c_str(), kWidth, kHeight, runs, seconds);
        std::printf("%-11s %9s %10s %8s %9s %9s %8s\n", "content", "copy ms", "plug-in ms",
                    "x copy", "paced ms", "pcopy ms", "paced x");
        std::vector<std::string> verdicts;
        for (const Bound &bound : kBounds) {
            const Timing t = TimeContent(instance, bound.content, runs, seconds);
            const double pacedRatio = t.pacedPlugin / t.pacedCopy;
            const double ratio = std::max(t.plugin / t.copy, pacedRatio);
            std::printf("%-11s %9.3f %10.3f %8.2f %9.3f %9.3f %8.2f\n", ContentName(bound.content),
                        t.copy * 1e3, t.plugin * 1e3, t.plugin / t.copy, t.pacedPlugin * 1e3,
                        t.pacedCopy * 1e3, pacedRatio);
            char line[160];
            std::snprintf(
                line, sizeof line, "target %-40s %6.2fx (at most %.1fx) %s",
                (std::string(ContentName(bound.content)) + ": plug-in time over copy, the worse")
                    .c_str(),
                ratio, bound.goal, ratio <= bound.goal ? "met" : "MISSED");
            verdicts.push_back(line);
            std::fflush(stdout);
        }
        for (const std::string &v : verdicts) {
            std::printf("%s\n", v.c_str());
        }
    }
    plugin.deinit();
    return 0;
}
