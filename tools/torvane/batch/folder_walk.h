#pragma once
// The video files under a folder given as a batch's LIST, each real folder walked once and
// each real file taken once, however many links lead to them.
#include "batch_list.h"

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace torvane::video_tool::batch {

// A file or folder as the file system knows it, whatever path leads to it.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator<(const FileIdentity &other) const {
        return device != other.device ? device < other.device : inode < other.inode;
    }
    bool operator==(const FileIdentity &other) const {
        return device == other.device && inode == other.inode;
    }
};

// The identity of what path leads to (links followed); false when it cannot be looked at.
bool IdentifyFile(const std::filesystem::path &path, FileIdentity *identity);

// Whether the extension of path is one of a video file's.
bool IsVideoFile(const std::filesystem::path &path);

// The folder's video files in the order of their paths, as ReadBatchList says; what it
// leaves out for a reason worth knowing (a link leading back, OUTDIR, a file reached twice)
// is told as a note. Throws ToolError as ReadBatchList does.
std::vector<BatchFile> WalkFolder(const std::filesystem::path &folder, const ListOptions &options);

} // namespace torvane::video_tool::batch
