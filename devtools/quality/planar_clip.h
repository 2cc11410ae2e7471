#pragma once
// A raw clip of planar RGB frames with 8-bit samples (ffmpeg's gbrp): each frame is its
// green, blue and red planes in that order, width x height samples each, rows packed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace torvane::quality {

struct PlanarClip {
    int width = 0;
    int height = 0;
    int frames = 0;
    std::vector<uint8_t> samples;

    size_t PlaneSamples() const { return size_t(width) * size_t(height); }
    uint8_t *Plane(int frame, int plane) {
        return samples.data() + (size_t(frame) * 3 + size_t(plane)) * PlaneSamples();
    }
    const uint8_t *Plane(int frame, int plane) const {
        return samples.data() + (size_t(frame) * 3 + size_t(plane)) * PlaneSamples();
    }
};

constexpr int kPlanesPerFrame = 3;
constexpr int kGreenPlane = 0, kBluePlane = 1, kRedPlane = 2;

// Reads a whole clip of width x height frames ("-": standard input); false, with `error`
// set, when the file cannot be read or does not hold whole frames.
bool ReadPlanarClip(const std::string &path, int width, int height, PlanarClip &clip,
                    std::string &error);
bool WritePlanarClip(const std::string &path, const PlanarClip &clip, std::string &error);

} // namespace torvane::quality
