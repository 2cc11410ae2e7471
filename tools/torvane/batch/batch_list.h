#pragma once
// The files of a batch, in the order of LIST, each with the path its output takes under
// OUTDIR.
#include <string>
#include <vector>

namespace torvane::video_tool::batch {

struct BatchFile {
    std::string input;    // as LIST gives it (a folder's files: the folder's path joined)
    std::string relative; // the input's path under the list's folder, extension and all
};

struct ListOptions {
    std::string outDir;  // a walk never takes what lies under it
    bool hidden = false; // a walk takes names that start with "." too
};

// LIST as a file of text: one path a line (blank lines skipped, a final line without its
// newline kept), a relative one taken from the list file's own folder, each output under the
// folder all of them share once made absolute. LIST as a folder: the video files under it,
// by extension, in the order of their paths; each real folder is walked once and each real
// file taken once (a link to a folder walked already is not followed again), hidden names
// are skipped unless options.hidden, and OUTDIR and every folder holding a batch's
// manifests, and every output with a batch's record beside it, are not taken. A file listed
// or reached twice is taken once, with a note. The walk stops at a stop signal.
// Throws ToolError: kExitBadOptions when LIST is a media file or not text,
// kExitUnreadableInput when it cannot be read, kExitNoVideo when it names no file at all,
// and the signal's status when stopped.
std::vector<BatchFile> ReadBatchList(const std::string &list, const ListOptions &options);

// outDir/relative with the extension replaced by extension.
std::string OutputPathFor(const std::string &outDir, const std::string &relative,
                          const std::string &extension);

// The output path with ".suffix" put before its extension: beside it, named after it.
std::string BesideOutput(const std::string &output, const std::string &suffix,
                         const std::string &extension);

} // namespace torvane::video_tool::batch
