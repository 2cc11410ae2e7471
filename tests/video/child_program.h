#pragma once
// Runs a program as a child process with its standard streams on files, with a bounded
// wait, the way a script or the editor's batch tools would start it.
#include <windows.h>

#include <string>
#include <vector>

struct ChildRun {
    DWORD exitCode = 0xFFFFFFFF; // 0xFFFFFFFF: could not start or had to be ended
    std::string standardError;
};

// Quotes one argument for the child's command line, as the C runtime splits it again.
std::string QuoteArgument(const std::string &argument);

struct ChildStreams {
    std::string inputPath;  // empty: the null device
    std::string outputPath; // empty: the null device
};

// Starts `program` with `arguments`; waits at most timeoutMs, then ends it.
ChildRun RunChild(const std::string &program, const std::vector<std::string> &arguments,
                  const ChildStreams &streams, DWORD timeoutMs = 60000);

// A started child whose end the caller waits for, while it acts on its windows.
struct RunningChild {
    PROCESS_INFORMATION process{};
    HANDLE errorFile = INVALID_HANDLE_VALUE;
    std::string errorPath;
};

bool StartChild(const std::string &program, const std::vector<std::string> &arguments,
                RunningChild *child);
ChildRun FinishChild(RunningChild *child, DWORD timeoutMs);
