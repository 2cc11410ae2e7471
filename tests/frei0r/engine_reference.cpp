// engine_reference: raw BGRA frames on standard input filtered by the native engine itself,
// to standard output. The host tests compare what a frei0r host gives with this.
//   engine_reference --size WxH --thresholds R:G:B --mode open|closed|repair < in.bgra > out.bgra
#include "command_line.h"
#include "frame_size.h"
#include "raw_frame_stream.h"

#include <torvane/native_filter.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "usage: engine_reference --size WxH --thresholds R:G:B --mode open|closed|repair"
    " < in.bgra > out.bgra\n";

// "R:G:B", each 0 to 255, into BGRA byte order.
bool ParseThresholds(const char *text, torvane::PackedThresholds &thresholds) {
    const std::string value = text;
    const size_t first = value.find(':');
    // Without a first colon, first + 1 would wrap round to 0 and restart the search, so npos is
    // handed on and one test below covers both missing colons. For "10:60:200", first is 2 and
    // second is 5, which cuts the text into "10", "60" and "200".
    const size_t second = first == std::string::npos ? first : value.find(':', first + 1);
    if (second == std::string::npos) {
        return false;
    }
    long long red = 0, green = 0, blue = 0;
    if (!ParseWholeNumber(value.substr(0, first).c_str(), 0, 255, red) ||
        !ParseWholeNumber(value.substr(first + 1, second - first - 1).c_str(), 0, 255, green) ||
        !ParseWholeNumber(value.substr(second + 1).c_str(), 0, 255, blue)) {
        return false;
    }
    // Nothing is stored until all three numbers have been read, so refused text leaves thresholds
    // as they were. "10:60:200" is stored as 200, 60, 10, 0.
    thresholds.byByte[0] = int(blue);
    thresholds.byByte[1] = int(green);
    thresholds.byByte[2] = int(red);
    // Byte 3 of a BGRA pixel is alpha; it is also named as the untouched byte.
    thresholds.byByte[3] = 0;
    thresholds.untouchedByte = 3;
    return true;
}

bool ParseMode(const char *text, torvane::Mode &mode) {
    for (torvane::Mode candidate :
         {torvane::Mode::Open, torvane::Mode::Closed, torvane::Mode::Repair}) {
        // The comparison is exact, case included, against the library's own names. When none
        // matches, mode keeps its value.
        if (std::strcmp(text, torvane::ModeName(candidate)) == 0) {
            mode = candidate;
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char **argv) {
    FrameSize size;
    torvane::PackedThresholds thresholds;
    torvane::FilterOptions options;
    // Each flag records that its option was given and read, because size and thresholds alone
    // cannot show whether they were ever set.
    bool haveSize = false, haveThresholds = false, haveMode = false;
    std::string error;
    const OptionNames names{{}, {"--size", "--thresholds", "--mode"}};
    const bool parsed = WalkOptions(
        argc, argv, names,
        [&](const std::string &name, const char *value) {
            if (name == "--size") {
                haveSize = ParseFrameSize(value, size);
                return haveSize;
            }
            if (name == "--thresholds") {
                haveThresholds = ParseThresholds(value, thresholds);
                return haveThresholds;
            }
            // Only "--mode" is left of the three names given to WalkOptions, so a further option
            // needs its own branch before this line.
            haveMode = ParseMode(value, options.mode);
            return haveMode;
        },
        error);
    // Two failures meet here. If the walk itself failed, error holds the text to print; if it
    // succeeded but an option was absent, the fixed message is used.
    if (!parsed || !haveSize || !haveThresholds || !haveMode) {
        std::fprintf(stderr, "engine_reference: %s\n%s",
                     parsed ? "--size, --thresholds and --mode are needed" : error.c_str(), kUsage);
        return 2;
    }

    // The filter takes the options in its constructor, so it is made after parsing, and the one
    // filter then serves the whole stream.
    torvane::NativeFilter filter(options);
    const size_t bytes = FrameBytes(size);
    std::vector<uint8_t> in(bytes), out(bytes);
    // Rows follow each other without padding: a width of 1920 gives a stride of 7680 bytes, for
    // input and output alike.
    const ptrdiff_t stride = ptrdiff_t(size.width) * 4;
    for (;;) {
        // End is the normal way out. Any status other than End or Frame is an error, so a
        // truncated last frame is not filtered.
        const FrameReadResult read = ReadRawFrame(stdin, in.data(), bytes);
        if (read.status == FrameReadStatus::End) {
            return 0;
        }
        if (read.status != FrameReadStatus::Frame) {
            std::fprintf(stderr, "engine_reference: the input ends inside a frame\n");
            return 1;
        }
        const torvane::PackedFrame frame{in.data(), stride,     out.data(),
                                         stride,    size.width, size.height};
        // The order of the two calls matters: a frame that could not be filtered is not written.
        if (!filter.FilterPacked(frame, thresholds) || !WriteRawFrame(stdout, out.data(), bytes)) {
            std::fprintf(stderr, "engine_reference: cannot filter or write a frame\n");
            return 1;
        }
    }
}
