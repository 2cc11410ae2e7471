#pragma once
// torvane's exit statuses, one per kind of failure, so scripts can tell them apart.
// kExitStatuses is the one list of them: --help prints it, and a test holds the user
// guide's list to it.
#include <csignal>

namespace torvane::video_tool {

// The status of a program that a signal ended, as shells report it: 128 + the signal.
constexpr int SignalStatus(int signal) {
    return 128 + signal;
}

constexpr int kExitSuccess = 0;
constexpr int kExitFailed = 1;
constexpr int kExitBadOptions = 2;
constexpr int kExitUnreadableInput = 3;
constexpr int kExitNoVideo = 4;
constexpr int kExitUnsupportedFormat = 5;
constexpr int kExitUnwritableOutput = 6;
constexpr int kExitNoFrames = 7;
constexpr int kExitModuleEngine = 8;
constexpr int kExitVideoChanges = 9;
constexpr int kExitInputEndedEarly = 10;
constexpr int kExitStoredWrongly = 11;
constexpr int kExitHungUp = SignalStatus(SIGHUP);
constexpr int kExitInterrupted = SignalStatus(SIGINT);
constexpr int kExitTerminated = SignalStatus(SIGTERM);

struct ExitStatus {
    int code;
    const char *name;    // a word for it, as a message says it
    const char *meaning; // a line for it, as --help and the user guide say it
};

constexpr ExitStatus kExitStatuses[] = {
    {kExitSuccess, "done", "done"},
    {kExitFailed, "failed", "decoding, filtering or encoding failed midway"},
    {kExitBadOptions, "bad options", "bad command line"},
    {kExitUnreadableInput, "unreadable input", "the input cannot be read as media"},
    {kExitNoVideo, "no video", "the input has no video stream"},
    {kExitUnsupportedFormat, "unsupported format",
     "the video's format cannot be decoded or converted"},
    {kExitUnwritableOutput, "unwritable output", "the output cannot be written as asked"},
    {kExitNoFrames, "no frames", "the input's video has no frames"},
    {kExitModuleEngine, "module engine failed",
     "the module engine (frame_host or Wine) failed"},
    {kExitVideoChanges, "video changes midway",
     "the video changes its size or pixel format midway"},
    {kExitInputEndedEarly, "input ended early",
     "the input ended early: OUT holds the frames read"},
    {kExitStoredWrongly, "stored wrongly",
     "what the encoder wrote does not decode to the picture given"},
    {kExitHungUp, "hung up", "stopped by SIGHUP (its terminal or session closed)"},
    {kExitInterrupted, "interrupted", "stopped by SIGINT (Ctrl-C)"},
    {kExitTerminated, "terminated", "stopped by SIGTERM"},
};

// The row of a status; nullptr for a status not in the table.
constexpr const ExitStatus *FindExitStatus(int code) {
    for (const ExitStatus &status : kExitStatuses) {
        if (status.code == code) {
            return &status;
        }
    }
    return nullptr;
}

} // namespace torvane::video_tool
