#include "folder_walk.h"

#include "base/exit_status.h"
#include "base/messages.h"
#include "base/stop_signals.h"
#include "base/tool_error.h"
#include "input_record.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <set>
#include <sys/stat.h>

namespace torvane::video_tool::batch {

namespace fs = std::filesystem;

namespace {

// The extensions a folder's walk takes as video files.
const std::set<std::string> kVideoExtensions{
    "3gp", "asf",  "avi", "dv",  "f4v", "flv", "m2t", "m2ts", "m2v", "m4v",  "mkv", "mov",
    "mp4", "mpeg", "mpg", "mts", "mxf", "nut", "ogv", "ts",   "vob", "webm", "wmv", "y4m"};

bool EndsWith(const std::string &text, const std::string &end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A task's manifest (manifest-I-of-N.jsonl): the folder holding it is a batch's OUTDIR.
bool IsManifestName(const std::string &name) {
    return name.rfind("manifest-", 0) == 0 && EndsWith(name, ".jsonl") &&
           name.find("-of-") != std::string::npos;
}

// One entry of a folder, as the walk needs it.
struct Entry {
    std::string name;
    bool link = false;   // a symbolic link (what it leads to is in the rest)
    bool folder = false; // leads to a folder
    bool file = false;   // leads to a regular file
};

class FolderWalk {
  public:
    FolderWalk(const fs::path &root, const ListOptions &options) : root_(root), options_(options) {
        hasOutDir_ = IdentifyFile(options.outDir, &outDir_);
    }

    std::vector<BatchFile> Files();

  private:
    struct Found {
        fs::path relative;
        FileIdentity identity;
        bool throughLink; // reached by a link (to it or to a folder above it)
    };

    fs::path Under(const fs::path &relative) const {
        return relative.empty() ? root_ : root_ / relative;
    }
    // Walks the real folder at relative (under root_) once, unless it is a batch's output.
    void Enter(const fs::path &relative, bool throughLink);
    std::vector<Entry> ReadFolder(const fs::path &relative);
    // Whether the file is a batch's output, its mask or its stats: a record lies beside it.
    bool HasRecord(const fs::path &folder, const std::string &name) const;

    const fs::path root_;
    const ListOptions &options_;
    FileIdentity outDir_;
    bool hasOutDir_ = false;
    std::set<FileIdentity> walked_;
    std::deque<fs::path> folderLinks_; // links to folders, followed once the real tree is walked
    std::vector<Found> found_;
    size_t hiddenSkipped_ = 0;
    size_t outputsSkipped_ = 0;
};

std::vector<Entry> FolderWalk::ReadFolder(const fs::path &relative) {
    const fs::path folder = Under(relative);
    std::vector<Entry> entries;
    std::error_code error;
    fs::directory_iterator list(folder, error);
    for (; !error && list != fs::directory_iterator(); list.increment(error)) {
        ThrowIfStopped();
        Entry entry;
        entry.name = list->path().filename().string();
        std::error_code ignored;
        entry.link = list->is_symlink(ignored);
        const fs::file_status status = list->status(ignored); // a broken link: not found
        entry.folder = fs::is_directory(status);
        entry.file = fs::is_regular_file(status);
        entries.push_back(entry);
    }
    if (error) {
        throw ToolError(kExitUnreadableInput,
                        "cannot walk the folder " + folder.string() + ": " + error.message());
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return a.name < b.name; });
    return entries;
}

bool FolderWalk::HasRecord(const fs::path &folder, const std::string &name) const {
    std::error_code ignored;
    if (fs::exists(RecordPathFor((folder / name).string()), ignored)) {
        return true;
    }
    // NAME.mask.EXT beside NAME.EXT, NAME.stats.jsonl beside NAME.* (of any extension).
    const fs::path path(name);
    const std::string stem = path.stem().string();
    if (EndsWith(stem, ".mask")) {
        const std::string output = stem.substr(0, stem.size() - 5) + path.extension().string();
        return fs::exists(RecordPathFor((folder / output).string()), ignored);
    }
    return false;
}

void FolderWalk::Enter(const fs::path &relative, bool throughLink) {
    ThrowIfStopped();
    const fs::path folder = Under(relative);
    FileIdentity identity;
    if (!IdentifyFile(folder, &identity)) {
        throw ToolError(kExitUnreadableInput, "cannot walk the folder " + folder.string());
    }
    if (hasOutDir_ && identity == outDir_) {
        Note("not walked: " + folder.string() + " is the batch's OUTDIR");
        return;
    }
    if (!walked_.insert(identity).second) {
        Note("not followed: " + folder.string() + " leads to a folder walked already");
        return;
    }
    const std::vector<Entry> entries = ReadFolder(relative);
    for (const Entry &entry : entries) {
        if (IsManifestName(entry.name)) {
            Note("not walked: " + folder.string() + " holds a batch's manifests (" + entry.name +
                 "), so is taken for a batch's output folder");
            return;
        }
    }
    for (const Entry &entry : entries) {
        if (!options_.hidden && entry.name[0] == '.') {
            hiddenSkipped_ += entry.folder || (entry.file && IsVideoFile(entry.name)) ? 1 : 0;
            continue;
        }
        const fs::path path = relative / entry.name;
        if (entry.folder) {
            if (entry.link) {
                folderLinks_.push_back(path);
            } else {
                Enter(path, throughLink);
            }
        } else if (entry.file && IsVideoFile(entry.name)) {
            FileIdentity file;
            if (HasRecord(folder, entry.name)) {
                ++outputsSkipped_;
            } else if (IdentifyFile(root_ / path, &file)) {
                found_.push_back({path, file, throughLink || entry.link});
            }
        }
    }
}

std::vector<BatchFile> FolderWalk::Files() {
    // The real tree first, so a folder is known by its own path rather than a link's.
    Enter(fs::path(), false);
    while (!folderLinks_.empty()) {
        const fs::path link = folderLinks_.front();
        folderLinks_.pop_front();
        Enter(link, true);
    }
    // Of the paths to one real file, its own (not through a link), then the first.
    std::stable_sort(found_.begin(), found_.end(), [](const Found &a, const Found &b) {
        return a.throughLink != b.throughLink ? !a.throughLink : a.relative < b.relative;
    });
    std::map<FileIdentity, fs::path> taken;
    std::vector<BatchFile> files;
    for (const Found &found : found_) {
        const auto first = taken.emplace(found.identity, found.relative);
        if (!first.second) {
            Note("taken once: " + (root_ / found.relative).string() + " is the same file as " +
                 (root_ / first.first->second).string());
            continue;
        }
        files.push_back({(root_ / found.relative).string(), found.relative.string()});
    }
    std::sort(files.begin(), files.end(),
              [](const BatchFile &a, const BatchFile &b) { return a.relative < b.relative; });
    if (outputsSkipped_ > 0) {
        Note("not taken: " + std::to_string(outputsSkipped_) + " files under " + root_.string() +
             " with a batch's record beside them (its outputs)");
    }
    if (files.empty()) {
        std::string text = "no video file in the folder " + root_.string();
        if (hiddenSkipped_ > 0) {
            text += " (hidden names skipped: " + std::to_string(hiddenSkipped_) +
                    "; --hidden takes them)";
        } else {
            text += " (is the archive's disk mounted?)";
        }
        throw ToolError(kExitNoVideo, text);
    }
    return files;
}

} // namespace

bool IdentifyFile(const fs::path &path, FileIdentity *identity) {
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0) {
        return false;
    }
    identity->device = info.st_dev;
    identity->inode = info.st_ino;
    return true;
}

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

std::vector<BatchFile> WalkFolder(const fs::path &folder, const ListOptions &options) {
    return FolderWalk(folder, options).Files();
}

} // namespace torvane::video_tool::batch
