#pragma once
// Where a file that torvane writes goes. "-" is standard output. A name that is, or links
// to, something other than a plain file (a FIFO, a terminal, a device, a socket) is written
// into as it is: never replaced by a plain file. Any other name is a plain file, made under
// a temporary name beside the file its links end at and renamed onto that file, so links
// stay links (/dev/stdout among them).
#include "options/output_choice.h"

#include <string>

namespace torvane::video_tool {

enum class PlaceKind { StandardOutput, SpecialFile, PlainFile };

struct OutputPlace {
    PlaceKind kind;
    std::string path; // a plain file: where its links end; otherwise as given
};

OutputPlace FindOutputPlace(const std::string &given);

// The folder part of path with its last slash ("" for a bare name).
std::string FolderOf(const std::string &path);

// Written straight into standard output or a special file, a container must be one that
// never goes back to what it wrote. Throws ToolError (kExitUnwritableOutput) for one that
// does; what names the file in the message ("OUT", "--mask").
void RefuseUnstreamable(const OutputPlace &place, const OutputChoice &choice,
                        const std::string &what);

} // namespace torvane::video_tool
