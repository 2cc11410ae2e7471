#pragma once
// The filter service `torvane`: each frame's image is cleaned at the clip's own size, in the
// format MLT gives, its fields known to the repair, and handed back at the size asked for.
#include <mlt-7/framework/mlt.h>

namespace torvane::mlt_module {

// Null where it cannot be made.
mlt_filter MakeFilter(mlt_profile profile);

} // namespace torvane::mlt_module
