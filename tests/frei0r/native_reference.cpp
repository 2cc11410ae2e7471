// native_reference: raw BGRA frames on standard input filtered by the native library itself,
// to standard output. The host tests compare what a frei0r host gives with this.
//   native_reference --size WxH [--thresholds R:G:B] --mode open|closed|repair < in.bgra > out.bgra
// Without --thresholds, at the default thresholds, as the plug-in starts.
#include "command_line/frame_size_option.h"
#include "command_line/option_values.h"
#include "command_line/tool_command_line.h"
#include "streaks/raw_frame_stream.h"

#include <torvane/native_filter.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

using namespace torvane::command_line;
using namespace torvane::streaks;

namespace {

// The text has no newline at its end; it is handed to UseToolGrammar and not printed here.
const char kUsage[] =
    "usage: native_reference --size WxH [--thresholds R:G:B] --mode open|closed|repair"
    " < in.bgra > out.bgra";

// "R:G:B", each 0 to 255, into BGRA byte order.
bool ParseThresholds(const std::string &value, torvane::PackedThresholds &thresholds) {
    const size_t first = value.find(':');
    // The second search runs only when the first found a colon, since npos + 1 is 0 and would
    // search from the start again. "24:24" has one colon, so second becomes npos and the text is
    // refused.
    const size_t second = first == std::string::npos ? first : value.find(':', first + 1);
    if (second == std::string::npos) {
        return false;
    }
    uint64_t red = 0, green = 0, blue = 0;
    // The middle length is second - first - 1, which leaves out both colons: in "0:255:24" that is
    // 5 - 1 - 1 = 3, giving "255". An empty part, as in "1::3", reaches ReadWholeNumber as an
    // empty string.
    if (!ReadWholeNumber(value.substr(0, first), 0, 255, red) ||
        !ReadWholeNumber(value.substr(first + 1, second - first - 1), 0, 255, green) ||
        !ReadWholeNumber(value.substr(second + 1), 0, 255, blue)) {
        return false;
    }
    // The text runs red, green, blue but the bytes of a pixel run blue, green, red, so the first
    // number goes to index 2. The assignments come after all the checks, so a refusal changes
    // nothing.
    thresholds.byByte[0] = int(blue);
    thresholds.byByte[1] = int(green);
    thresholds.byByte[2] = int(red);
    thresholds.byByte[3] = 0;
    thresholds.untouchedByte = 3;
    return true;
}

} // namespace

int main(int argc, char **argv) {
    // The options below write straight into these three objects, which therefore have to stay
    // alive until ParseOrExit is done.
    FrameSize size;
    torvane::PackedThresholds thresholds;
    torvane::FilterOptions options;
    CLI::App app;
    UseToolGrammar(app, kUsage);
    AddFrameSizeOption(app, "--size", size, "frame size in pixels")->required();
    // The help text is put together from the library's constants, so it follows them if the
    // defaults change.
    const std::string defaults = std::to_string(torvane::kDefaultRedThreshold) + ":" +
                                 std::to_string(torvane::kDefaultGreenThreshold) + ":" +
                                 std::to_string(torvane::kDefaultBlueThreshold);
    // This option is not marked required, unlike the other two. When it is absent, thresholds
    // keeps the values PackedThresholds starts with.
    AddParsedOption<torvane::PackedThresholds>(app, "--thresholds", thresholds, ParseThresholds,
                                               "R:G:B, each 0 to 255",
                                               "thresholds (default " + defaults + ")");
    AddParsedOption<torvane::Mode>(app, "--mode", options.mode, torvane::ParseModeName,
                                   "open, closed or repair", "the mode")
        ->required();
    int exitStatus = 0;
    // A false result means the program should end now, with the status that was filled in.
    if (!ParseOrExit(app, argc, argv, "native_reference", &exitStatus)) {
        return exitStatus;
    }

    torvane::NativeFilter filter(options);
    // Both buffers hold exactly one frame and are reused, so memory does not grow with the length
    // of the stream.
    const size_t bytes = FrameBytes(size);
    std::vector<uint8_t> in(bytes), out(bytes);
    const ptrdiff_t stride = ptrdiff_t(size.width) * 4;
    for (;;) {
        const FrameReadResult read = ReadRawFrame(stdin, in.data(), bytes);
        if (read.status == FrameReadStatus::End) {
            return 0;
        }
        // The stream has to be a whole number of frames. Frames completed before the break have
        // already been written when the status becomes 1.
        if (read.status != FrameReadStatus::Frame) {
            std::fprintf(stderr, "native_reference: the input ends inside a frame\n");
            return 1;
        }
        const torvane::PackedFrame frame{in.data(), stride,     out.data(),
                                         stride,    size.width, size.height};
        // The short circuit keeps an unfiltered buffer out of the output. Either failure ends the
        // run, because a skipped frame would shift all later ones in a comparison.
        if (!filter.FilterPacked(frame, thresholds) || !WriteRawFrame(stdout, out.data(), bytes)) {
            std::fprintf(stderr, "native_reference: cannot filter or write a frame\n");
            return 1;
        }
    }
}
