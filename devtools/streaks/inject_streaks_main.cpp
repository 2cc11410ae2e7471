// inject_streaks: raw BGRA frames in, the same frames with one-row line noise out.
#include "command_line/tool_command_line.h"
#include "inject_streaks_options.h"
#include "streak_stream.h"

#include <cstdio>
#include <string>

namespace torvane::streaks {

using namespace torvane::command_line;

namespace {

std::FILE *OpenOrStandard(const std::string &path, const char *mode, std::FILE *standard) {
    return path.empty() ? standard : std::fopen(path.c_str(), mode);
}

} // namespace

} // namespace torvane::streaks

int main(int argc, char **argv) {
    using namespace torvane::streaks;
    InjectStreaksCommand command;
    std::string error;
    if (!ParseInjectStreaksCommand(argc, argv, command, error)) {
        PrintUsageError("inject_streaks", error);
        return kUsageErrorStatus;
    }
    if (command.showHelp) {
        std::fputs(InjectStreaksUsage().c_str(), stdout);
        return 0;
    }

    std::FILE *in = OpenOrStandard(command.inputPath, "rb", stdin);
    if (!in) {
        std::perror(("inject_streaks: " + command.inputPath).c_str());
        return 1;
    }
    std::FILE *out = OpenOrStandard(command.outputPath, "wb", stdout);
    if (!out) {
        std::perror(("inject_streaks: " + command.outputPath).c_str());
        return 1;
    }

    const StreamReport report = InjectStreaksIntoStream(in, out, command.size, command.noise);
    const bool closed = (out == stdout || std::fclose(out) == 0);
    if (in != stdin) {
        std::fclose(in);
    }
    if (!report.error.empty()) {
        std::fprintf(stderr, "inject_streaks: %s\n", report.error.c_str());
        return 1;
    }
    if (!closed) {
        std::fprintf(stderr, "inject_streaks: cannot finish writing %s\n",
                     command.outputPath.c_str());
        return 1;
    }
    return 0;
}
