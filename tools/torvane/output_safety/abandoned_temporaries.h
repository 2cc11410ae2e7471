#pragma once
// Temporaries of torvane runs that were killed outright (SIGKILL, a crash, a power cut):
// named "." NAME kTemporaryMark kTemporaryRandom kTemporaryEnd and no longer locked by a
// live run (see temp_output.h).
#include <string>

namespace torvane::video_tool {

constexpr char kTemporaryMark[] = ".torvane-";
constexpr char kTemporaryRandom[] = "XXXXXX"; // as mkstemp takes it
constexpr char kTemporaryEnd[] = ".tmp";

// A new temporary is locked moments after it is made; one younger than this is left
// alone even unlocked, so those moments never make it look abandoned.
constexpr int kAbandonedAfterSeconds = 60;

// Removes from folder ("" for the current one) every regular file named as a temporary
// that no process holds an flock on and that has not been written for
// kAbandonedAfterSeconds. Best effort: what cannot be opened or locked is left.
void RemoveAbandonedTemporaries(const std::string &folder);

} // namespace torvane::video_tool
