// torvane IN OUT [options]: cleans the video of a file of one-row spikes and keeps the rest.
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
        ErrorLine(error.what());
        // A stop signal shows through whatever step it broke off.
        const int signal = StopSignal();
        return signal != 0 ? SignalStatus(signal) : error.exitCode();
    } catch (const std::exception &error) {
        ErrorLine(error.what());
        return kExitFailed;
    }
    return kExitSuccess;
}
