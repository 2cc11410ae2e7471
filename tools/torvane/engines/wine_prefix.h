#pragma once
// The Wine prefix the module engine runs in: TORVANE_WINEPREFIX when set, else
// torvane/wine-prefix in the user's cache folder; made once, on first use, and shared by
// later runs (a lock keeps two first runs from making it at once).
#include <string>
#include <vector>

namespace torvane::video_tool {

// Returns the prefix's path, making the prefix when it does not exist yet. Throws
// ToolError (kExitModuleEngine) when it cannot be made.
std::string EnsureWinePrefix();

// Wine's temporary folder for the prefix: beside it, so that it holds the one socket folder
// Wine leaves after its server has ended.
std::string WineTemporaryFolder(const std::string &prefix);

// The environment entries every Wine process of ours gets.
std::vector<std::string> WineEnvironment(const std::string &prefix);

} // namespace torvane::video_tool
