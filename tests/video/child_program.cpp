/*
 * Starts Windows programs with their standard streams on files or the null device, and collects
 * their exit code and error output. Both ways of starting go through Start, which sends standard
 * error to a temporary file noted in the RunningChild. RunChild waits for the end itself, while
 * StartChild returns at once and leaves the waiting to the caller. FinishChild then ends a child
 * that overruns its time, closes the handles, and reads and deletes the file. It has to follow a
 * failed start as well, because the file exists by then.
 */
#include "child_program.h"

#include <fstream>
#include <sstream>

std::string QuoteArgument(const std::string &argument) {
    // Backslashes alone need no quoting, since they are special only before a quote. An empty
    // argument must be quoted, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) {
        return argument;
    }
    std::string quoted = "\"";
    // A run of backslashes is held back until the next character shows whether it must be doubled.
    size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

namespace {

HANDLE OpenInherited(const std::string &path, bool forWriting) {
    // The TRUE makes the handle inheritable; without it the child could not use the handle as a
    // standard stream.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    const std::string name = path.empty() ? "NUL" : path;
    return CreateFileA(name.c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       forWriting ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string TempFilePath() {
    char dir[MAX_PATH], path[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    // With 0 as its number, this call also creates the file, which reserves the name until
    // OpenInherited opens it again.
    GetTempFileNameA(dir, "vtc", 0, path);
    return path;
}

std::string ReadAndDelete(const std::string &path) {
    std::stringstream text;
    {
        // The inner block closes the stream before the deletion, which could fail while the file
        // is open.
        std::ifstream file(path, std::ios::binary);
        text << file.rdbuf();
    }
    DeleteFileA(path.c_str());
    return text.str();
}

bool Start(const std::string &program, const std::vector<std::string> &arguments, HANDLE input,
           HANDLE output, RunningChild *child) {
    child->errorPath = TempFilePath();
    child->errorFile = OpenInherited(child->errorPath, true);
    std::string commandLine = QuoteArgument(program);
    for (const std::string &argument : arguments) {
        commandLine += " " + QuoteArgument(argument);
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = child->errorFile;
    // No application name is given, so Windows takes the program from the start of the command
    // line, and a path with spaces relies on the quoting above. Handle inheritance must be on for
    // the three streams to reach the child.
    return CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &child->process) != FALSE;
}

} // namespace

bool StartChild(const std::string &program, const std::vector<std::string> &arguments,
                RunningChild *child) {
    HANDLE input = OpenInherited("", false);
    HANDLE output = OpenInherited("", true);
    const bool started = Start(program, arguments, input, output, child);
    // The child has its own inherited copies by now, so the parent's are closed whether or not the
    // start worked.
    CloseHandle(input);
    CloseHandle(output);
    return started;
}

ChildRun FinishChild(RunningChild *child, DWORD timeoutMs) {
    ChildRun run;
    if (child->process.hProcess != nullptr) {
        if (WaitForSingleObject(child->process.hProcess, timeoutMs) != WAIT_OBJECT_0) {
            // The exit code set here is the one ChildRun documents for a child that had to be
            // ended. Termination is not immediate, hence the second wait, limited to five seconds.
            TerminateProcess(child->process.hProcess, 0xFFFFFFFF);
            WaitForSingleObject(child->process.hProcess, 5000);
        }
        GetExitCodeProcess(child->process.hProcess, &run.exitCode);
        CloseHandle(child->process.hThread);
        CloseHandle(child->process.hProcess);
        // Cleared so that a second call neither waits on nor closes a handle that is already
        // closed.
        child->process = PROCESS_INFORMATION{};
    }
    if (child->errorFile != INVALID_HANDLE_VALUE) {
        CloseHandle(child->errorFile);
        child->errorFile = INVALID_HANDLE_VALUE;
        run.standardError = ReadAndDelete(child->errorPath);
    }
    return run;
}

ChildRun RunChild(const std::string &program, const std::vector<std::string> &arguments,
                  const ChildStreams &streams, DWORD timeoutMs) {
    HANDLE input = OpenInherited(streams.inputPath, false);
    HANDLE output = OpenInherited(streams.outputPath, true);
    RunningChild child;
    const bool started = Start(program, arguments, input, output, &child);
    CloseHandle(input);
    CloseHandle(output);
    if (!started) {
        // No process exists, so this skips the wait and just closes, reads and deletes the error
        // file.
        ChildRun failed = FinishChild(&child, 0);
        failed.exitCode = 0xFFFFFFFF;
        return failed;
    }
    return FinishChild(&child, timeoutMs);
}
