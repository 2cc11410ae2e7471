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
    // The ids run from MIN to MAX by STEP (1 when Slurm gives none, MAX from the count when
    // it gives none): the task's place is its id's among them. Every task sees the same
    // variables, so an array whose ids are not so (a list such as 0,1,5) is refused by all.
    uint64_t task = 0, count = 0, min = 0, step = 1, max = 0;
    const char *minText = std::getenv("SLURM_ARRAY_TASK_MIN");
    const char *maxText = std::getenv("SLURM_ARRAY_TASK_MAX");
    const char *stepText = std::getenv("SLURM_ARRAY_TASK_STEP");
    const bool read = ReadCount(id, &task) &&
                      ReadCount(std::getenv("SLURM_ARRAY_TASK_COUNT"), &count) && count > 0 &&
                      (minText == nullptr || ReadCount(minText, &min)) &&
                      (stepText == nullptr || ReadCount(stepText, &step)) && step > 0;
    if (read) {
        max = min + (count - 1) * step;
    }
    const bool even = read && (maxText == nullptr ||
                               (ReadCount(maxText, &max) && max >= min && (max - min) % step == 0 &&
                                (max - min) / step + 1 == count));
    if (!even || task < min || task > max || (task - min) % step != 0) {
        *problem = "the job array's ids (SLURM_ARRAY_TASK_ID, _MIN, _MAX, _STEP and _COUNT) do "
                   "not run evenly from MIN to MAX by STEP: submit the array as FIRST-LAST or "
                   "FIRST-LAST:STEP (no task takes any file)";
        return false;
    }
    shard->index = int((task - min) / step);
    shard->count = int(count);
    return true;
}

} // namespace torvane::video_tool::batch
