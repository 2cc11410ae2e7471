/*
 * Turns the argument list of noise_demo into a NoiseDemoCommand. WalkOptions is given the known
 * names and a callback; flags are told by their null value, and the rest go through ApplyOption,
 * which picks the parser for each. Checks that involve several options wait until the walk is
 * over, so they do not depend on the order of the options. The values gather in a local command
 * that is copied out at the end, so a refused command line leaves the caller's untouched.
 */
#include "noise_demo_options.h"

#include "command_line.h"
#include "noise_settings.h"

#include <cstring>

// The header's extern declaration gives this const array external linkage; without it the name
// would be local to this file and main could not link to it.
const char kNoiseDemoUsage[] =
    "usage: noise_demo --size WxH --output PICTURE.png [options] < frame.bgra\n"
    "\n"
    "Filters the first raw BGRA frame of the input (bytes B, G, R, A; ffmpeg's bgra) with\n"
    "the portable frame pass and writes one PNG: the frame as given on the left, filtered\n"
    "on the right, a thin grey line between them.\n"
    "\n"
    "  --size WxH          frame size in pixels (required)\n"
    "  --input FILE        read the frame from FILE (default: standard input)\n"
    "  --output FILE       the PNG to write (required)\n"
    "  --thresholds R,G,B  per-channel thresholds, 0..255 (default 24,24,32, the filter's)\n"
    "  --difference        add a third panel: what the filter took away, amplified\n"
    "  --gain N            amplification of that panel, 1..64 (default 8)\n"
    "  --detail X,Y,W,H    add a row below: this region of every panel, enlarged as far as\n"
    "                      the frame's width allows (up to 8 times), outlined above\n"
    "  --help              show this text\n";

namespace {

// Exactly `count` whole numbers from lo to hi, separated by commas.
bool ParseList(const char *text, long long lo, long long hi, size_t count, long long *values) {
    const std::string list = text;
    size_t start = 0;
    for (size_t i = 0; i < count; ++i) {
        // The last number runs to the end of the text. For "24,24,32" comma is 2, 5 and 8; with
        // "24,24" the second search finds none and the list is refused. A surplus "32,7" stays one
        // piece for ParseWholeNumber.
        const size_t comma = i + 1 < count ? list.find(',', start) : list.size();
        if (comma == std::string::npos ||
            !ParseWholeNumber(list.substr(start, comma - start).c_str(), lo, hi, values[i])) {
            return false;
        }
        start = comma + 1;
    }
    return true;
}

bool ParseThresholds(const char *text, NoiseDemoCommand &command) {
    long long rgb[3] = {};
    if (!ParseList(text, 0, 255, 3, rgb)) {
        return false;
    }
    command.redThreshold = int16_t(rgb[0]);
    command.greenThreshold = int16_t(rgb[1]);
    command.blueThreshold = int16_t(rgb[2]);
    return true;
}

bool ParseRegion(const char *text, FrameRegion &region) {
    long long xywh[4] = {};
    if (!ParseList(text, 0, kMaxFrameSide, 4, xywh)) {
        return false;
    }
    region = {int32_t(xywh[0]), int32_t(xywh[1]), int32_t(xywh[2]), int32_t(xywh[3])};
    // Zero sizes pass the range above but are refused here, because width 0 means no region in the
    // layout.
    return region.width > 0 && region.height > 0;
}

bool ApplyOption(const std::string &name, const char *value, NoiseDemoCommand &command) {
    long long number = 0;
    if (name == "--size") {
        return ParseFrameSize(value, command.size);
    }
    if (name == "--input") {
        command.inputPath = std::strcmp(value, "-") == 0 ? "" : value;
        // Tests the argument, not the stored path: "-" is valid although it is stored as an empty
        // path, while an empty argument is refused.
        return *value != '\0';
    }
    if (name == "--output") {
        command.outputPath = value;
        return *value != '\0';
    }
    if (name == "--thresholds") {
        return ParseThresholds(value, command);
    }
    if (name == "--gain") {
        const bool ok = ParseWholeNumber(value, 1, 64, number);
        command.layout.differenceGain = int32_t(number);
        return ok;
    }
    // Reached by elimination: a new value option needs its own branch above, or its text would be
    // read as a region.
    return ParseRegion(value, command.layout.detail); // --detail
}

} // namespace

bool ParseNoiseDemoCommand(int argc, const char *const *argv, NoiseDemoCommand &command,
                           std::string &error) {
    NoiseDemoCommand parsed;
    parsed.redThreshold = kDefaultRedThreshold;
    parsed.greenThreshold = kDefaultGreenThreshold;
    parsed.blueThreshold = kDefaultBlueThreshold;
    bool sizeGiven = false;
    const OptionNames names = {
        {"--help", "--difference"},
        {"--size", "--input", "--output", "--thresholds", "--gain", "--detail"}};
    const bool walked = WalkOptions(
        argc, argv, names,
        [&](const std::string &name, const char *value) {
            if (value == nullptr) {
                (name == "--help" ? parsed.showHelp : parsed.layout.showDifference) = true;
                return true;
            }
            sizeGiven = sizeGiven || name == "--size";
            return ApplyOption(name, value, parsed);
        },
        error);
    if (!walked) {
        return false;
    }
    if (!parsed.showHelp && (!sizeGiven || parsed.outputPath.empty())) {
        error = "--size WxH and --output FILE are required";
        return false;
    }
    if (parsed.layout.detail.width > 0 && !RegionFits(parsed.layout.detail, parsed.size)) {
        error = "--detail region does not lie inside the frame";
        return false;
    }
    command = parsed;
    return true;
}
