#pragma once
// Whether two names given on the command line come to the same file, however they are
// spelled ("out.mkv", "./out.mkv", "sub/../out.mkv", a link to it).
#include <string>

namespace torvane::video_tool {

// An existing file is known by its device and inode; one not made yet by its folder's
// device and inode and its own name. Names whose folder cannot be looked at are compared
// as written.
bool NameSameFile(const std::string &a, const std::string &b);

// The files one run writes: OUT, and --mask and --stats, empty when not asked for. Throws
// ToolError when one of them is the input (kExitUnwritableOutput: it would be written over
// as it is read), or two of them are one file (kExitBadOptions).
void RefuseSameFiles(const std::string &input, const std::string &output, const std::string &mask,
                     const std::string &stats);

} // namespace torvane::video_tool
