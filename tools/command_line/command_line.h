#pragma once
// The hand-made option walk that noise_demo still uses; every other tool parses with CLI11
// (tool_command_line.h). It goes when noise_demo goes.
#include <functional>
#include <string>
#include <vector>

struct OptionNames {
    std::vector<std::string> flags;  // take no value; "-h" counts as "--help"
    std::vector<std::string> valued; // take the next argument as their value
};

// Calls apply(name, value) for each option in argv[1..argc-1], in order; value is null for
// a flag. Fails, with `error` set, on an unknown option, a missing value, or a value that
// apply refuses.
bool WalkOptions(int argc, const char *const *argv, const OptionNames &names,
                 const std::function<bool(const std::string &name, const char *value)> &apply,
                 std::string &error);

// A decimal whole number from lo to hi, digits only (no sign, no spaces).
bool ParseWholeNumber(const char *text, long long lo, long long hi, long long &value);
