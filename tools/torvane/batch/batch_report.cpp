#include "batch_report.h"

#include "base/exit_status.h"
#include "base/messages.h"
#include "manifest.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <vector>

namespace torvane::video_tool::batch {

namespace fs = std::filesystem;

namespace {

struct Manifests {
    std::map<std::string, ManifestLine> last; // every input's last line
    std::map<int, std::set<int>> tasks;       // the manifests found: count, then index
    bool anyRun = false;
    RunLine latestRun;                   // of the latest run of any task
    std::vector<std::string> unreadable; // "NAME line N"
};

// A line of a file: the last line wins, but a file made once and skipped by later runs
// stays in the table as made, and a task that found the file held by another says nothing
// of it once another line does.
void Take(const ManifestLine &line, std::map<std::string, ManifestLine> *last) {
    const auto known = last->find(line.input);
    if (known != last->end() &&
        ((line.status == "skipped" && known->second.status == "done") || line.status == "held")) {
        return;
    }
    (*last)[line.input] = line;
}

void Read(const fs::path &path, const std::string &name, Manifests *found) {
    std::ifstream in(path);
    int number = 0;
    for (std::string text; std::getline(in, text);) {
        ++number;
        ManifestLine line;
        RunLine run;
        if (text.empty()) {
            continue; // the end of a line cut off, put there by the next run
        }
        if (ParseManifestLine(text, &line)) {
            Take(line, &found->last);
        } else if (ParseRunLine(text, &run)) {
            if (!found->anyRun || run.startedAt >= found->latestRun.startedAt) {
                found->latestRun = run;
            }
            found->anyRun = true;
            found->tasks[run.shardCount];
        } else {
            found->unreadable.push_back(name + " line " + std::to_string(number));
        }
    }
}

// Every manifest in outDir; false when there is none.
bool ReadManifests(const std::string &outDir, Manifests *found) {
    std::error_code error;
    std::vector<fs::path> paths;
    for (const fs::directory_entry &entry : fs::directory_iterator(outDir, error)) {
        paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    bool any = false;
    for (const fs::path &path : paths) {
        const std::string name = path.filename().string();
        int index = 0, count = 0;
        if (!ParseManifestName(name, &index, &count)) {
            continue;
        }
        any = true;
        found->tasks[count].insert(index);
        Read(path, name, found);
    }
    return any;
}

// The manifests of the tasks that never ran, of every shard count a manifest or run has.
std::vector<std::string> MissingManifests(const Manifests &found) {
    std::vector<std::string> missing;
    for (const auto &[count, indexes] : found.tasks) {
        for (int index = 0; index < count; ++index) {
            if (indexes.count(index) == 0) {
                missing.push_back(ManifestName(index, count));
            }
        }
    }
    return missing;
}

} // namespace

int PrintReport(const std::string &outDir) {
    Manifests found;
    if (!ReadManifests(outDir, &found)) {
        ErrorLine("no manifest of torvane batch in " + outDir);
        return kExitUnreadableInput;
    }
    std::map<std::string, int> counts{
        {"done", 0}, {"skipped", 0}, {"failed", 0}, {"unfinished", 0}, {"stopped", 0}};
    int64_t frames = 0;
    double seconds = 0;
    std::printf("%-10s %8s %9s %8s  %s\n", "status", "frames", "replaced", "seconds", "input");
    for (auto &[input, line] : found.last) {
        // Held by a task that said nothing after: it was cut off making it.
        if (line.status == "started" || line.status == "held") {
            line.status = "unfinished";
        }
        ++counts[line.status];
        if (line.status == "done") {
            frames += line.frames;
            seconds += line.seconds;
        }
        std::printf("%-10s %8lld %8.3f%% %8.1f  %s%s\n", line.status.c_str(),
                    static_cast<long long>(line.frames), 100.0 * line.replacedShare, line.seconds,
                    input.c_str(),
                    line.error.empty() ? "" : ("\n           " + line.error).c_str());
    }
    bool allWell = counts["failed"] + counts["stopped"] + counts["unfinished"] == 0;

    // What no line tells: the files of the list no task has started.
    const std::vector<std::string> missing = MissingManifests(found);
    const int64_t seen = int64_t(found.last.size());
    int64_t files = seen, notStarted = 0;
    std::printf("\n");
    if (found.anyRun) {
        files = std::max(seen, found.latestRun.listFiles);
        notStarted = files - seen;
        if (notStarted > 0) {
            std::printf("not started: %lld files of the list\n",
                        static_cast<long long>(notStarted));
        }
    } else {
        std::printf("the list's length is unknown (manifests of an older torvane): files no task "
                    "started are not counted\n");
    }
    if (!missing.empty() && (notStarted > 0 || !found.anyRun)) {
        for (const std::string &name : missing) {
            std::printf("never ran: the task of %s\n", name.c_str());
        }
        allWell = false;
    }
    allWell = allWell && notStarted == 0;
    for (const std::string &where : found.unreadable) {
        std::printf("unreadable: %s\n", where.c_str());
    }
    allWell = allWell && found.unreadable.empty();

    std::printf("%lld files: %d done, %d skipped, %d failed, %d stopped, %d unfinished%s\n",
                static_cast<long long>(files), counts["done"], counts["skipped"], counts["failed"],
                counts["stopped"], counts["unfinished"],
                notStarted > 0 ? (", " + std::to_string(notStarted) + " not started").c_str() : "");
    std::printf("made: %lld frames in %.1f s of work (%.1f fps)\n", static_cast<long long>(frames),
                seconds, seconds > 0 ? double(frames) / seconds : 0.0);
    return allWell ? kExitSuccess : kExitFailed;
}

} // namespace torvane::video_tool::batch
