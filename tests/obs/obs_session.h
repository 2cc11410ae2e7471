#pragma once
// libobs for the OBS filter's test, started once per program on the X display in DISPLAY:
// OpenGL video through libobs-opengl, a push source of the test's own (asynchronous,
// unbuffered: each frame pushed is the one shown), the filter module loaded from the build,
// the filter on the source, before it an intake probe that notes each frame going in, and
// after it a probe that keeps a copy of every frame it sees. Frames the filter holds are
// followed from the intake to their release (obs_source_release_frame, which the program
// wraps) or their way out to the probe.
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

// Pushes `frame` with a new timestamp (or `timestamp`, when not 0), which it returns.
uint64_t Push(const TestFrame &frame, uint64_t timestamp = 0);
// Waits (up to 10 s) for the probe to see the frame pushed at `timestamp`.
bool WaitForFrame(uint64_t timestamp, SeenFrame &seen);
// Pushes `frame` and waits (up to 10 s) for the filters to take it in: what the filter
// passes on for it is then with the probe. Its timestamp, or 0 when it was not taken.
uint64_t PushTaken(const TestFrame &frame);
// The same with a timestamp of the test's own, as a source that restarts gives.
uint64_t PushTakenAt(const TestFrame &frame, uint64_t timestamp);
// Every frame the probe saw since the last call, in order.
std::vector<SeenFrame> TakeSeen();
// Frames that went into the filter and neither came out to the probe nor were released.
size_t FramesHeld();

// Log lines libobs gave that contain `text`.
std::vector<std::string> LogLinesWith(const std::string &text);

} // namespace torvane::obs_filter_test
