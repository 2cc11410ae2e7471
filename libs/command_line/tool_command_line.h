#pragma once
// One option grammar for every command-line tool, on CLI11:
//  - "--name VALUE" and "--name=VALUE" mean the same; a value may begin with a dash.
//  - An option given again replaces its earlier value (every value given is still
//    checked), so a script can put its defaults first and the user's choices after them.
//  - Flags take no value: "--progress=yes" is refused.
//  - -h or --help anywhere (but as another option's value) asks for the usage and nothing
//    else happens, whatever else the command line holds.
//  - Anything else wrong (an unknown option, a stray argument, a missing or bad value) is
//    a usage error, told in one line that names the option and the value; the tools exit
//    with status 2 for it.
#include <CLI/CLI.hpp>

#include <string>

namespace torvane::command_line {

constexpr int kUsageErrorStatus = 2;

// Sets `app` up for the grammar above. `usage` (one or more lines) replaces CLI11's own
// "Usage:" line at the top of the help text.
void UseToolGrammar(CLI::App &app, const std::string &usage);

enum class CommandLineOutcome { Run, ShowHelp, UsageError };

// Parses argv[1..argc-1] into the options of `app`; `error` says what is wrong on UsageError.
CommandLineOutcome ParseToolCommandLine(CLI::App &app, int argc, const char *const *argv,
                                        std::string &error);

// "TOOL: ERROR" and "Try TOOL --help." on standard error.
void PrintUsageError(const char *tool, const std::string &error);

// For a tool whose options all go straight into variables: parses the command line, prints
// the usage (standard output) or the usage error (standard error), and says whether the tool
// is to go on. When it is not, *exitStatus is the tool's exit status (0 or kUsageErrorStatus).
bool ParseOrExit(CLI::App &app, int argc, const char *const *argv, const char *tool,
                 int *exitStatus);

} // namespace torvane::command_line
