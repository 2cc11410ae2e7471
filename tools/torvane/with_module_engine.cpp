// The torvane of the build tree and of `cmake --install`: --engine module is offered.
#include "options/build_features.h"

namespace torvane::video_tool {

const bool kHasModuleEngine = true;

} // namespace torvane::video_tool
