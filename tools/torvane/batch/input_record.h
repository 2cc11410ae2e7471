#pragma once
// The record beside each output of a batch that says what it was made from: the input's
// size, modification time and a hash of its first and last MiB, and the options that shape
// the output. A rerun skips a file only when the record it finds equals the one it would
// write; the record is written after the output is in place, so an output without one (a
// task killed between the two) is made again.
#include "options/tool_options.h"

#include <string>

namespace torvane::video_tool::batch {

// The record of input made with options, as one line of text. Throws ToolError
// (kExitUnreadableInput) when the input cannot be read.
std::string MakeRecord(const std::string &input, const ToolOptions &options, bool mask,
                       bool stats);

// The record file of an output: hidden, beside it.
std::string RecordPathFor(const std::string &output);

// The record found beside output, or "" when there is none.
std::string ReadRecord(const std::string &output);

// Writes the record beside output, atomically. Throws ToolError (kExitUnwritableOutput).
void WriteRecord(const std::string &output, const std::string &record);

} // namespace torvane::video_tool::batch
