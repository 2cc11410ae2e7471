#pragma once
// What this torvane program offers beyond the native engine, defined by the program itself
// (with_module_engine.cpp or native_engine_only.cpp beside torvane_main.cpp), so that one
// library serves both: the build tree's torvane, and the Debian package's, which holds no
// module engine.
namespace torvane::video_tool {

// Whether --engine module (the module under Wine, through frame_host.exe) is offered, and
// the help tells of it.
extern const bool kHasModuleEngine;

} // namespace torvane::video_tool
