#include "shard.h"

#include "command_line/option_values.h"

#include <cstdlib>

namespace torvane::video_tool::batch {

namespace {

bool ReadCount(const char *text, uint64_t *value) {
    return text != nullptr &&
           torvane::command_line::ReadWholeNumber(text, 0, 1u << 30, *value);
}

} // namespace

bool ParseShard(const std::string &text, Shard *shard) {
    const size_t slash = text.find('/');
    uint64_t index = 0, count = 0;
    if (slash == std::string::npos ||
        !torvane::command_line::ReadWholeNumber(text.substr(0, slash), 0, 1u << 30, index) ||
        !torvane::command_line::ReadWholeNumber(text.substr(slash + 1), 1, 1u << 30, count) ||
        index >= count) {
        return false;
    }
    shard->index = int(index);
    shard->count = int(count);
    return true;
}

bool ShardFromSlurm(Shard *shard, std::string *problem) {
    const char *id = std::getenv("SLURM_ARRAY_TASK_ID");
    if (id == nullptr) {
        *shard = Shard();
        return true;
    }
    uint64_t task = 0, count = 0, min = 0;
    const char *minText = std::getenv("SLURM_ARRAY_TASK_MIN");
    if (!ReadCount(id, &task) || !ReadCount(std::getenv("SLURM_ARRAY_TASK_COUNT"), &count) ||
        count == 0 || (minText != nullptr && !ReadCount(minText, &min)) || task < min ||
        task - min >= count) {
        *problem = "SLURM_ARRAY_TASK_ID, SLURM_ARRAY_TASK_MIN and SLURM_ARRAY_TASK_COUNT make "
                   "no task of the array (the array's ids must run from its min without gaps)";
        return false;
    }
    shard->index = int(task - min);
    shard->count = int(count);
    return true;
}

} // namespace torvane::video_tool::batch
