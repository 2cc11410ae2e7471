#include "stats_file.h"

#include "base/exit_status.h"
#include "base/tool_error.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <unistd.h>

namespace torvane::video_tool {

namespace {

// "-": standard output, through a copy of it that Close may close.
std::FILE *OpenStats(const TempOutput &place) {
    if (place.place().kind == PlaceKind::StandardOutput) {
        const int copy = dup(STDOUT_FILENO);
        return copy < 0 ? nullptr : fdopen(copy, "w");
    }
    return std::fopen(place.path().c_str(), "w");
}

} // namespace

StatsFile::StatsFile(const std::string &path) : temp_(path), file_(OpenStats(temp_)) {
    if (file_ == nullptr) {
        throw ToolError(kExitUnwritableOutput,
                        "cannot write " + temp_.path() + ": " + std::strerror(errno));
    }
}

StatsFile::~StatsFile() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void StatsFile::Write(int64_t frame, double seconds, const std::vector<PlaneCount> &counts) {
    std::fprintf(file_, "{\"frame\":%" PRId64 ",", frame);
    std::fprintf(file_, "\"time\":%.6f,", seconds);
    std::fputs("\"planes\":{", file_);
    for (size_t i = 0; i < counts.size(); ++i) {
        const PlaneCount &c = counts[i];
        const double share = c.samples > 0 ? double(c.replaced) / double(c.samples) : 0.0;
        std::fprintf(file_,
                     "%s\"%s\":{\"replaced\":%" PRId64 ",\"samples\":%" PRId64 ",\"share\":%.6f}",
                     i == 0 ? "" : ",", SampleRoleName(c.role), c.replaced, c.samples, share);
    }
    std::fputs("}}\n", file_);
}

void StatsFile::Close() {
    const bool failed = std::ferror(file_) != 0;
    const bool closeFailed = std::fclose(file_) != 0;
    file_ = nullptr;
    if (failed || closeFailed) {
        throw ToolError(kExitFailed, "writing the stats file failed");
    }
}

void StatsFile::Commit() {
    temp_.Commit();
}

} // namespace torvane::video_tool
