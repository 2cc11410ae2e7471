#include "input_record.h"

#include "run/exit_status.h"
#include "run/temp_output.h"
#include "run/tool_error.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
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

// SHA-256 of the first and the last MiB of the file (the same bytes twice for a short file).
std::string EndsHash(const std::string &input, off_t size) {
    std::FILE *file = std::fopen(input.c_str(), "rb");
    AVHashContext *hash = nullptr;
    if (file == nullptr || av_hash_alloc(&hash, "SHA256") < 0) {
        if (file != nullptr) {
            std::fclose(file);
        }
        throw ToolError(kExitUnreadableInput, "cannot read " + input);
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
    if (!read) {
        throw ToolError(kExitUnreadableInput, "cannot read " + input);
    }
    return hex;
}

// Every option that shapes the output or the files beside it: not the threads (the output
// is the same for any count), not what is only told on the terminal.
nlohmann::json OptionsShapingOutput(const ToolOptions &options, bool mask, bool stats) {
    const ThresholdOptions &t = options.thresholds;
    const auto value = [](const std::optional<int> &v) { return v ? nlohmann::json(*v) : nullptr; };
    return {{"engine", int(options.backend)},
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
        {"ends_sha256", EndsHash(input, info.st_size)},
        {"options", OptionsShapingOutput(options, mask, stats)}};
    return record.dump();
}

std::string RecordPathFor(const std::string &output) {
    const std::filesystem::path path(output);
    return (path.parent_path() / ("." + path.filename().string() + ".record")).string();
}

std::string ReadRecord(const std::string &output) {
    std::ifstream in(RecordPathFor(output));
    std::string line;
    std::getline(in, line);
    return line;
}

void WriteRecord(const std::string &output, const std::string &record) {
    TempOutput temp(RecordPathFor(output));
    std::FILE *file = std::fopen(temp.path().c_str(), "w");
    const bool written = file != nullptr && std::fprintf(file, "%s\n", record.c_str()) > 0;
    if (file == nullptr || std::fclose(file) != 0 || !written) {
        throw ToolError(kExitUnwritableOutput, "cannot write " + RecordPathFor(output));
    }
    temp.Commit();
}

} // namespace torvane::video_tool::batch
