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

// LIST as a file: one path a line (blank lines skipped, a final line without its newline
// kept), relative to the folder all of them share once made absolute. LIST as a folder: the
// video files under it, by extension, in the order of their paths. Throws ToolError
// (kExitUnreadableInput) when LIST cannot be read, or names a path under no shared folder.
std::vector<BatchFile> ReadBatchList(const std::string &list);

// outDir/relative with the extension replaced by extension.
std::string OutputPathFor(const std::string &outDir, const std::string &relative,
                          const std::string &extension);

// The output path with ".suffix" put before its extension: beside it, named after it.
std::string BesideOutput(const std::string &output, const std::string &suffix,
                         const std::string &extension);

} // namespace torvane::video_tool::batch
