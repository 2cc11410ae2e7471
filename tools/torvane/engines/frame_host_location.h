#pragma once
// Where the module engine's frame_host.exe is: --host, else TORVANE_FRAME_HOST, else
// ../lib/torvane/frame_host.exe from the folder of the running torvane (where
// cmake --install puts it beside VideoTorvane.prm).
#include <string>

namespace torvane::video_tool {

// Throws ToolError (kExitModuleEngine) naming the places tried when none has it.
std::string FindFrameHost(const std::string &option);

} // namespace torvane::video_tool
