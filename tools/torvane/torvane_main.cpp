// torvane IN OUT [options]: cleans the video of a file of one-row spikes and keeps the rest.
// torvane batch LIST OUTDIR [options]: the same for every file of a list (batch/).
#include "base/exit_status.h"
#include "base/messages.h"
#include "base/stop_signals.h"
#include "base/tool_error.h"
#include "batch/batch_options.h"
#include "batch/batch_report.h"
#include "batch/batch_run.h"
#include "command_line/tool_command_line.h"
#include "options/tool_options.h"
#include "run/transcode.h"

#include <cstring>
#include <exception>

extern "C" {
#include <libavutil/log.h>
}

namespace {

// The words after "batch", which is the subcommand only as the first word (a file of that
// name is given as ./batch).
int BatchMain(int argc, char **argv) {
    using namespace torvane::video_tool;
    batch::BatchOptions options;
    const int parsed = batch::ParseBatchOptions(argc, argv, &options);
    if (parsed >= 0) {
        return parsed;
    }
    if (!options.reportDir.empty()) {
        return batch::PrintReport(options.reportDir);
    }
    SetQuietNotes(options.file.quiet);
    InstallStopSignals();
    av_log_set_level(AV_LOG_ERROR);
    return batch::RunBatch(options);
}

} // namespace

int main(int argc, char **argv) {
    using namespace torvane::video_tool;
    if (argc > 1 && std::strcmp(argv[1], "batch") == 0) {
        return BatchMain(argc - 1, argv + 1);
    }
    ToolOptions options;
    const int parsed = ParseToolOptions(argc, argv, &options);
    if (parsed >= 0) {
        return parsed;
    }
    SetQuietNotes(options.quiet);
    InstallStopSignals();
    av_log_set_level(AV_LOG_ERROR);
    try {
        Transcode(options);
    } catch (const ToolError &error) {
        // A stop signal shows through whatever step it broke off.
        const int signal = StopSignal();
        if (signal != 0) {
            ErrorLine(error.what());
            return SignalStatus(signal);
        }
        // Options found not to fit the input are told as the parser tells its refusals.
        if (error.exitCode() == kExitBadOptions) {
            torvane::command_line::PrintUsageError("torvane", error.what());
        } else {
            ErrorLine(error.what());
        }
        return error.exitCode();
    } catch (const std::exception &error) {
        ErrorLine(error.what());
        return kExitFailed;
    }
    return kExitSuccess;
}
