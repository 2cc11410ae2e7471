// The Debian package's torvane: the package holds no frame_host.exe and no module, so this
// torvane offers the native engine only and its help (the package's manual page) names no
// other.
#include "options/build_features.h"

namespace torvane::video_tool {

const bool kHasModuleEngine = false;

} // namespace torvane::video_tool
