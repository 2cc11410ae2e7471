// torvane IN OUT [options]: cleans the video of a file of one-row spikes and keeps the rest.
#include "command_line/tool_command_line.h"
#include "options/tool_options.h"
#include "run/exit_status.h"
#include "run/messages.h"
#include "run/stop_signals.h"
#include "run/tool_error.h"
#include "run/transcode.h"

#include <exception>

extern "C" {
#include <libavutil/log.h>
}

int main(int argc, char **argv) {
    using namespace torvane::video_tool;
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
