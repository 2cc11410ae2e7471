#include "input_record.h"

#include "base/exit_status.h"
#include "base/tool_error.h"
#include "output_check.h"
#include "output_safety/name_limit.h"
#include "output_safety/temp_output.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <vector>

extern "C" {
#include <libavutil/hash.h>
}

namespace torvane::video_tool::batch {

namespace {

constexpr size_t kHashedEnd = 1 << 20; // the first and the last MiB

// SHA-256 of the first and the last MiB of a file of size bytes (the same bytes twice for a
// short file), or "" when it cannot be read.
std::string EndsHash(const std::string &path, off_t size) {
    std::FILE *file = std::fopen(path.c_str(), "rb");
    AVHashContext *hash = nullptr;
    if (file == nullptr || av_hash_alloc(&hash, "SHA256") < 0) {
        if (file != nullptr) {
            std::fclose(file);
        }
        return "";
    }
    av_hash_init(hash);
    std::vector<uint8_t> bytes(kHashedEnd);
    const size_t length = std::min(size_t(size), kHashedEnd);
    bool read = true;
    for (off_t from : {off_t(0), size - off_t(length)}) {
        read = read && fseeko(file, from, SEEK_SET) == 0 &&
               std::fread(bytes.data(), 1, length, file) == length;
        av_hash_update(hash, bytes.data(), length);
    }
    std::fclose(file);
    char hex[2 * 32 + 1] = {};
    av_hash_final_hex(hash, reinterpret_cast<uint8_t *>(hex), sizeof hex);
    av_hash_freep(&hash);
    return read ? hex : "";
}

// The size and ends hash of a regular file, or null when it is not one or cannot be read.
nlohmann::json FileProof(const std::string &path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return nullptr;
    }
    const std::string hash = EndsHash(path, info.st_size);
    if (hash.empty()) {
        return nullptr;
    }
    return {{"size", int64_t(info.st_size)}, {"ends_sha256", hash}};
}

// The files made, by their part: the output, and the mask and stats when made.
std::vector<std::pair<std::string, std::string>> MadeParts(const MadeFiles &made) {
    std::vector<std::pair<std::string, std::string>> parts{{"output", made.output}};
    if (!made.mask.empty()) {
        parts.emplace_back("mask", made.mask);
    }
    if (!made.stats.empty()) {
        parts.emplace_back("stats", made.stats);
    }
    return parts;
}

// For a record that holds no files made: whether a file made still looks whole.
bool FileLooksWhole(const std::string &part, const std::string &path) {
    if (part == "stats") {
        struct stat info;
        return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
    }
    return VideoLooksComplete(path);
}

constexpr char kMade[] = "made";

// Every option that shapes the output or the files beside it: not the threads (the output
// is the same for any count), not what is only told on the terminal.
nlohmann::json OptionsShapingOutput(const ToolOptions &options, bool mask, bool stats) {
    const ThresholdOptions &t = options.thresholds;
    const auto value = [](const std::optional<int> &v) { return v ? nlohmann::json(*v) : nullptr; };
    return {{"engine", int(options.engine)},
            {"mode", int(options.mode)},
            {"min_height", options.repair.minHeight},
            {"run_length", options.repair.runLength},
            {"impulse_height", options.repair.impulseHeight},
            {"temporal", options.temporal},
            {"thresholds",
             {value(t.red), value(t.green), value(t.blue), value(t.luma), value(t.chroma),
              value(t.cb), value(t.cr)}},
            {"fields", int(options.fields)},
            {"audio", int(options.audio)},
            {"format", options.format},
            {"codec", options.codec},
            {"crf", value(options.crf)},
            {"host", options.hostPath},
            {"mask", mask},
            {"stats", stats}};
}

std::string InputHash(const std::string &input, off_t size) {
    const std::string hash = EndsHash(input, size);
    if (hash.empty()) {
        throw ToolError(kExitUnreadableInput, "cannot read " + input);
    }
    return hash;
}

} // namespace

std::string MakeRecord(const std::string &input, const ToolOptions &options, bool mask,
                       bool stats) {
    struct stat info;
    if (stat(input.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        throw ToolError(kExitUnreadableInput, "cannot read " + input + " as a file");
    }
    const nlohmann::json record = {
        {"size", int64_t(info.st_size)},
        {"mtime_ns", int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec},
        {"ends_sha256", InputHash(input, info.st_size)},
        {"options", OptionsShapingOutput(options, mask, stats)}};
    return record.dump();
}

std::string RecordPathFor(const std::string &output) {
    const std::filesystem::path path(output);
    const std::string name = path.filename().string();
    const std::string folder = path.parent_path().string();
    const size_t limit = NameLimit(folder.empty() ? "." : folder);
    std::string recordName = "." + name + ".record";
    if (recordName.size() > limit) {
        // 64 bits of the name's SHA-256 in hex: the shortened names of two long names clash
        // only if these do too.
        uint8_t digest[32];
        AVHashContext *hash = nullptr;
        if (av_hash_alloc(&hash, "SHA256") < 0) {
            throw ToolError(kExitFailed, "out of memory");
        }
        av_hash_init(hash);
        av_hash_update(hash, reinterpret_cast<const uint8_t *>(name.data()), name.size());
        av_hash_final(hash, digest);
        av_hash_freep(&hash);
        char tag[2 * 8 + 2] = "-";
        for (int i = 0; i < 8; ++i) {
            std::snprintf(tag + 1 + 2 * i, 3, "%02x", digest[i]);
        }
        const size_t fixed = 1 + std::strlen(tag) + std::strlen(".record");
        recordName = "." + Shortened(name, limit > fixed ? limit - fixed : 0) + tag + ".record";
    }
    return (path.parent_path() / recordName).string();
}

RecordMatch MatchRecord(const std::string &record, const MadeFiles &made) {
    std::ifstream in(RecordPathFor(made.output));
    std::string line;
    std::getline(in, line);
    nlohmann::json found = nlohmann::json::parse(line, nullptr, false);
    if (!found.is_object()) {
        return RecordMatch::None;
    }
    const auto files = found.find(kMade);
    nlohmann::json proofs = files != found.end() ? *files : nlohmann::json();
    found.erase(kMade);
    if (found != nlohmann::json::parse(record)) {
        return RecordMatch::None;
    }
    const auto parts = MadeParts(made);
    if (proofs.is_null()) {
        for (const auto &[part, path] : parts) {
            if (!FileLooksWhole(part, path)) {
                return RecordMatch::None;
            }
        }
        return RecordMatch::Unproven;
    }
    if (!proofs.is_object() || proofs.size() != parts.size()) {
        return RecordMatch::None;
    }
    for (const auto &[part, path] : parts) {
        const auto proof = proofs.find(part);
        if (proof == proofs.end() || *proof != FileProof(path)) {
            return RecordMatch::None;
        }
    }
    return RecordMatch::Proven;
}

void WriteRecord(const std::string &record, const MadeFiles &made) {
    nlohmann::json full = nlohmann::json::parse(record);
    nlohmann::json &proofs = full[kMade] = nlohmann::json::object();
    for (const auto &[part, path] : MadeParts(made)) {
        proofs[part] = FileProof(path);
        if (proofs[part].is_null()) {
            throw ToolError(kExitUnwritableOutput, "cannot read back " + path);
        }
    }
    const std::string path = RecordPathFor(made.output);
    TempOutput temp(path);
    std::FILE *file = std::fopen(temp.path().c_str(), "w");
    const bool written = file != nullptr && std::fprintf(file, "%s\n", full.dump().c_str()) > 0;
    if (file == nullptr || std::fclose(file) != 0 || !written) {
        throw ToolError(kExitUnwritableOutput, "cannot write " + path);
    }
    temp.Commit();
}

} // namespace torvane::video_tool::batch
