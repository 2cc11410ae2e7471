/*
 * Turns the command line into a FrameHostCommand, using CLI11 for the options and their help. One
 * set of declarations serves both parsing and the help text, so the two cannot drift apart. Values
 * that fit the command as they are go straight into it during the parse; the frame size and the
 * thresholds land in a holding struct first and are converted afterwards. Checks that involve
 * several options together come last, and the caller's command is filled only when they pass or
 * help is asked for.
 */
#include "frame_host_options.h"

#include "command_line/frame_size_option.h"
#include "command_line/option_values.h"
#include "command_line/tool_command_line.h"

#include <CLI/CLI.hpp>

namespace torvane::frame_host {

using namespace torvane::command_line;

namespace {

const char kUsage[] =
    "usage: frame_host --size WxH [options] < frames.bgra > filtered.bgra\n"
    "       frame_host [--settings FILE] [--red N ...] [--setup] --save-settings FILE";

const char kDescription[] =
    "Loads a filter module, makes one filter instance as the editor does, and filters raw\n"
    "32-bit BGRA frames (bytes B, G, R, A; ffmpeg's -pix_fmt bgra), rows packed, one frame\n"
    "after another, from standard input to standard output.";

const char kFooter[] =
    "The frame options other than --size need --size; without it, only the settings\n"
    "steps run. The settings steps are applied in the order listed, each after the module\n"
    "has made the instance's settings from its stored defaults. A sample counts as a\n"
    "spike's neighbour within its channel's threshold.\n"
    "\n"
    "A settings file is text: a line VideoTorvaneSettings=1, then red=N, green=N and blue=N\n"
    "(0 to 255), one a line; lines starting with # are comments.\n"
    "\n"
    "Exit status: 0 done; 1 reading, writing or memory failed; 2 bad command line;\n"
    "3 the module cannot be loaded or is no filter module; 4 a settings file cannot be\n"
    "read or written; 5 the input ended inside a frame (the frames before it were written).";

// Frame counts keep room to spare in 64-bit arithmetic.
constexpr uint64_t kMaxFrameCount = INT64_MAX / 2;

// The command line, and the values that reach the command only once it is parsed.
struct FrameHostOptions {
    CLI::App app{kDescription, "frame_host"};
    FrameSize size;
    int red = -1, green = -1, blue = -1; // -1: not given
};

// CLI11 keeps a reference to value and writes through it during the parse, so the variable must
// outlive the app's use. The range starts at 0, so a user can never enter the -1 that marks an
// absent option.
void AddThresholdOption(CLI::App &app, const char *name, int &value, const std::string &channel,
                        const std::string &group) {
    app.add_option(name, value, channel + " threshold, 0 to 255 (the dialog offers 0 to 127)")
        ->type_name("N")
        ->transform(WholeNumber(0, 255))
        ->group(group);
}

// Declares every option of the command line, each storing into `o` or `c`.
void DeclareOptions(FrameHostOptions &o, FrameHostCommand &c) {
    // The app holds references into both o and c from here on, so neither may be moved or
    // destroyed before parsing is over.
    CLI::App &app = o.app;
    UseToolGrammar(app, kUsage);
    app.footer(kFooter);

    const std::string frames = "Frames", settings = "Settings, in this order";
    CLI::Option *size =
        AddFrameSizeOption(app, "--size", o.size, "frame size in pixels, 1 to 16384 each side")
            ->group(frames);
    // needs(size) makes CLI11 refuse the option when --size is absent, while group only sorts it
    // in the help. It takes the pointer to --size, so that option has to be declared first.
    const auto streamOnly = [&](CLI::Option *option) { option->group(frames)->needs(size); };
    streamOnly(
        app.add_option("--input", c.inputPath, "read frames from FILE instead of standard input")
            ->type_name("FILE"));
    streamOnly(app.add_option("--output", c.outputPath,
                              "write frames to FILE instead of standard output; removed\n"
                              "again when the run fails")
                   ->type_name("FILE"));
    // Zero is a real limit, not "no limit": the run then reads no frame and ends successfully with
    // empty output. Only the default of -1, which cannot be typed, means the whole input.
    streamOnly(app.add_option("--frames", c.frameLimit, "stop after N frames")
                   ->type_name("N")
                   ->transform(WholeNumber(0, kMaxFrameCount)));
    // The padding goes directly into the command's geometry; width and height join it after the
    // parse.
    streamOnly(app.add_option("--pad", c.geometry.pad,
                              "hand the module rows N pixels longer than the frame, to\n"
                              "exercise a stride larger than the width; the stream is\n"
                              "unchanged")
                   ->type_name("N")
                   ->transform(WholeNumber(0, kMaxRowPadding)));
    streamOnly(app.add_flag("--progress", c.progress,
                            "show frames done (and frames per second) on standard error"));
    streamOnly(app.add_option("--expected-frames", c.expectedFrames,
                              "the input's frame count, for the progress line's time left")
                   ->type_name("N")
                   ->transform(WholeNumber(0, kMaxFrameCount)));
    streamOnly(app.add_flag("--time-pass", c.timePass,
                            "at the end, report on standard error the time spent in the\n"
                            "module's own frame calls and in the whole stream"));

    // The settings options carry no needs(size), since they also work in a run that filters no
    // frames.
    app.add_option("--settings", c.settingsPath, "load the thresholds from a settings file")
        ->type_name("FILE")
        ->group(settings);
    AddThresholdOption(app, "--red", o.red, "red", settings);
    AddThresholdOption(app, "--green", o.green, "green", settings);
    AddThresholdOption(app, "--blue", o.blue, "blue", settings);
    app.add_flag("--setup", c.setup,
                 "open the module's setup dialog on the settings\n"
                 "(needs a display)")
        ->group(settings);
    app.add_option("--save-settings", c.saveSettingsPath,
                   "save the resulting thresholds to a settings file")
        ->type_name("FILE")
        ->group(settings);

    // Not tied to --size either, because a run that only works on settings loads the module as
    // well.
    app.add_option("--module", c.modulePath,
                   "the filter module to load (default: VideoTorvane.prm beside\n"
                   "this program)")
        ->type_name("PATH");
}

// Separates "absent" from "zero": -1 gives {false, 0}, while --red 0 gives {true, 0} and does
// override the file. The cast loses nothing, as the option's range ends at 255.
ThresholdOption Threshold(int value) {
    ThresholdOption option;
    option.given = value >= 0;
    option.value = uint8_t(option.given ? value : 0);
    return option;
}

} // namespace

// The command here is a throwaway that gives the declarations something to bind to; nothing is
// parsed into it.
std::string FrameHostUsage() {
    FrameHostOptions options;
    FrameHostCommand command;
    DeclareOptions(options, command);
    return options.app.help();
}

// Works on a local copy, so a false return leaves *command as the caller had it.
bool ParseFrameHostCommand(int argc, const char *const *argv, FrameHostCommand *command,
                           std::string *error) {
    FrameHostOptions o;
    FrameHostCommand parsed;
    DeclareOptions(o, parsed);
    switch (ParseToolCommandLine(o.app, argc, argv, *error)) {
    case CommandLineOutcome::ShowHelp:
        *command = FrameHostCommand();
        // The command was just reset, so help carries none of the other options given beside it.
        command->showHelp = true;
        return true;
    case CommandLineOutcome::UsageError:
        return false;
    case CommandLineOutcome::Run:
        break;
    }
    // Whether --size appeared, not the value it holds, decides if frames are streamed.
    parsed.streamFrames = o.app.count("--size") > 0;
    parsed.geometry.width = o.size.width;
    parsed.geometry.height = o.size.height;
    parsed.red = Threshold(o.red);
    parsed.green = Threshold(o.green);
    parsed.blue = Threshold(o.blue);
    // Thresholds alone would be set and then lost with the session: --red 40 by itself is refused,
    // but passes together with --save-settings, --setup or --size.
    if (!parsed.streamFrames && !parsed.setup && parsed.saveSettingsPath.empty()) {
        *error = "nothing to do: give --size WxH to filter frames, or --setup or "
                 "--save-settings to work on settings";
        return false;
    }
    // Options that are fine one by one can be too large together: 16384x16384 with --pad 16384
    // makes rows of 32768 pixels and a frame of 2^31 bytes, one past the signed 32-bit maximum.
    // Without --size there is no geometry to check.
    if (parsed.streamFrames && !CheckFrameGeometry(parsed.geometry, error)) {
        return false;
    }
    *command = parsed;
    return true;
}

} // namespace torvane::frame_host
