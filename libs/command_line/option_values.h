#pragma once
// Checks of option values for CLI11. Every refusal reads `"VALUE" is not WHAT`, which
// CLI11 puts after the option's name: --red: "256" is not a whole number from 0 to 255.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>

namespace torvane::command_line {

// A decimal whole number from lo to hi, read with CLI11's own conversion. Digits only: no
// sign, space, exponent or base prefix, and leading zeros count as decimal (CLI11 alone
// would read "010" as octal 8 and "-1" as the largest unsigned number).
bool ReadWholeNumber(const std::string &text, uint64_t lo, uint64_t hi, uint64_t &value);

// ReadWholeNumber as a validator. It also drops leading zeros from the text, so give it to
// Option::transform, which runs before the option's own conversion of the text.
CLI::Validator WholeNumber(uint64_t lo, uint64_t hi);

// A finite number from lo to hi written in decimal ("2.5", "1e2"; not " 2", "inf", "nan").
CLI::Validator Number(double lo, double hi);

// The message of a refused value: "VALUE" is not WHAT.
std::string NotA(const std::string &text, const std::string &what);

// An option whose text `parse` reads into `target`, such as "WxH" into a frame size;
// a text that `parse` refuses is reported as not `what`.
template <typename T>
CLI::Option *AddParsedOption(CLI::App &app, const std::string &name, T &target,
                             bool (*parse)(const std::string &text, T &value),
                             const std::string &what, const std::string &help) {
    CLI::Option *option = app.add_option_function<std::string>(
        name, [&target, parse](const std::string &text) { parse(text, target); }, help);
    option->check(CLI::Validator(
        [parse, what](std::string &text) {
            T scratch{};
            return parse(text, scratch) ? std::string() : NotA(text, what);
        },
        ""));
    return option;
}

} // namespace torvane::command_line
