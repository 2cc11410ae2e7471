#include "frame_host_options.h"

#include "command_line.h"

#include <cstring>
#include <vector>

const char kFrameHostUsage[] =
    "usage: frame_host --size WxH [options] < frames.bgra > filtered.bgra\n"
    "       frame_host [--settings FILE] [--red N ...] [--setup] --save-settings FILE\n"
    "\n"
    "Loads a filter module, makes one filter instance as the editor does, and filters raw\n"
    "32-bit BGRA frames (bytes B, G, R, A; ffmpeg's -pix_fmt bgra), rows packed, one frame\n"
    "after another, from standard input to standard output.\n"
    "\n"
    "Frames:\n"
    "  --size WxH            frame size in pixels, 1 to 16384 each side\n"
    "  --input FILE          read frames from FILE instead of standard input\n"
    "  --output FILE         write frames to FILE instead of standard output; removed again\n"
    "                        when the run fails\n"
    "  --frames N            stop after N frames\n"
    "  --pad N               hand the module rows N pixels longer than the frame (0 to 16384),\n"
    "                        to exercise a stride larger than the width; the stream is unchanged\n"
    "  --progress            show frames done (and frames per second) on standard error\n"
    "  --expected-frames N   the input's frame count, for the progress line's time left\n"
    "  --time-pass           at the end, report on standard error the time spent in the\n"
    "                        module's own frame calls and in the whole stream\n"
    "\n"
    "Settings (applied in this order, each after the module has made the instance's\n"
    "settings from its stored defaults):\n"
    "  --settings FILE       load the thresholds from a settings file\n"
    "  --red N, --green N, --blue N\n"
    "                        set one channel's threshold, 0 to 255 (the dialog offers 0 to 127);\n"
    "                        a sample counts as a spike's neighbour within this distance\n"
    "  --setup               open the module's setup dialog on the settings (needs a display)\n"
    "  --save-settings FILE  save the resulting thresholds to a settings file\n"
    "  Without --size, only the settings steps run.\n"
    "\n"
    "Other:\n"
    "  --module PATH         the filter module to load (default: VideoTorvane.prm beside\n"
    "                        this program)\n"
    "  --help                show this text\n"
    "\n"
    "A settings file is text: a line VideoTorvaneSettings=1, then red=N, green=N and blue=N\n"
    "(0 to 255), one a line; lines starting with # are comments.\n"
    "\n"
    "Exit status: 0 done; 1 reading, writing or memory failed; 2 bad command line;\n"
    "3 the module cannot be loaded or is no filter module; 4 a settings file cannot be\n"
    "read or written; 5 the input ended inside a frame (the frames before it were written).\n";

namespace {

bool ParseCount(const std::string &text, int64_t lo, int64_t hi, int64_t *value) {
    long long parsed = 0;
    if (!ParseWholeNumber(text.c_str(), lo, hi, parsed)) {
        return false;
    }
    *value = parsed;
    return true;
}

enum class OptionKind { Flag, Value };

struct KnownOption {
    const char *name;
    OptionKind kind;
};

constexpr KnownOption kOptions[] = {
    {"--help", OptionKind::Flag},
    {"--module", OptionKind::Value},
    {"--size", OptionKind::Value},
    {"--input", OptionKind::Value},
    {"--output", OptionKind::Value},
    {"--frames", OptionKind::Value},
    {"--pad", OptionKind::Value},
    {"--progress", OptionKind::Flag},
    {"--expected-frames", OptionKind::Value},
    {"--time-pass", OptionKind::Flag},
    {"--settings", OptionKind::Value},
    {"--save-settings", OptionKind::Value},
    {"--red", OptionKind::Value},
    {"--green", OptionKind::Value},
    {"--blue", OptionKind::Value},
    {"--setup", OptionKind::Flag},
};

const KnownOption *FindOption(const std::string &name) {
    for (const KnownOption &known : kOptions) {
        if (name == known.name) {
            return &known;
        }
    }
    return nullptr;
}

bool ApplyThreshold(const std::string &name, const std::string &value, ThresholdOption *option,
                    std::string *error) {
    int64_t parsed = 0;
    if (!ParseCount(value, 0, 255, &parsed)) {
        *error = name + " needs a whole number from 0 to 255, not \"" + value + "\"";
        return false;
    }
    option->given = true;
    option->value = uint8_t(parsed);
    return true;
}

bool ApplyOption(const std::string &name, const std::string &value, FrameHostCommand *c,
                 std::string *error) {
    int64_t number = 0;
    if (name == "--help") {
        c->showHelp = true;
    } else if (name == "--module") {
        c->modulePath = value;
    } else if (name == "--size") {
        FrameSize size;
        if (!ParseFrameSize(value.c_str(), size)) {
            *error = "--size needs WxH with each side from 1 to " + std::to_string(kMaxFrameSide) +
                     ", not \"" + value + "\"";
            return false;
        }
        c->geometry.width = size.width;
        c->geometry.height = size.height;
        c->streamFrames = true;
    } else if (name == "--input") {
        c->inputPath = value;
    } else if (name == "--output") {
        c->outputPath = value;
    } else if (name == "--frames") {
        if (!ParseCount(value, 0, INT64_MAX / 2, &number)) {
            *error = "--frames needs a whole number, not \"" + value + "\"";
            return false;
        }
        c->frameLimit = number;
    } else if (name == "--pad") {
        if (!ParseCount(value, 0, kMaxRowPadding, &number)) {
            *error = "--pad needs a whole number from 0 to " + std::to_string(kMaxRowPadding) +
                     ", not \"" + value + "\"";
            return false;
        }
        c->geometry.pad = int32_t(number);
    } else if (name == "--progress") {
        c->progress = true;
    } else if (name == "--expected-frames") {
        if (!ParseCount(value, 0, INT64_MAX / 2, &number)) {
            *error = "--expected-frames needs a whole number, not \"" + value + "\"";
            return false;
        }
        c->expectedFrames = number;
    } else if (name == "--time-pass") {
        c->timePass = true;
    } else if (name == "--settings") {
        c->settingsPath = value;
    } else if (name == "--save-settings") {
        c->saveSettingsPath = value;
    } else if (name == "--red") {
        return ApplyThreshold(name, value, &c->red, error);
    } else if (name == "--green") {
        return ApplyThreshold(name, value, &c->green, error);
    } else if (name == "--blue") {
        return ApplyThreshold(name, value, &c->blue, error);
    } else if (name == "--setup") {
        c->setup = true;
    }
    return true;
}

// Options that only mean something while frames are streamed.
bool CheckStreamOptionsHaveSize(const FrameHostCommand &c, const std::vector<std::string> &seen,
                                std::string *error) {
    if (c.streamFrames) {
        return true;
    }
    for (const char *streamOnly : {"--input", "--output", "--frames", "--pad", "--progress",
                                   "--expected-frames", "--time-pass"}) {
        for (const std::string &name : seen) {
            if (name == streamOnly) {
                *error = name + " needs --size WxH (frames are streamed only with a size)";
                return false;
            }
        }
    }
    if (!c.setup && c.saveSettingsPath.empty()) {
        *error = "nothing to do: give --size WxH to filter frames, or --setup or "
                 "--save-settings to work on settings";
        return false;
    }
    return true;
}

} // namespace

bool ParseFrameHostCommand(int argc, const char *const *argv, FrameHostCommand *command,
                           std::string *error) {
    FrameHostCommand parsed;
    std::vector<std::string> seen;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        std::string value;
        bool inlineValue = false;
        if (name.rfind("--", 0) == 0) {
            const size_t equals = name.find('=');
            if (equals != std::string::npos) {
                value = name.substr(equals + 1);
                name.erase(equals);
                inlineValue = true;
            }
        }
        const KnownOption *known = FindOption(name);
        if (known == nullptr) {
            *error = name.rfind("-", 0) == 0 ? "unknown option " + name
                                             : "unexpected argument \"" + name + "\"";
            return false;
        }
        for (const std::string &earlier : seen) {
            if (earlier == name) {
                *error = name + " given twice";
                return false;
            }
        }
        seen.push_back(name);
        if (known->kind == OptionKind::Flag && inlineValue) {
            *error = name + " takes no value";
            return false;
        }
        if (known->kind == OptionKind::Value && !inlineValue) {
            if (i + 1 >= argc) {
                *error = name + " needs a value";
                return false;
            }
            value = argv[++i];
        }
        if (known->kind == OptionKind::Value && value.empty()) {
            *error = name + " needs a value";
            return false;
        }
        if (!ApplyOption(name, value, &parsed, error)) {
            return false;
        }
    }
    if (parsed.showHelp) {
        *command = FrameHostCommand();
        command->showHelp = true;
        return true;
    }
    if (!CheckStreamOptionsHaveSize(parsed, seen, error)) {
        return false;
    }
    if (parsed.streamFrames && !CheckFrameGeometry(parsed.geometry, error)) {
        return false;
    }
    *command = parsed;
    return true;
}
