#pragma once
// What the command line asks torvane to do.
#include "filter_rule/default_thresholds.h"
#include "filter_rule/field_rows.h"
#include "torvane/native_filter.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <optional>
#include <string>

namespace torvane::video_tool {

enum class EngineKind { Native, Module };
// Audio the output container cannot take as it is: encoded again to a codec it takes
// (Encode), left out with a note (Copy), or all audio left out (None).
enum class AudioChoice { Encode, Copy, None };

// The thresholds given, in 8-bit units; ThresholdFor gives an unset one its default.
struct ThresholdOptions {
    std::optional<int> red, green, blue;
    std::optional<int> luma, chroma, cb, cr;
    bool AnyRgb() const { return red || green || blue; }
    bool AnyYuv() const { return luma || chroma || cb || cr; }
};

struct ToolOptions {
    std::string input;
    std::string output;
    EngineKind engine = EngineKind::Native;
    // Without --mode, repair; open for --engine module, and when a threshold is given.
    torvane::Mode mode = torvane::kToolDefaultMode;
    std::string modeNote;           // when a threshold chose the mode: the note saying so
    torvane::RepairSettings repair; // --mode repair only
    bool repairGiven = false;       // a repair setting was given
    // The repair mode's temporal repair, with the frames before and after each frame. Without
    // --temporal: on in the repair mode, off in the band modes and with the module engine.
    bool temporal = true;
    int threads = 0;
    ThresholdOptions thresholds;
    FieldChoice fields = FieldChoice::Auto;
    AudioChoice audio = AudioChoice::Encode;
    std::string format;     // an extension of the output table; empty: OUT's own
    std::string codec;      // empty: the one for OUT's extension
    std::optional<int> crf; // only for codecs with a quality scale
    std::string maskPath;
    std::string statsPath;
    std::string hostPath; // frame_host.exe; empty: found as FindFrameHost says
    bool quiet = false;
    bool reportTime = false; // at the end, the wall time and the filter's share of it
};

// Adds to app the options that say how one file is cleaned (all but IN, OUT, --mask and
// --stats), read into parsed. The function returned settles what depends on several of
// them (the default mode) and refuses what does not go together; call it from the app's
// final callback.
std::function<void()> AddFileOptions(CLI::App &app, ToolOptions &parsed);

// The end of --help: thresholds, the output table, the engines, the exit statuses.
std::string ToolFooter();

// Parses argv into *options. Returns -1 to go on, or the status to exit with at once
// (0 after --help, kExitBadOptions after a message on standard error).
int ParseToolOptions(int argc, char **argv, ToolOptions *options);

} // namespace torvane::video_tool
