#pragma once
// libobs for the OBS filter's test, started once per program on the X display in DISPLAY:
// OpenGL video through libobs-opengl, a push source of the test's own (asynchronous,
// unbuffered: each frame pushed is the one shown), the filter module loaded from the build,
// the filter on the source and, after it, a probe that keeps a copy of every frame it sees.
#include "test_frames.h"

#include <obs.h>

#include <cstdint>
#include <string>
#include <vector>

namespace torvane::obs_filter_test {

struct SeenFrame {
    uint64_t timestamp = 0;
    TestFrame frame;
};

// Starts libobs and loads the module; false, with a reason, when any step fails.
bool StartObs(const std::string &modulePath, const std::string &moduleDataPath,
              std::string &failure);
void StopObs();

obs_source_t *PushSource();
// The filter on the push source, or nullptr once removed.
obs_source_t *TorvaneFilter();
void RemoveTorvaneFilter();

// Pushes `frame` with a new timestamp, which it returns.
uint64_t Push(const TestFrame &frame);
// Waits (up to 10 s) for the probe to see the frame pushed at `timestamp`.
bool WaitForFrame(uint64_t timestamp, SeenFrame &seen);

// Log lines libobs gave that contain `text`.
std::vector<std::string> LogLinesWith(const std::string &text);

} // namespace torvane::obs_filter_test
