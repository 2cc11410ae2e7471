#include "tool_options.h"

#include "base/exit_status.h"
#include "build_features.h"
#include "command_line/option_values.h"
#include "command_line/tool_command_line.h"
#include "output_choice.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace torvane::video_tool {

using namespace torvane::command_line;

namespace {

const char kUsage[] = "usage: torvane IN OUT [options]\n"
                      "       torvane batch LIST OUTDIR [options]   (every video of a list: see\n"
                      "                                             torvane batch --help)";

const char kDescription[] =
    "Removes one-row spikes (dropout streaks, line noise) from the video of IN, column by\n"
    "column in each plane, and writes OUT with everything else of IN kept: pixel format,\n"
    "time stamps, rotation, aspect, colour tags, field order, alpha, audio, subtitles,\n"
    "chapters and metadata. By default (--mode repair) a streak or an impulse is clamped\n"
    "into the range of the samples above and below it, or, where the frames before and\n"
    "after agree, at its place or moved with the picture, given their samples; in the\n"
    "module's rule (--mode open or closed) a sample is replaced by the mean of the nearby\n"
    "samples of its column that lie within its plane's threshold of it. OUT appears only\n"
    "when the whole run has succeeded; an existing OUT is replaced.\n";

// One line per exit status: its code, then its meaning.
std::string ExitStatusText() {
    std::string text;
    for (const ExitStatus &status : kExitStatuses) {
        if (status.code == kExitModuleEngine && !kHasModuleEngine) {
            continue;
        }
        std::string code = std::to_string(status.code);
        code.resize(5, ' ');
        text += "  " + code + status.meaning + "\n";
    }
    return text;
}

std::string EnginesText() {
    if (!kHasModuleEngine) {
        return "";
    }
    return "Engines: native (default) filters in the video's own pixel format; module runs\n"
           "the frames, as BGRA, through VideoTorvane.prm under Wine by frame_host.exe, found\n"
           "by --host, else TORVANE_FRAME_HOST, else ../lib/torvane/frame_host.exe beside the\n"
           "torvane program; the module lies beside frame_host.exe. Its Wine prefix is\n"
           "TORVANE_WINEPREFIX, else torvane/wine-prefix in the user's cache folder, made on\n"
           "first use.\n"
           "\n";
}

std::string Footer() {
    return "\nThresholds, for --mode open and closed (--mode repair refuses them), are in 8-bit\n"
           "units (0 to 255) and scaled to the plane's depth (x4 at 10 bits). Larger values catch\n"
           "stronger spikes and touch more fine detail. For RGB the defaults are the module's\n"
           "own: red " +
           std::to_string(kDefaultRedThreshold) + ", green " +
           std::to_string(kDefaultGreenThreshold) + ", blue " +
           std::to_string(kDefaultBlueThreshold) + ". For YUV they are luma " +
           std::to_string(kDefaultLumaThreshold) + " and chroma " +
           std::to_string(kDefaultChromaThreshold) +
           ", from\n"
           "measurements of streaks added to a clean clip: on streaks 10 to 22 strong the best\n"
           "luma threshold was 20, on streaks 16 to 40 it was 32, and the best chroma threshold\n"
           "about two thirds of it, as a streak shifts chroma less than luma. Alpha is never\n"
           "changed.\n"
           "\n"
           "Output by OUT's extension (--codec and --crf override the codec):\n" +
           OutputTableText() + "\n" + EnginesText() + "Exit status:\n" + ExitStatusText();
}

// A word option whose value picks one of a few choices.
template <typename Choice>
CLI::Option *AddChoice(CLI::App &app, const char *name, Choice *target,
                       const std::map<std::string, Choice> &choices, const std::string &what) {
    std::vector<std::string> names;
    std::string oneOf = "one of";
    for (const auto &entry : choices) {
        names.push_back(entry.first);
        oneOf += (names.size() == 1 ? " " : ", ") + entry.first;
    }
    return app
        .add_option_function<std::string>(
            name, [target, choices](const std::string &value) { *target = choices.at(value); },
            what)
        ->check(CLI::Validator(
            [names, oneOf](std::string &text) {
                for (const std::string &known : names) {
                    if (text == known) {
                        return std::string();
                    }
                }
                return NotA(text, oneOf);
            },
            ""));
}

CLI::Option *AddThreshold(CLI::App &app, const char *name, std::optional<int> *target,
                          const std::string &what) {
    return app
        .add_option_function<int>(
            name, [target](const int &value) { *target = value; }, what)
        ->transform(WholeNumber(0, 255))
        ->type_name("N");
}

// The mode when --mode is not given: repair, made for tape damage, except where the
// command line asks for the module's rule: the module engine runs nothing else, and a
// threshold is a setting of that rule alone.
void ChooseModeByDefault(ToolOptions *parsed) {
    if (parsed->engine == EngineKind::Module) {
        parsed->mode = torvane::kModuleMode;
    } else if (parsed->thresholds.AnyRgb() || parsed->thresholds.AnyYuv()) {
        parsed->mode = torvane::kModuleMode;
        parsed->modeNote = "a threshold was given without --mode: the open band (the module's "
                           "rule) filters; the default, repair, takes no thresholds";
    }
}

// The threshold options given, as "--luma and --chroma"; empty when none was.
std::string GivenThresholds(const ThresholdOptions &t) {
    const std::pair<const char *, const std::optional<int> *> options[] = {
        {"--red", &t.red},       {"--green", &t.green}, {"--blue", &t.blue}, {"--luma", &t.luma},
        {"--chroma", &t.chroma}, {"--cb", &t.cb},       {"--cr", &t.cr}};
    std::vector<std::string> given;
    for (const auto &option : options) {
        if (option.second->has_value()) {
            given.push_back(option.first);
        }
    }
    std::string text;
    for (size_t i = 0; i < given.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == given.size() ? " and " : ", ") + given[i];
    }
    return text;
}

// Options that do not go together, refused inside the parse as CLI11 refuses a bad value:
// the same message layout and the same status.
void RefuseConflicts(const ToolOptions &parsed) {
    if (parsed.engine == EngineKind::Module && parsed.thresholds.AnyYuv()) {
        throw CLI::ValidationError("the module engine filters BGRA: give --red, --green, "
                                   "--blue, not --luma, --chroma, --cb or --cr");
    }
    if (parsed.repairGiven && parsed.mode != torvane::Mode::Repair) {
        throw CLI::ValidationError(
            "--min-height, --run-length and --impulse-height are for --mode repair");
    }
    if (parsed.temporal && parsed.engine == EngineKind::Module) {
        throw CLI::ValidationError("--temporal on is for the native engine: the module engine "
                                   "runs the open band only, frame by frame");
    }
    if (parsed.temporal && parsed.mode != torvane::Mode::Repair) {
        throw CLI::ValidationError("--temporal on is for --mode repair: the open and closed band "
                                   "filter each frame alone");
    }
    if (parsed.engine == EngineKind::Module && parsed.mode != torvane::kModuleMode) {
        throw CLI::ValidationError("the module engine runs the open band only");
    }
    // Without --mode a threshold has chosen the open band already: repair here was asked for.
    const std::string thresholds = GivenThresholds(parsed.thresholds);
    if (parsed.mode == torvane::Mode::Repair && !thresholds.empty()) {
        throw CLI::ValidationError(thresholds + ": the thresholds are for --mode open and closed; "
                                                "the repair mode uses none");
    }
}

static_assert(kExitBadOptions == kUsageErrorStatus,
              "a bad command line ends torvane as it ends every tool");

void AddEngineOption(CLI::App &app, ToolOptions &parsed) {
    if (!kHasModuleEngine) {
        return;
    }
    const std::map<std::string, EngineKind> engines{{"native", EngineKind::Native},
                                                    {"module", EngineKind::Module}};
    AddChoice(app, "--engine", &parsed.engine, engines, "native (default) or module")
        ->type_name("native|module");
}

CLI::Option *AddModeOption(CLI::App &app, ToolOptions &parsed) {
    const std::map<std::string, torvane::Mode> modes{{"open", torvane::kModuleMode},
                                                     {"closed", torvane::Mode::Closed},
                                                     {"repair", torvane::Mode::Repair}};
    return AddChoice(app, "--mode", &parsed.mode, modes,
                     std::string("repair (default), for tape damage: strong streaks and\n"
                                 "impulses clamped into the rows around them (not the module's\n"
                                 "rule; it takes no thresholds); open: the module's rule\n"
                                 "on every processor, to match its output or with tuned\n") +
                         (kHasModuleEngine
                              ? "thresholds (the default with --engine module or a threshold\n"
                                "option): only samples strictly inside the threshold count as\n"
                                "neighbours; closed: the bound counts too"
                              : "thresholds (the default with a threshold option): only samples\n"
                                "strictly inside the threshold count as neighbours; closed: the\n"
                                "bound counts too"))
        ->type_name("open|closed|repair");
}

// The repair mode's settings, then --temporal, which it returns.
CLI::Option *AddRepairOptions(CLI::App &app, ToolOptions &parsed) {
    const torvane::RepairSettings repairDefaults;
    const auto addRepair = [&](const char *name, int *target, uint64_t hi,
                               const std::string &what) {
        app.add_option_function<int>(
               name,
               [target, &parsed](const int &value) {
                   *target = value;
                   parsed.repairGiven = true;
               },
               what)
            ->transform(WholeNumber(1, hi))
            ->type_name("N");
    };
    addRepair("--min-height", &parsed.repair.minHeight, 255,
              "repair: how far, in 8-bit levels, a sample must stand out of the\n"
              "samples above and below it to count (default " +
                  std::to_string(repairDefaults.minHeight) + ")");
    addRepair("--run-length", &parsed.repair.runLength, torvane::kMaxRepairRunLength,
              "repair: how many such samples side by side in a row make a streak\n"
              "(default " +
                  std::to_string(repairDefaults.runLength) + ", at most " +
                  std::to_string(torvane::kMaxRepairRunLength) + ")");
    addRepair("--impulse-height", &parsed.repair.impulseHeight, 255,
              "repair: how far a single sample on calm rows must stand out to be\n"
              "an impulse (default " +
                  std::to_string(repairDefaults.impulseHeight) + ")");
    const std::map<std::string, bool> onOff{{"on", true}, {"off", false}};
    return AddChoice(app, "--temporal", &parsed.temporal, onOff,
                     "repair: also compare each frame with the frames before and after\n"
                     "it, where the picture is still or moves, to take out streaks two\n"
                     "rows high (default on with --mode repair); off for\n"
                     "footage whose frames are not one continuous shot, such as\n"
                     "frame-by-frame animation or stop motion")
        ->type_name("on|off");
}

void AddThresholdOptions(CLI::App &app, ThresholdOptions &t) {
    const auto byDefault = [](int value) { return " (default " + std::to_string(value) + ")"; };
    AddThreshold(app, "--red", &t.red,
                 "red threshold for RGB video" + byDefault(kDefaultRedThreshold));
    AddThreshold(app, "--green", &t.green,
                 "green threshold for RGB video" + byDefault(kDefaultGreenThreshold));
    AddThreshold(app, "--blue", &t.blue,
                 "blue threshold for RGB video" + byDefault(kDefaultBlueThreshold));
    AddThreshold(app, "--luma", &t.luma,
                 "luma (Y) threshold for YUV and gray" + byDefault(kDefaultLumaThreshold));
    AddThreshold(app, "--chroma", &t.chroma,
                 "both chroma planes' threshold" + byDefault(kDefaultChromaThreshold));
    AddThreshold(app, "--cb", &t.cb, "Cb (U) threshold, over --chroma");
    AddThreshold(app, "--cr", &t.cr, "Cr (V) threshold, over --chroma");
}

// --fields and --audio: what of IN's streams is taken how.
void AddStreamOptions(CLI::App &app, ToolOptions &parsed) {
    const std::map<std::string, FieldChoice> fields{
        {"auto", FieldChoice::Auto}, {"on", FieldChoice::On}, {"off", FieldChoice::Off}};
    AddChoice(app, "--fields", &parsed.fields, fields,
              std::string("on: filter each field of interlaced video on its own; off: whole\n"
                          "frames; auto (default): where the stream, or else its first frame,\n"
                          "says it is interlaced, the repair mode decides each place from both\n") +
                  (kHasModuleEngine ? "fields and the whole frame, the band modes and --engine module filter\n"
                                      "each field on its own"
                                    : "fields and the whole frame, the band modes filter each field on\n"
                                      "its own"))
        ->type_name("auto|on|off");

    const std::map<std::string, AudioChoice> audio{
        {"encode", AudioChoice::Encode}, {"copy", AudioChoice::Copy}, {"none", AudioChoice::None}};
    AddChoice(app, "--audio", &parsed.audio, audio,
              "audio OUT's container cannot take as it is: encode (default): to\n"
              "one it takes, lossless where it has one (PCM or ALAC), else AAC;\n"
              "copy: only what it takes, the rest left out with a note; none:\n"
              "no audio at all")
        ->type_name("encode|copy|none");
}

// --format, --codec and --crf: how OUT is written.
void AddOutputOptions(CLI::App &app, ToolOptions &parsed) {
    app.add_option("--format", parsed.format,
                   "OUT's format as if it had this extension, for a name without one\n"
                   "such as - (standard output): mkv or nut, which need no seeking")
        ->check(CLI::Validator(
            [](std::string &text) {
                OutputChoice unused;
                return ChooseOutput("." + text, &unused)
                           ? std::string()
                           : NotA(text, "an extension of the table below");
            },
            ""))
        ->type_name("EXT");
    app.add_option("--codec", parsed.codec, "video encoder to use instead of the table's")
        ->type_name("NAME");
    app.add_option("--crf", parsed.crf, "quality for encoders with a quality scale (libx264...)")
        ->transform(WholeNumber(0, 63))
        ->type_name("N");
}

// --host, --quiet and --time: how the run goes and what it tells.
void AddRunOptions(CLI::App &app, ToolOptions &parsed) {
    if (kHasModuleEngine) {
        app.add_option("--host", parsed.hostPath, "frame_host.exe for --engine module")
            ->type_name("EXE");
    }
    app.add_flag("--quiet", parsed.quiet, "no progress bar and no notes, only errors");
    app.add_flag("--time", parsed.reportTime,
                 "at the end, report the wall time and the share of it spent filtering");
}

// What depends on several options, settled once all are read: the mode and the temporal
// repair where they were not given, then the options that do not go together.
std::function<void()> SettleOnceParsed(ToolOptions &parsed, const CLI::Option *modeOption,
                                       const CLI::Option *temporalOption) {
    return [&parsed, modeOption, temporalOption] {
        if (modeOption->count() == 0) {
            ChooseModeByDefault(&parsed);
        }
        if (temporalOption->count() == 0) {
            parsed.temporal =
                parsed.mode == torvane::Mode::Repair && parsed.engine == EngineKind::Native;
        }
        RefuseConflicts(parsed);
    };
}

} // namespace

std::function<void()> AddFileOptions(CLI::App &app, ToolOptions &parsed) {
    AddEngineOption(app, parsed);
    const CLI::Option *modeOption = AddModeOption(app, parsed);
    const CLI::Option *temporalOption = AddRepairOptions(app, parsed);
    app.add_option("--threads", parsed.threads, "filter threads (default 0: one per core)")
        ->transform(WholeNumber(0, 256))
        ->type_name("N");
    AddThresholdOptions(app, parsed.thresholds);
    AddStreamOptions(app, parsed);
    AddOutputOptions(app, parsed);
    AddRunOptions(app, parsed);
    return SettleOnceParsed(parsed, modeOption, temporalOption);
}

std::string ToolFooter() {
    return Footer();
}

int ParseToolOptions(int argc, char **argv, ToolOptions *options) {
    CLI::App app(kDescription, "torvane");
    UseToolGrammar(app, kUsage);
    app.footer(Footer());

    ToolOptions parsed;
    app.add_option("IN", parsed.input, "the video to clean")->required()->type_name("FILE");
    app.add_option("OUT", parsed.output, "the file to write (the extension picks the format)")
        ->required()
        ->type_name("FILE");
    const std::function<void()> settle = AddFileOptions(app, parsed);
    app.add_option("--mask", parsed.maskPath,
                   "also write a video of the replaced samples (bright where replaced)")
        ->type_name("FILE");
    app.add_option("--stats", parsed.statsPath,
                   "write per frame and plane the share of samples replaced, as JSON Lines")
        ->type_name("FILE");
    app.final_callback(settle);

    int exitStatus = kExitSuccess;
    if (!ParseOrExit(app, argc, argv, "torvane", &exitStatus)) {
        return exitStatus;
    }
    *options = parsed;
    return -1;
}

} // namespace torvane::video_tool
