#include "manifest.h"

#include "run/exit_status.h"
#include "run/tool_error.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <unistd.h>

namespace torvane::video_tool::batch {

std::string ManifestName(int index, int count) {
    return "manifest-" + std::to_string(index) + "-of-" + std::to_string(count) + ".jsonl";
}

Manifest::Manifest(const std::string &outDir, int index, int count)
    : path_((std::filesystem::path(outDir) / ManifestName(index, count)).string()),
      file_(std::fopen(path_.c_str(), "a")) {
    if (file_ == nullptr) {
        throw ToolError(kExitUnwritableOutput, "cannot append to the manifest " + path_);
    }
}

Manifest::~Manifest() {
    std::fclose(file_);
}

void Manifest::Append(const ManifestLine &line) {
    const nlohmann::json json = {{"input", line.input},
                                 {"output", line.output},
                                 {"status", line.status},
                                 {"exit_code", line.exitCode},
                                 {"frames", line.frames},
                                 {"replaced", line.replacedShare},
                                 {"seconds", line.seconds},
                                 {"error", line.error}};
    // One write of the whole line, so that tasks' lines never interleave within a line.
    const std::string text = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() ||
        std::fflush(file_) != 0 || fsync(fileno(file_)) != 0) {
        throw ToolError(kExitUnwritableOutput, "cannot append to the manifest " + path_);
    }
}

bool ParseManifestLine(const std::string &text, ManifestLine *line) {
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) {
        return false;
    }
    try {
        line->input = json.at("input").get<std::string>();
        line->output = json.at("output").get<std::string>();
        line->status = json.at("status").get<std::string>();
        line->exitCode = json.at("exit_code").get<int>();
        line->frames = json.at("frames").get<int64_t>();
        line->replacedShare = json.at("replaced").get<double>();
        line->seconds = json.at("seconds").get<double>();
        line->error = json.at("error").get<std::string>();
    } catch (const nlohmann::json::exception &) {
        return false;
    }
    return true;
}

} // namespace torvane::video_tool::batch
