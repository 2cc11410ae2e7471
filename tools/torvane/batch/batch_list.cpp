#include "batch_list.h"

#include "base/exit_status.h"
#include "base/messages.h"
#include "base/stop_signals.h"
#include "base/tool_error.h"
#include "folder_walk.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

namespace torvane::video_tool::batch {

namespace fs = std::filesystem;

namespace {

// The list's line, or why it is no line of a text file of paths (a control byte: binary).
bool IsTextLine(const std::string &line, std::string *problem) {
    for (size_t i = 0; i < line.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7f) {
            char text[64];
            std::snprintf(text, sizeof text, "byte 0x%02x at column %zu", unsigned(c), i + 1);
            *problem = text;
            return false;
        }
    }
    return true;
}

// The folder that holds every one of the paths.
fs::path SharedFolder(const std::vector<fs::path> &paths) {
    fs::path shared = paths.front().parent_path();
    for (const fs::path &path : paths) {
        const fs::path folder = path.parent_path();
        auto mismatch = std::mismatch(shared.begin(), shared.end(), folder.begin(), folder.end());
        fs::path common;
        for (auto part = shared.begin(); part != mismatch.first; ++part) {
            common /= *part;
        }
        shared = common;
    }
    return shared;
}

// What a line names, known by the file it leads to (by its absolute path when there is none
// yet), so that two spellings of one file are one.
std::string FileKey(const fs::path &absolute) {
    FileIdentity identity;
    if (IdentifyFile(absolute, &identity)) {
        return "file " + std::to_string(identity.device) + ":" + std::to_string(identity.inode);
    }
    return "path " + absolute.string();
}

std::vector<BatchFile> ReadPaths(const std::string &list) {
    if (IsVideoFile(list)) {
        throw ToolError(kExitBadOptions, "LIST " + list +
                                             " is a video file, not a list of paths: give a text "
                                             "file of paths, one a line, or a folder");
    }
    std::ifstream in(list, std::ios::binary);
    if (!in) {
        throw ToolError(kExitUnreadableInput, "cannot read the list " + list);
    }
    // Relative lines are taken from the list's own folder, wherever the batch runs.
    const fs::path listFolder = fs::path(list).parent_path();
    std::vector<std::string> given;
    std::vector<fs::path> absolute;
    std::map<std::string, std::pair<size_t, std::string>> lineOf; // of each file taken, its line
    size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        ThrowIfStopped();
        ++number;
        if (number == 1 && line.rfind("\xef\xbb\xbf", 0) == 0) {
            line.erase(0, 3); // the byte order mark some editors write
        }
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::string problem;
        if (!IsTextLine(line, &problem)) {
            throw ToolError(kExitBadOptions,
                            "LIST " + list + " is not a text file of paths (line " +
                                std::to_string(number) + " holds " + problem +
                                "): give a text file of paths, one a line, or a folder");
        }
        if (line.empty()) {
            continue;
        }
        const fs::path path = fs::path(line).is_absolute() ? fs::path(line) : listFolder / line;
        const fs::path full = fs::absolute(path).lexically_normal();
        const auto first = lineOf.emplace(FileKey(full), std::make_pair(number, line));
        if (!first.second) {
            Note("taken once: line " + std::to_string(number) + " of " + list + " (" + line +
                 ") is the same file as line " + std::to_string(first.first->second.first) + " (" +
                 first.first->second.second + ")");
            continue;
        }
        given.push_back(path.string());
        absolute.push_back(full);
    }
    if (in.bad()) {
        throw ToolError(kExitUnreadableInput, "cannot read the list " + list);
    }
    if (given.empty()) {
        throw ToolError(kExitNoVideo, "the list " + list + " names no file");
    }
    std::vector<BatchFile> files;
    const fs::path shared = SharedFolder(absolute);
    for (size_t i = 0; i < given.size(); ++i) {
        files.push_back({given[i], absolute[i].lexically_relative(shared).string()});
    }
    return files;
}

} // namespace

std::vector<BatchFile> ReadBatchList(const std::string &list, const ListOptions &options) {
    std::error_code error;
    if (fs::is_directory(list, error)) {
        return WalkFolder(list, options);
    }
    return ReadPaths(list);
}

std::string OutputPathFor(const std::string &outDir, const std::string &relative,
                          const std::string &extension) {
    fs::path path = fs::path(outDir) / relative;
    path.replace_extension(extension);
    return path.string();
}

std::string BesideOutput(const std::string &output, const std::string &suffix,
                         const std::string &extension) {
    fs::path path(output);
    path.replace_extension();
    return path.string() + "." + suffix + "." + extension;
}

} // namespace torvane::video_tool::batch
