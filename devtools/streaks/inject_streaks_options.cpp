#include "inject_streaks_options.h"

#include "command_line/frame_size_option.h"
#include "command_line/option_values.h"
#include "command_line/tool_command_line.h"

#include <CLI/CLI.hpp>

namespace torvane::streaks {

using namespace torvane::command_line;

namespace {

const char kUsage[] = "usage: inject_streaks --size WxH [options] < frames.bgra > noisy.bgra";

const char kDescription[] =
    "Adds one-row line noise to raw BGRA frames (bytes B, G, R, A; ffmpeg's bgra), frame\n"
    "by frame: horizontal streaks (a segment of one row shifted brighter or darker) and\n"
    "sparse speckle (one to three pixels of one row). Half the noise shifts all three\n"
    "channels, half a single channel. The first and last row and the fourth byte of each\n"
    "pixel are never changed. The same seed gives the same noise.";

const char kFooter[] =
    "A frame left short at the end of the input is reported and the exit status is 1;\n"
    "a bad command line exits with status 2.";

constexpr uint64_t kMaxShift = 255;

struct AmplitudeRange {
    int32_t lo = 0, hi = 0;
};

// "LO:HI" with 1 <= LO <= HI <= 255, or "N" for N:N.
bool ParseAmplitude(const std::string &text, AmplitudeRange &range) {
    const size_t colon = text.find(':');
    const std::string first = text.substr(0, colon);
    const std::string second = colon == std::string::npos ? first : text.substr(colon + 1);
    uint64_t lo = 0, hi = 0;
    if (!ReadWholeNumber(first, 1, kMaxShift, lo) || !ReadWholeNumber(second, lo, kMaxShift, hi)) {
        return false;
    }
    range.lo = int32_t(lo);
    range.hi = int32_t(hi);
    return true;
}

// Declares every option on `app`, each storing into `c` or `amplitude`.
void DeclareOptions(CLI::App &app, InjectStreaksCommand &c, AmplitudeRange &amplitude) {
    UseToolGrammar(app, kUsage);
    app.footer(kFooter);
    AddFrameSizeOption(app, "--size", c.size, "frame size in pixels (required)")->required();
    app.add_option("--input", c.inputPath, "read frames from FILE (none or -: standard input)")
        ->type_name("FILE");
    app.add_option("--output", c.outputPath, "write frames to FILE (none or -: standard output)")
        ->type_name("FILE");
    app.add_option("--seed", c.noise.seed, "seed of the noise (default 1)")
        ->type_name("N")
        ->transform(WholeNumber(0, UINT64_MAX));
    AddParsedOption<AmplitudeRange>(
        app, "--amplitude", amplitude, ParseAmplitude, "LO:HI or N with 1 <= LO <= HI <= 255",
        "shift per sample, drawn from LO to HI, 1..255 (default 10:22);\n"
        "a single number N means N:N. The filter removes shifts up to\n"
        "its thresholds (default red 24, green 24, blue 32).")
        ->type_name("LO:HI");
    app.add_option("--streaks", c.noise.streaksPer100Rows,
                   "streaks per 100 rows, 0..100 (default 10)")
        ->type_name("N")
        ->check(Number(0, 100));
    app.add_option("--speckle", c.noise.specklesPer10000Pixels,
                   "speckles per 10000 pixels, 0..10000 (default 10)")
        ->type_name("N")
        ->check(Number(0, 10000));
}

} // namespace

std::string InjectStreaksUsage() {
    CLI::App app{kDescription, "inject_streaks"};
    InjectStreaksCommand command;
    AmplitudeRange amplitude;
    DeclareOptions(app, command, amplitude);
    return app.help();
}

bool ParseInjectStreaksCommand(int argc, const char *const *argv, InjectStreaksCommand &command,
                               std::string &error) {
    CLI::App app{kDescription, "inject_streaks"};
    InjectStreaksCommand parsed;
    AmplitudeRange amplitude{parsed.noise.amplitudeMin, parsed.noise.amplitudeMax};
    DeclareOptions(app, parsed, amplitude);
    switch (ParseToolCommandLine(app, argc, argv, error)) {
    case CommandLineOutcome::ShowHelp:
        command = InjectStreaksCommand();
        command.showHelp = true;
        return true;
    case CommandLineOutcome::UsageError:
        return false;
    case CommandLineOutcome::Run:
        break;
    }
    // "-" names the standard stream, as the default does.
    for (std::string *path : {&parsed.inputPath, &parsed.outputPath}) {
        if (*path == "-") {
            path->clear();
        }
    }
    parsed.noise.amplitudeMin = amplitude.lo;
    parsed.noise.amplitudeMax = amplitude.hi;
    command = parsed;
    return true;
}

} // namespace torvane::streaks
