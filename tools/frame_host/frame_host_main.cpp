// frame_host: raw BGRA frames through a filter module's entry point, as the editor would
// run them, from the command line.
#include "command_line/tool_command_line.h"
#include "filter_session.h"
#include "frame_host_options.h"
#include "frame_stream.h"
#include "host_exit_status.h"
#include "settings_file.h"
#include "stream_report.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace torvane::frame_host {

using namespace torvane::command_line;

// main returns kExitUsage itself after PrintUsageError, so this keeps the host's own number in
// step with the shared one.
static_assert(kExitUsage == kUsageErrorStatus, "a bad command line exits alike in every tool");

namespace {

void Fail(const std::string &message) {
    std::fprintf(stderr, "frame_host: %s\n", message.c_str());
}

// Cuts the program's full path after its last slash or backslash and appends fileName:
// C:\tools\frame_host.exe has its last one at index 8, so erasing from 9 leaves C:\tools\. With no
// separator, or an empty path because the call failed, the bare fileName comes back.
std::string BesideThisProgram(const char *fileName) {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path, length);
    const size_t slash = dir.find_last_of("\\/");
    dir.erase(slash == std::string::npos ? 0 : slash + 1);
    return dir + fileName;
}

// Opening and closing both ask this, so they agree on which descriptors belong to the process and
// must not be closed here.
bool IsStandard(const std::string &path) {
    return path.empty() || path == "-";
}

// A console, not a pipe, file or the null device (all of which _isatty would count).
bool IsConsole(int fd) {
    DWORD mode = 0;
    return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &mode) != FALSE;
}

// Thresholds from the file, then single channels from the command line.
int ApplySettings(const FrameHostCommand &command, const FilterSession &session) {
    // Starting from the session's current values lets a channel named by neither source keep what
    // it had. With red=10 in the file and --red 40, red ends as 40. A file that cannot be read
    // returns before anything is set on the session.
    ThresholdSet thresholds = SessionThresholds(session);
    if (!command.settingsPath.empty()) {
        std::string error;
        if (!ReadSettingsFile(command.settingsPath, &thresholds, &error)) {
            Fail(error);
            return kExitSettingsFailure;
        }
    }
    if (command.red.given) {
        thresholds.red = command.red.value;
    }
    if (command.green.given) {
        thresholds.green = command.green.value;
    }
    if (command.blue.given) {
        thresholds.blue = command.blue.value;
    }
    SetSessionThresholds(session, thresholds);
    return kExitSuccess;
}

// outputCreated is set only once the output file has been opened by this run, and it alone permits
// closing and deleting that file.
struct StreamEnds {
    int in = -1;
    int out = -1;
    bool outputCreated = false;
};

// The input is opened first, so a missing input is reported before _O_TRUNC can empty an existing
// output file. A failure at the output leaves the input open, which is why the caller runs
// CloseStreamEnds whatever this returns.
int OpenStreamEnds(const FrameHostCommand &command, StreamEnds *ends) {
    if (IsStandard(command.inputPath)) {
        ends->in = _fileno(stdin);
        // In text mode the C runtime would fold CR LF pairs and take a 0x1A byte as the end of
        // input, and pixel bytes can hold both.
        _setmode(ends->in, _O_BINARY);
        if (IsConsole(ends->in)) {
            Fail("standard input is a terminal: pipe raw frames in or give --input FILE");
            return kExitUsage;
        }
    } else {
        ends->in = _open(command.inputPath.c_str(), _O_RDONLY | _O_BINARY);
        if (ends->in < 0) {
            Fail("cannot open input " + command.inputPath);
            return kExitIoFailure;
        }
    }
    if (IsStandard(command.outputPath)) {
        ends->out = _fileno(stdout);
        // Text mode would put a CR before every byte of value 10 and shift the pixels after it.
        _setmode(ends->out, _O_BINARY);
        if (IsConsole(ends->out)) {
            Fail("standard output is a terminal: pipe the frames on or give --output FILE");
            return kExitUsage;
        }
    } else {
        ends->out = _open(command.outputPath.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY,
                          _S_IREAD | _S_IWRITE);
        if (ends->out < 0) {
            Fail("cannot create output " + command.outputPath);
            return kExitIoFailure;
        }
        ends->outputCreated = true;
    }
    return kExitSuccess;
}

// Closes what was opened; a failed run takes its output file away again.
int CloseStreamEnds(const FrameHostCommand &command, const StreamEnds &ends, int status) {
    if (ends.in >= 0 && !IsStandard(command.inputPath)) {
        _close(ends.in);
    }
    if (ends.outputCreated) {
        // A failed close turns success into an I/O failure but never replaces an earlier status.
        // The close has to come before the removal, since Windows does not delete a file this
        // descriptor still holds open.
        if (_close(ends.out) != 0 && status == kExitSuccess) {
            Fail("cannot finish writing " + command.outputPath);
            status = kExitIoFailure;
        }
        if (status != kExitSuccess) {
            std::remove(command.outputPath.c_str());
        }
    }
    return status;
}

// The default covers failed reads, failed writes and lack of memory, which share one exit status;
// the message tells them apart.
int StatusOf(StreamOutcome outcome) {
    switch (outcome) {
    case StreamOutcome::Done:
        return kExitSuccess;
    case StreamOutcome::ShortInput:
        return kExitShortInput;
    default:
        return kExitIoFailure;
    }
}

int Stream(const FrameHostCommand &command, const FilterSession &session) {
    StreamEnds ends;
    int status = OpenStreamEnds(command, &ends);
    if (status == kExitSuccess) {
        StreamOptions options;
        options.geometry = command.geometry;
        options.frameLimit = command.frameLimit;
        options.progress = command.progress;
        options.expectedFrames = command.expectedFrames;
        options.timePass = command.timePass;
        const StreamResult result = StreamFrames(session, ends.in, ends.out, options);
        status = StatusOf(result.outcome);
        if (status != kExitSuccess) {
            Fail(DescribeStreamFailure(result, PackedFrameBytes(command.geometry)));
        }
        // Printed after a failed stream too, covering the frames that got through, but not when an
        // end could not be opened.
        if (command.timePass) {
            std::fprintf(
                stderr, "frame_host: timing: %s\n",
                FormatTimingLine(result.frames, result.passSeconds, result.streamSeconds).c_str());
        }
    }
    return CloseStreamEnds(command, ends, status);
}

// The order is fixed here, whatever the order on the command line: thresholds, dialog, save,
// frames. The save reads the thresholds back from the session after the dialog has run, and a step
// that fails ends the run before any later one.
int Run(const FrameHostCommand &command, const FilterSession &session) {
    int status = ApplySettings(command, session);
    if (status != kExitSuccess) {
        return status;
    }
    if (command.setup) {
        std::string error;
        if (!RunSetupDialog(session, &error)) {
            Fail(error);
            return kExitIoFailure;
        }
    }
    if (!command.saveSettingsPath.empty()) {
        std::string error;
        if (!WriteSettingsFile(command.saveSettingsPath, SessionThresholds(session), &error)) {
            Fail(error);
            return kExitSettingsFailure;
        }
    }
    return command.streamFrames ? Stream(command, session) : kExitSuccess;
}

} // namespace

} // namespace torvane::frame_host

int main(int argc, char **argv) {
    using namespace torvane::frame_host;
    FrameHostCommand command;
    std::string error;
    // Parsing and help come before the module is loaded, so both work without one.
    if (!ParseFrameHostCommand(argc, argv, &command, &error)) {
        PrintUsageError("frame_host", error);
        return kExitUsage;
    }
    if (command.showHelp) {
        std::fputs(FrameHostUsage().c_str(), stdout);
        return kExitSuccess;
    }
    const std::string modulePath =
        command.modulePath.empty() ? BesideThisProgram("VideoTorvane.prm") : command.modulePath;
    FilterSession session;
    if (!OpenFilterSession(modulePath, &session, &error)) {
        Fail(error);
        return kExitModuleFailure;
    }
    // Run hands back a status instead of exiting, so an opened session is closed on failure as
    // well.
    const int status = Run(command, session);
    CloseFilterSession(&session);
    return status;
}
