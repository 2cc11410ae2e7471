#include "manifest.h"

#include "base/exit_status.h"
#include "base/tool_error.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace torvane::video_tool::batch {

std::string ManifestName(int index, int count) {
    return "manifest-" + std::to_string(index) + "-of-" + std::to_string(count) + ".jsonl";
}

bool ParseManifestName(const std::string &name, int *index, int *count) {
    unsigned i = 0, n = 0;
    int used = 0;
    if (std::sscanf(name.c_str(), "manifest-%u-of-%u.jsonl%n", &i, &n, &used) != 2 ||
        size_t(used) != name.size() || n == 0 || i >= n || n > 1000000 ||
        name != ManifestName(int(i), int(n))) {
        return false;
    }
    *index = int(i);
    *count = int(n);
    return true;
}

Manifest::Manifest(const std::string &outDir, int index, int count)
    : path_((std::filesystem::path(outDir) / ManifestName(index, count)).string()),
      file_(std::fopen(path_.c_str(), "a+")) {
    if (file_ == nullptr) {
        throw ToolError(kExitUnwritableOutput, "cannot append to the manifest " + path_);
    }
    // A line cut off (a power cut, a full disk) is ended, so that the next line is whole.
    const bool cutOff = std::fseek(file_, -1, SEEK_END) == 0 && std::fgetc(file_) != '\n';
    std::fseek(file_, 0, SEEK_END); // from reading to writing
    if (cutOff && std::fputc('\n', file_) == EOF) {
        std::fclose(file_);
        throw ToolError(kExitUnwritableOutput, "cannot append to the manifest " + path_);
    }
}

Manifest::~Manifest() {
    std::fclose(file_);
}

void Manifest::Append(const ManifestLine &line) {
    const nlohmann::json json = {{"input", line.input},     {"output", line.output},
                                 {"status", line.status},   {"exit_code", line.exitCode},
                                 {"frames", line.frames},   {"replaced", line.replacedShare},
                                 {"seconds", line.seconds}, {"error", line.error}};
    Write(json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

void Manifest::Append(const RunLine &line) {
    const nlohmann::json json = {{"run",
                                  {{"list_files", line.listFiles},
                                   {"shard_index", line.shardIndex},
                                   {"shard_count", line.shardCount},
                                   {"shard_files", line.shardFiles},
                                   {"started_at", line.startedAt}}}};
    Write(json.dump() + "\n");
}

// One write of the whole line, so that tasks' lines never interleave within a line.
void Manifest::Write(const std::string &text) {
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0 ||
        fsync(fileno(file_)) != 0) {
        throw ToolError(kExitUnwritableOutput, "cannot append to the manifest " + path_);
    }
}

bool ParseRunLine(const std::string &text, RunLine *line) {
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object() || !json.contains("run")) {
        return false;
    }
    try {
        const nlohmann::json &run = json.at("run");
        line->listFiles = run.at("list_files").get<int64_t>();
        line->shardIndex = run.at("shard_index").get<int>();
        line->shardCount = run.at("shard_count").get<int>();
        line->shardFiles = run.at("shard_files").get<int64_t>();
        line->startedAt = run.at("started_at").get<int64_t>();
    } catch (const nlohmann::json::exception &) {
        return false;
    }
    return line->listFiles >= 0 && line->shardCount > 0 && line->shardIndex >= 0 &&
           line->shardIndex < line->shardCount;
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
