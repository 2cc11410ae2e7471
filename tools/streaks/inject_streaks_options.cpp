/*
 * Turns the argument list of inject_streaks into an InjectStreaksCommand. WalkOptions calls back
 * with each option; --help, the one flag, is told by its null value, and the others go to
 * ApplyOption, which picks the parser. The number parsers here store nothing until the whole text
 * is valid. The values gather in a local command, and the caller's is assigned only after the walk
 * and the check for --size succeed.
 */
#include "inject_streaks_options.h"

#include "command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

const char kInjectStreaksUsage[] =
    "usage: inject_streaks --size WxH [options] < frames.bgra > noisy.bgra\n"
    "\n"
    "Adds one-row line noise to raw BGRA frames (bytes B, G, R, A; ffmpeg's bgra), frame\n"
    "by frame: horizontal streaks (a segment of one row shifted brighter or darker) and\n"
    "sparse speckle (one to three pixels of one row). Half the noise shifts all three\n"
    "channels, half a single channel. The first and last row and the fourth byte of each\n"
    "pixel are never changed. The same seed gives the same noise.\n"
    "\n"
    "  --size WxH          frame size in pixels (required)\n"
    "  --input FILE        read frames from FILE (default: standard input)\n"
    "  --output FILE       write frames to FILE (default: standard output)\n"
    "  --seed N            seed of the noise (default 1)\n"
    "  --amplitude LO:HI   shift per sample, drawn from LO to HI, 1..255 (default 10:22);\n"
    "                      a single number N means N:N. The filter removes shifts up to\n"
    "                      its thresholds (default red 24, green 24, blue 32).\n"
    "  --streaks N         streaks per 100 rows, 0..100 (default 10)\n"
    "  --speckle N         speckles per 10000 pixels, 0..10000 (default 10)\n"
    "  --help              show this text\n"
    "\n"
    "A frame left short at the end of the input is reported and the exit status is 1.\n";

namespace {

bool ParseSeed(const char *text, uint64_t &seed) {
    // strtoull would skip leading spaces and accept a sign, turning "-1" into
    // 18446744073709551615, so the text must start with a digit. This also refuses an empty text.
    if (*text < '0' || *text > '9') {
        return false;
    }
    char *end = nullptr;
    // On overflow strtoull returns the largest value, itself a valid seed, so errno has to tell
    // them apart; it is cleared first because success leaves an old value in place.
    errno = 0;
    const unsigned long long parsed = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0') {
        return false;
    }
    seed = parsed;
    return true;
}

bool ParseRate(const char *text, double hi, double &rate) {
    // For an empty text strtod returns 0 with end at the terminator, which the check below would
    // take for a valid rate.
    if (*text == '\0') {
        return false;
    }
    char *end = nullptr;
    const double parsed = std::strtod(text, &end);
    // isfinite is needed for "nan", which strtod reads and which both range comparisons let
    // through.
    if (*end != '\0' || !std::isfinite(parsed) || parsed < 0.0 || parsed > hi) {
        return false;
    }
    rate = parsed;
    return true;
}

bool ParseAmplitude(const char *text, LineNoiseOptions &noise) {
    const std::string range = text;
    const size_t colon = range.find(':');
    long long lo = 0, hi = 0;
    // A single number sets both ends: "15" becomes 15 to 15. "10:22" splits at index 2, and
    // "22:10" is refused because lo exceeds hi.
    if (colon == std::string::npos) {
        if (!ParseWholeNumber(text, 1, 255, lo)) {
            return false;
        }
        hi = lo;
    } else if (!ParseWholeNumber(range.substr(0, colon).c_str(), 1, 255, lo) ||
               !ParseWholeNumber(range.substr(colon + 1).c_str(), 1, 255, hi) || lo > hi) {
        return false;
    }
    noise.amplitudeMin = int32_t(lo);
    noise.amplitudeMax = int32_t(hi);
    return true;
}

// Checks one option's value and stores it; false when the value is bad.
bool ApplyOption(const std::string &name, const char *value, InjectStreaksCommand &command) {
    if (name == "--size") {
        return ParseFrameSize(value, command.size);
    }
    if (name == "--input") {
        command.inputPath = std::strcmp(value, "-") == 0 ? "" : value;
        // Looks at the argument, since "-" is stored as an empty path and is still valid.
        return *value != '\0';
    }
    if (name == "--output") {
        command.outputPath = std::strcmp(value, "-") == 0 ? "" : value;
        return *value != '\0';
    }
    if (name == "--seed") {
        return ParseSeed(value, command.noise.seed);
    }
    if (name == "--amplitude") {
        return ParseAmplitude(value, command.noise);
    }
    if (name == "--streaks") {
        return ParseRate(value, 100.0, command.noise.streaksPer100Rows);
    }
    // Any name not matched above lands here, so a new value option needs its own branch first.
    return ParseRate(value, 10000.0, command.noise.specklesPer10000Pixels); // --speckle
}

} // namespace

bool ParseInjectStreaksCommand(int argc, const char *const *argv, InjectStreaksCommand &command,
                               std::string &error) {
    InjectStreaksCommand parsed;
    bool sizeGiven = false;
    const OptionNames names = {
        {"--help"},
        {"--size", "--input", "--output", "--seed", "--amplitude", "--streaks", "--speckle"}};
    const bool walked = WalkOptions(
        argc, argv, names,
        [&](const std::string &name, const char *value) {
            if (value == nullptr) {
                parsed.showHelp = true;
                return true;
            }
            sizeGiven = sizeGiven || name == "--size";
            return ApplyOption(name, value, parsed);
        },
        error);
    if (!walked) {
        return false;
    }
    // --help is a complete command on its own, so it lifts the need for a size.
    if (!sizeGiven && !parsed.showHelp) {
        error = "--size WxH is required";
        return false;
    }
    command = parsed;
    return true;
}
