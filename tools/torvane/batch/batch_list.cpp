#include "batch_list.h"

#include "run/exit_status.h"
#include "run/tool_error.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>

namespace torvane::video_tool::batch {

namespace fs = std::filesystem;

namespace {

// The extensions a folder's walk takes as video files.
const std::set<std::string> kVideoExtensions{
    "3gp", "asf", "avi", "dv",  "f4v", "flv", "m2t", "m2ts", "m2v", "m4v", "mkv", "mov",
    "mp4", "mpeg", "mpg", "mts", "mxf", "nut", "ogv", "ts",  "vob", "webm", "wmv", "y4m"};

bool IsVideoFile(const fs::path &path) {
    std::string extension = path.extension().string();
    if (extension.empty()) {
        return false;
    }
    extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return kVideoExtensions.count(extension) != 0;
}

std::vector<BatchFile> WalkFolder(const fs::path &folder) {
    std::vector<BatchFile> files;
    std::error_code error;
    fs::recursive_directory_iterator walk(folder, fs::directory_options::follow_directory_symlink,
                                          error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        if (walk->is_regular_file(error) && IsVideoFile(walk->path())) {
            files.push_back({walk->path().string(), walk->path().lexically_relative(folder)});
        }
    }
    if (error) {
        throw ToolError(kExitUnreadableInput,
                        "cannot walk the folder " + folder.string() + ": " + error.message());
    }
    std::sort(files.begin(), files.end(),
              [](const BatchFile &a, const BatchFile &b) { return a.relative < b.relative; });
    return files;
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

std::vector<BatchFile> ReadPaths(const std::string &list) {
    std::ifstream in(list);
    if (!in) {
        throw ToolError(kExitUnreadableInput, "cannot read the list " + list);
    }
    std::vector<std::string> given;
    std::vector<fs::path> absolute;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        given.push_back(line);
        absolute.push_back(fs::absolute(line).lexically_normal());
    }
    if (in.bad()) {
        throw ToolError(kExitUnreadableInput, "cannot read the list " + list);
    }
    std::vector<BatchFile> files;
    if (given.empty()) {
        return files;
    }
    const fs::path shared = SharedFolder(absolute);
    for (size_t i = 0; i < given.size(); ++i) {
        files.push_back({given[i], absolute[i].lexically_relative(shared).string()});
    }
    return files;
}

} // namespace

std::vector<BatchFile> ReadBatchList(const std::string &list) {
    std::error_code error;
    if (fs::is_directory(list, error)) {
        return WalkFolder(list);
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
