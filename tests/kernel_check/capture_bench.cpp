/*
 * Measures what the repair mode costs on video-shaped frames, as a multiple of simply copying the
 * same bytes. BenchCapture builds one NativeFilter and keeps it for the whole table; for each size
 * and content it makes a BGRA picture, rearranges the channels into UYVY or NV12 bytes, and hands
 * that frame to TimeFormat. There the copy and the filter read the same bytes and write the same
 * output buffer, so their times can be divided. Table rows are printed as they are measured, while
 * the verdicts against the goal wait until the end.
 */
#include "capture_bench.h"

#include "bench_cases/bench_content.h"
#include "bench_cases/call_timing.h"
#include "streaks/line_noise.h"
#include "torvane/native_filter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace torvane::check {

using namespace torvane::bench_cases;
namespace {

// At most this many times the copy of the same frame: real time with room to spare.
constexpr double kGoal = 3.0;
// The video tool's YUV defaults; the repair mode does not read them.
constexpr int kLuma = 24, kChroma = 16;

struct Size {
    int width, height;
};
// The layouts below rely on widths that divide by four and even heights: UYVY puts two pixels in a
// word, and NV12 chroma puts four luma columns in one. A size without that would lose its last
// columns or row.
constexpr Size kSizes[] = {{1920, 1080}, {3840, 2160}};

enum class Picture { Flat, Noisy, Streaky };
constexpr Picture kPictures[] = {Picture::Flat, Picture::Noisy, Picture::Streaky};

const char *PictureName(Picture picture) {
    switch (picture) {
    case Picture::Flat:
        return "flat";
    case Picture::Noisy:
        return "noisy";
    case Picture::Streaky:
        return "streaky";
    }
    // Reached only by a value outside the enum, since each case returns.
    return "?";
}

// BGRA: the flat or mild-noise content; streaky adds strong one-row streaks and speckle.
std::vector<uint32_t> MakePicture(Picture picture, Size size) {
    // The streaky picture starts from the mild noise too, so it differs from the noisy one by the
    // injected streaks alone.
    std::vector<uint32_t> frame = MakeFrame(
        picture == Picture::Flat ? Content::Flat : Content::MildNoise, size.width, size.height);
    if (picture == Picture::Streaky) {
        streaks::LineNoiseOptions options;
        options.amplitudeMin = 20;
        options.amplitudeMax = 60;
        streaks::ChangeMask changed;
        // Works in place on the BGRA pixels, before they are split into luma and chroma. The last
        // width is the row stride, as the rows have no padding. The change mask is a required
        // output that is not read here.
        streaks::InjectLineNoise(options, 0, {frame.data(), size.width, size.height, size.width},
                                 changed);
    }
    return frame;
}

// No colour conversion takes place: green stands for luma, blue for Cb and red for Cr. That gives
// each plane picture-like content, which is enough for timing, but the result is not the true
// colour of the BGRA frame.
uint8_t Luma(uint32_t pixel) {
    return uint8_t(pixel >> 8); // green
}
uint8_t Cb(uint32_t pixel) {
    return uint8_t(pixel); // blue
}
uint8_t Cr(uint32_t pixel) {
    return uint8_t(pixel >> 16); // red
}

// The frame's bytes in the capture format, and how the filter takes them.
struct CaptureFrame {
    std::vector<uint8_t> bytes;
    // Sized like bytes by both makers. The copy writes here as well as the filter, so a shorter
    // buffer would be overrun.
    std::vector<uint8_t> filtered;
};

// UYVY: per two pixels U Y0 V Y1, one 32-bit word.
CaptureFrame MakeUyvy(const std::vector<uint32_t> &bgra, Size size) {
    CaptureFrame frame;
    // Two bytes per pixel, so 1920x1080 takes 4,147,200 bytes.
    frame.bytes.resize(size_t(size.width) * size_t(size.height) * 2);
    // Counts pixels in steps of two, while the word starts at byte 2 * i: pixels 2 and 3 share
    // bytes 4 to 7. The bound keeps bgra[i + 1] inside the frame.
    for (size_t i = 0; i + 1 < bgra.size(); i += 2) {
        uint8_t *word = &frame.bytes[2 * i];
        word[0] = Cb(bgra[i]);
        word[1] = Luma(bgra[i]);
        // Both chroma bytes come from the first pixel of the pair; the second gives just its luma.
        word[2] = Cr(bgra[i]);
        word[3] = Luma(bgra[i + 1]);
    }
    frame.filtered.resize(frame.bytes.size());
    return frame;
}

// NV12: the luma plane, then rows of Cb Cr pairs at half width and half height.
CaptureFrame MakeNv12(const std::vector<uint32_t> &bgra, Size size) {
    CaptureFrame frame;
    const size_t lumaBytes = size_t(size.width) * size_t(size.height);
    // One and a half bytes per pixel: 1920x1080 takes 2,073,600 luma bytes and 1,036,800 chroma
    // bytes.
    frame.bytes.resize(lumaBytes + lumaBytes / 2);
    for (size_t i = 0; i < lumaBytes; ++i) {
        frame.bytes[i] = Luma(bgra[i]);
    }
    for (int y = 0; y < size.height / 2; ++y) {
        for (int x = 0; x < size.width / 2; ++x) {
            // The top left pixel of each 2x2 block supplies the chroma; the other three are not
            // averaged in.
            const uint32_t pixel = bgra[size_t(2 * y) * size_t(size.width) + size_t(2 * x)];
            // A chroma row is as many bytes wide as a luma row, because width / 2 pairs take two
            // bytes each. That is why the row offset uses the full width.
            uint8_t *pair = &frame.bytes[lumaBytes + size_t(y) * size_t(size.width) + 2 * x];
            pair[0] = Cb(pixel);
            pair[1] = Cr(pixel);
        }
    }
    frame.filtered.resize(frame.bytes.size());
    return frame;
}

// Passes a four-byte U Y0 V Y1 word off as one packed pixel, so the width is halved: at 1920
// pixels, 960 words of four bytes fill the 3840-byte stride.
void FilterUyvy(NativeFilter &filter, CaptureFrame &frame, Size size) {
    const ptrdiff_t stride = ptrdiff_t(size.width) * 2;
    PackedThresholds thresholds;
    thresholds.byByte[0] = thresholds.byByte[2] = kChroma;
    thresholds.byByte[1] = thresholds.byByte[3] = kLuma;
    // No byte has position -1, so none is singled out as untouched: all four carry picture data
    // here, unlike a pixel with alpha.
    thresholds.untouchedByte = -1;
    filter.FilterPacked(
        {frame.bytes.data(), stride, frame.filtered.data(), stride, size.width / 2, size.height},
        thresholds);
}

void FilterNv12(NativeFilter &filter, CaptureFrame &frame, Size size) {
    const ptrdiff_t stride = size.width;
    const size_t lumaBytes = size_t(size.width) * size_t(size.height);
    // The luma goes through as an ordinary 8-bit plane, with one sample per byte.
    filter.FilterPlane(
        {frame.bytes.data(), stride, frame.filtered.data(), stride, size.width, size.height, 8},
        kLuma);
    PackedThresholds thresholds;
    for (int &threshold : thresholds.byByte) {
        threshold = kChroma;
    }
    thresholds.untouchedByte = -1;
    // Two Cb/Cr pairs make one word, which spans four luma columns: 1920 / 4 gives 480 words, or
    // 1920 bytes, exactly one stride. Source and destination both skip the luma plane by the same
    // offset.
    filter.FilterPacked({frame.bytes.data() + lumaBytes, stride, frame.filtered.data() + lumaBytes,
                         stride, size.width / 4, size.height / 2},
                        thresholds);
}

enum class Format { Uyvy, Nv12 };

// Best seconds of the copy and of the filter, back to back and paced, each timed in turn
// within each run.
struct Timing {
    // Zero is a starting value, not a result. BenchCapture divides by the two copy times, so at
    // least one run is needed for the ratios to mean anything.
    double copy = 0, filter = 0, pacedCopy = 0, pacedFilter = 0;
};

Timing TimeFormat(const BenchRun &run, NativeFilter &filter, Format format, CaptureFrame &frame,
                  Size size) {
    auto filterFrame = [&] {
        if (format == Format::Uyvy) {
            FilterUyvy(filter, frame, size);
        } else {
            FilterNv12(filter, frame, size);
        }
    };
    auto copyFrame = [&] {
        std::memcpy(frame.filtered.data(), frame.bytes.data(), frame.bytes.size());
    };
    filterFrame(); // warm up
    Timing best;
    // Taking the four measurements in turn within a run spreads a slow spell of the machine over
    // copy and filter alike, rather than over one side of the ratio.
    for (int r = 0; r < run.runs; ++r) {
        KeepBest(best.copy, SecondsPerCall(copyFrame, run.seconds), r);
        KeepBest(best.filter, SecondsPerCall(filterFrame, run.seconds), r);
        // The copy is paced as well, so that both sides start after the same idle time and the
        // ratio does not charge the pause to the filter.
        KeepBest(best.pacedCopy, SecondsPerPacedCall(copyFrame, kFrameInterval, run.seconds), r);
        KeepBest(best.pacedFilter, SecondsPerPacedCall(filterFrame, kFrameInterval, run.seconds),
                 r);
    }
    return best;
}

} // namespace

void BenchCapture(const BenchRun &run, std::FILE *out) {
    FilterOptions options;
    options.mode = Mode::Repair;
    options.repair.wholePixels = false; // a word holds two pixels' or two pairs' bytes
    // One filter serves all rows of the table, so building it is never part of a measured time.
    NativeFilter filter(options);
    std::fprintf(
        out,
        "\ncapture frames: UYVY (words of two pixels) and NV12 (luma plane, chroma as "
        "words of two Cb/Cr pairs), repair mode at its defaults, default threads (%d), "
        "level %s, against a single-thread copy of the frame's bytes; best of %d runs "
        "of %.1f s, in turn within each run; paced: a pause of a 60 fps frame interval before "
        "each frame and each copy (pcopy), so the workers sleep between frames\n",
        filter.threads(), CpuLevelName(filter.level()), run.runs, run.seconds);
    std::fprintf(out, "%-10s %-6s %-8s %9s %9s %8s %9s %9s %8s\n", "frame", "format", "content",
                 "copy ms", "filter ms", "x copy", "paced ms", "pcopy ms", "paced x");
    std::vector<std::string> verdicts;
    for (const Size size : kSizes) {
        for (const Picture picture : kPictures) {
            const std::vector<uint32_t> bgra = MakePicture(picture, size);
            for (const Format format : {Format::Uyvy, Format::Nv12}) {
                CaptureFrame frame =
                    format == Format::Uyvy ? MakeUyvy(bgra, size) : MakeNv12(bgra, size);
                const Timing t = TimeFormat(run, filter, format, frame, size);
                const char *formatName = format == Format::Uyvy ? "UYVY" : "NV12";
                const std::string name =
                    std::to_string(size.width) + "x" + std::to_string(size.height);
                const double pacedRatio = t.pacedFilter / t.pacedCopy;
                // The verdict takes the worse ratio. With a copy of 0.5 ms and a filter of 1.2 ms
                // the first is 2.4; paced at 0.6 ms and 2.1 ms the second is 3.5, so the target
                // counts as missed although the back-to-back figure meets it.
                const double ratio = std::max(t.filter / t.copy, pacedRatio);
                std::fprintf(out, "%-10s %-6s %-8s %9.3f %9.3f %8.2f %9.3f %9.3f %8.2f\n",
                             name.c_str(), formatName, PictureName(picture), t.copy * 1e3,
                             t.filter * 1e3, t.filter / t.copy, t.pacedFilter * 1e3,
                             t.pacedCopy * 1e3, pacedRatio);
                char line[160];
                // The joined string is a temporary that lives until the call ends, so its c_str()
                // stays valid. The longest label has 49 characters and fits the 52-wide column.
                std::snprintf(line, sizeof line, "target %-52s %6.2fx (at most %.1fx) %s",
                              (name + " " + formatName + " " + PictureName(picture) +
                               ": time over copy, the worse")
                                  .c_str(),
                              ratio, kGoal, ratio <= kGoal ? "met" : "MISSED");
                verdicts.push_back(line);
                // Lets finished rows show during a long bench, even when the output is a file or a
                // pipe.
                std::fflush(out);
            }
        }
    }
    for (const std::string &v : verdicts) {
        std::fprintf(out, "%s\n", v.c_str());
    }
}

} // namespace torvane::check
