#include "batch_report.h"

#include "manifest.h"
#include "run/exit_status.h"
#include "run/messages.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

namespace torvane::video_tool::batch {

namespace fs = std::filesystem;

namespace {

// Every input's last line, over all the manifests in outDir; false when there is none.
bool LastLines(const std::string &outDir, std::map<std::string, ManifestLine> *last) {
    bool any = false;
    std::error_code error;
    for (const fs::directory_entry &entry : fs::directory_iterator(outDir, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("manifest-", 0) != 0 || entry.path().extension() != ".jsonl") {
            continue;
        }
        any = true;
        std::ifstream in(entry.path());
        for (std::string text; std::getline(in, text);) {
            ManifestLine line;
            if (!ParseManifestLine(text, &line)) {
                continue;
            }
            // A file made once and skipped by later runs stays in the table as made.
            const auto known = last->find(line.input);
            if (line.status == "skipped" && known != last->end() &&
                known->second.status == "done") {
                continue;
            }
            (*last)[line.input] = line;
        }
    }
    return any;
}

} // namespace

int PrintReport(const std::string &outDir) {
    std::map<std::string, ManifestLine> last;
    if (!LastLines(outDir, &last)) {
        ErrorLine("no manifest of torvane batch in " + outDir);
        return kExitUnreadableInput;
    }
    std::map<std::string, int> counts{{"done", 0}, {"skipped", 0}, {"failed", 0},
                                      {"unfinished", 0}, {"stopped", 0}};
    int64_t frames = 0;
    double seconds = 0;
    std::printf("%-10s %8s %9s %8s  %s\n", "status", "frames", "replaced", "seconds", "input");
    for (auto &[input, line] : last) {
        if (line.status == "started") {
            line.status = "unfinished";
        }
        ++counts[line.status];
        if (line.status == "done") {
            frames += line.frames;
            seconds += line.seconds;
        }
        std::printf("%-10s %8lld %8.3f%% %8.1f  %s%s\n", line.status.c_str(),
                    static_cast<long long>(line.frames), 100.0 * line.replacedShare, line.seconds,
                    input.c_str(), line.error.empty() ? "" : ("\n           " + line.error).c_str());
    }
    std::printf("\n%zu files: %d done, %d skipped, %d failed, %d stopped, %d unfinished\n",
                last.size(), counts["done"], counts["skipped"], counts["failed"],
                counts["stopped"], counts["unfinished"]);
    std::printf("made: %lld frames in %.1f s of work (%.1f fps)\n", static_cast<long long>(frames),
                seconds, seconds > 0 ? double(frames) / seconds : 0.0);
    const bool allWell = counts["failed"] + counts["stopped"] + counts["unfinished"] == 0;
    return allWell ? kExitSuccess : kExitFailed;
}

} // namespace torvane::video_tool::batch
