#pragma once

namespace torvane::frame_host {

// The host's exit statuses, one per kind of failure, so scripts can tell them apart.

constexpr int kExitSuccess = 0;
constexpr int kExitIoFailure = 1;       // reading, writing or memory failed
constexpr int kExitUsage = 2;           // the command line is wrong
constexpr int kExitModuleFailure = 3;   // the module cannot be loaded or is no filter module
constexpr int kExitSettingsFailure = 4; // a settings file cannot be read, parsed or written
constexpr int kExitShortInput = 5;      // the input ended inside a frame

} // namespace torvane::frame_host
