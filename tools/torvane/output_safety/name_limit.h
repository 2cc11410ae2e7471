#pragma once
// The longest file name a folder takes, and names shortened to fit it, for the hidden files
// torvane puts beside a file named after it (temporaries, a batch's records).
#include <cstddef>
#include <string>

namespace torvane::video_tool {

// The folder's limit on a file name in bytes ("" for the current folder); NAME_MAX when
// the file system does not say.
size_t NameLimit(const std::string &folder);

// The start of name in at most room bytes, not cutting a UTF-8 character in two.
std::string Shortened(const std::string &name, size_t room);

} // namespace torvane::video_tool
