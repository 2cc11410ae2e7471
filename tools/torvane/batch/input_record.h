#pragma once
// The record beside each output of a batch that says what it was made from and what was
// made: the input's size, modification time and a hash of its first and last MiB, the
// options that shape the output, and the size and the same hash of every file made (the
// output, and its mask and stats when asked for). A rerun skips a file only when the record
// it finds says the same input and options and every file made is still as recorded; the
// record is written after the files are in place, so files without one (a task killed
// between the two) are made again.
//
// A record written before records held the files made says only the input and options: its
// output is taken as made when it still looks whole (see output_check.h), and the record
// is then completed.
#include "options/tool_options.h"

#include <string>

namespace torvane::video_tool::batch {

// The record of input made with options, as one line of text, without the files made.
// Throws ToolError (kExitUnreadableInput) when the input cannot be read.
std::string MakeRecord(const std::string &input, const ToolOptions &options, bool mask, bool stats);

// The files one input makes; mask and stats "" when not asked for.
struct MadeFiles {
    std::string output, mask, stats;
};

// The record file of an output: hidden, beside it, named after it, and within the folder's
// name limit however long the output's name is (a shortened name then ends in a hash of the
// whole one, so two long names that start alike keep records of their own).
std::string RecordPathFor(const std::string &output);

enum class RecordMatch {
    None,     // no record, another input or options, or a file made is gone or changed
    Proven,   // the same input and options, every file made as recorded
    Unproven, // the same input and options in a record that holds no files made
};

// What the record beside made.output says of record (MakeRecord's) and of the files.
RecordMatch MatchRecord(const std::string &record, const MadeFiles &made);

// Writes record with the size and hash of every file made beside made.output, atomically.
// Throws ToolError (kExitUnwritableOutput).
void WriteRecord(const std::string &record, const MadeFiles &made);

} // namespace torvane::video_tool::batch
