#pragma once
// torvane's lines on standard error: notes (what changes or cannot be kept, silenced by
// --quiet) and errors (always).
#include <string>

namespace torvane::video_tool {

void SetQuietNotes(bool quiet);
void Note(const std::string &text);
void ErrorLine(const std::string &text);

} // namespace torvane::video_tool
