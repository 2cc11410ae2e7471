/*
 * Loads and saves raw planar clips as plain bytes, whole frames one after another, with "-"
 * standing for standard input or output. Nothing in the data describes its layout, so the caller
 * supplies the dimensions and the frame count follows from the length.
 */
#include "planar_clip.h"

#include <cstdio>

namespace torvane::quality {

namespace {

std::FILE *Open(const std::string &path, const char *how) {
    if (path == "-") {
        // The first letter of the mode picks the stream.
        return how[0] == 'r' ? stdin : stdout;
    }
    return std::fopen(path.c_str(), how);
}

void Close(std::FILE *file) {
    // The standard streams belong to the process and stay open.
    if (file != stdin && file != stdout) {
        std::fclose(file);
    }
}

} // namespace

bool ReadPlanarClip(const std::string &path, int width, int height, PlanarClip &clip,
                    std::string &error) {
    std::FILE *file = Open(path, "rb");
    if (file == nullptr) {
        error = "cannot open " + path;
        return false;
    }
    // Happens only after a successful open, so a wrong path leaves the caller's clip as it was.
    clip = PlanarClip();
    clip.width = width;
    clip.height = height;
    const size_t frameBytes = clip.PlaneSamples() * kPlanesPerFrame;
    std::vector<uint8_t> frame(frameBytes);
    size_t got = 0;
    // A short read ends the loop and leaves its length in `got`: 0 at a clean frame boundary,
    // otherwise the size of the fragment. Complete frames read before a fragment stay in the clip.
    while ((got = std::fread(frame.data(), 1, frameBytes, file)) == frameBytes) {
        clip.samples.insert(clip.samples.end(), frame.begin(), frame.end());
        ++clip.frames;
    }
    Close(file);
    if (got != 0) {
        error = path + " ends with a partial frame";
        return false;
    }
    return true;
}

bool WritePlanarClip(const std::string &path, const PlanarClip &clip, std::string &error) {
    std::FILE *file = Open(path, "wb");
    if (file == nullptr) {
        error = "cannot create " + path;
        return false;
    }
    const bool written =
        std::fwrite(clip.samples.data(), 1, clip.samples.size(), file) == clip.samples.size();
    if (file == stdout) {
        std::fflush(file);
    } else if (std::fclose(file) != 0) {
        // Closing flushes the last buffered bytes, so a full disk may show up only here.
        error = "cannot write " + path;
        return false;
    }
    if (!written) {
        error = "cannot write " + path;
    }
    return written;
}

} // namespace torvane::quality
