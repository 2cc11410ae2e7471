#include "option_values.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <sstream>

namespace torvane::command_line {

namespace {

bool AllDigits(const std::string &text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

std::string WithoutLeadingZeros(const std::string &digits) {
    const size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? "0" : digits.substr(first);
}

// Digits without leading zeros that fit in 64 bits: CLI11's conversion saturates rather
// than refusing a larger number.
bool FitsIn64Bits(const std::string &digits) {
    const std::string largest = std::to_string(std::numeric_limits<uint64_t>::max());
    return digits.size() < largest.size() || (digits.size() == largest.size() && digits <= largest);
}

std::string Shown(double number) {
    std::ostringstream text;
    text << number;
    return text.str();
}

} // namespace

std::string NotA(const std::string &text, const std::string &what) {
    return "\"" + text + "\" is not " + what;
}

bool ReadWholeNumber(const std::string &text, uint64_t lo, uint64_t hi, uint64_t &value) {
    if (!AllDigits(text)) {
        return false;
    }
    const std::string digits = WithoutLeadingZeros(text);
    uint64_t parsed = 0;
    if (!FitsIn64Bits(digits) || !CLI::detail::lexical_cast(digits, parsed) || parsed < lo ||
        parsed > hi) {
        return false;
    }
    value = parsed;
    return true;
}

CLI::Validator WholeNumber(uint64_t lo, uint64_t hi) {
    const std::string what =
        "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    return CLI::Validator(
        [lo, hi, what](std::string &text) {
            uint64_t value = 0;
            if (!ReadWholeNumber(text, lo, hi, value)) {
                return NotA(text, what);
            }
            text = std::to_string(value);
            return std::string();
        },
        "");
}

CLI::Validator Number(double lo, double hi) {
    const std::string what = "a number from " + Shown(lo) + " to " + Shown(hi);
    return CLI::Validator(
        [lo, hi, what](std::string &text) {
            // Decimal notation only: CLI11's conversion would also take hexadecimal.
            const bool decimal =
                !text.empty() && text.find_first_not_of("0123456789.eE+-") == std::string::npos &&
                (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.');
            double value = 0;
            if (!decimal || !CLI::detail::lexical_cast(text, value) || !std::isfinite(value) ||
                value < lo || value > hi) {
                return NotA(text, what);
            }
            return std::string();
        },
        "");
}

} // namespace torvane::command_line
