#pragma once
// Which files of a list one task takes: those whose place in the list, counted from 0, is
// index modulo count. The rule depends on the list alone, so a task run again, or an array
// submitted again, takes the same files.
#include <cstddef>
#include <string>

namespace torvane::video_tool::batch {

struct Shard {
    int index = 0;
    int count = 1;
    bool Takes(size_t place) const { return place % size_t(count) == size_t(index); }
};

// Reads "I/N" with 0 <= I < N; false on anything else.
bool ParseShard(const std::string &text, Shard *shard);

// The shard of a task of a Slurm job array (its id's place among the ids from
// SLURM_ARRAY_TASK_MIN to SLURM_ARRAY_TASK_MAX by SLURM_ARRAY_TASK_STEP, of
// SLURM_ARRAY_TASK_COUNT), or the whole list outside one. False, with *problem set, when the
// variables are there but do not make a shard (ids not evenly spaced, as in "0,1,5").
bool ShardFromSlurm(Shard *shard, std::string *problem);

} // namespace torvane::video_tool::batch
