#pragma once
// One task of a batch: its share of the list, file after file, each cleaned in this process
// by torvane's own run (the same code as `torvane IN OUT`: no program to find, no start-up
// per file, and the frame and replaced-sample counts at hand for the manifest).
#include "batch_options.h"

namespace torvane::video_tool::batch {

// Returns the exit status: 0 when no file failed, kExitFailed when any did, a signal's
// status when one stopped the task (the file at work left unfinished, no partial output).
int RunBatch(const BatchOptions &options);

} // namespace torvane::video_tool::batch
