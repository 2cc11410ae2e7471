#pragma once
// --stats: one JSON object a line for each frame, with each plane's share of samples
// replaced.
#include "replaced_samples.h"

#include <cstdio>
#include <string>

class StatsFile {
  public:
    // Throws ToolError (kExitUnwritableOutput).
    explicit StatsFile(const std::string &path);
    ~StatsFile();
    StatsFile(const StatsFile &) = delete;
    StatsFile &operator=(const StatsFile &) = delete;

    void Write(int64_t frame, double seconds, const std::vector<PlaneCount> &counts);
    // Throws ToolError (kExitFailed) when anything could not be written.
    void Close();

  private:
    std::FILE *file_;
};
