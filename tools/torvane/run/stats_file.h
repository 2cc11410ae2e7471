#pragma once
// --stats: one JSON object a line for each frame, with each plane's share of samples
// replaced.
#include "filtering/replaced_samples.h"
#include "output_safety/temp_output.h"

#include <cstdio>
#include <string>

namespace torvane::video_tool {

class StatsFile {
  public:
    // Written under a temporary name beside path. Throws ToolError (kExitUnwritableOutput).
    explicit StatsFile(const std::string &path);
    ~StatsFile();
    StatsFile(const StatsFile &) = delete;
    StatsFile &operator=(const StatsFile &) = delete;

    void Write(int64_t frame, double seconds, const std::vector<PlaneCount> &counts);
    // Closes the file. Throws ToolError (kExitFailed) when anything could not be written.
    void Close();
    // Renames the closed file into place; throws ToolError (kExitUnwritableOutput).
    void Commit();

  private:
    TempOutput temp_;
    std::FILE *file_;
};

} // namespace torvane::video_tool
