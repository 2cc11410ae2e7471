/*
 * Walks a command line from argument 1 on and hands each known option to a callback, stopping at
 * the first error. The caller's two name lists decide whether an option takes a value. A strict
 * number parser stands beside the walk and does not depend on it.
 */
#include "command_line.h"

#include <algorithm>

namespace {

bool Listed(const std::vector<std::string> &list, const std::string &name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

} // namespace

bool WalkOptions(int argc, const char *const *argv, const OptionNames &names,
                 const std::function<bool(const std::string &name, const char *value)> &apply,
                 std::string &error) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = std::string(argv[i]) == "-h" ? "--help" : argv[i];
        if (Listed(names.flags, name)) {
            if (!apply(name, nullptr)) {
                error = "option " + name + " cannot be used here";
                return false;
            }
            continue;
        }
        if (!Listed(names.valued, name)) {
            error = "unknown option " + name;
            return false;
        }
        if (i + 1 >= argc) {
            error = name + " needs a value";
            return false;
        }
        // Taken as it stands, even when it begins with dashes: after a valued option, "--help" is
        // its value.
        const char *value = argv[++i];
        if (!apply(name, value)) {
            error = "bad value for " + name + ": '" + value + "'";
            return false;
        }
    }
    return true;
}

bool ParseWholeNumber(const char *text, long long lo, long long hi, long long &value) {
    long long parsed = 0;
    int digits = 0;
    for (const char *c = text; *c != '\0'; ++c, ++digits) {
        if (*c < '0' || *c > '9' || digits == 18) {
            return false; // 18 digits always fit, so the sum below cannot overflow
        }
        parsed = parsed * 10 + (*c - '0');
    }
    // Empty text ends the loop with no digits and is refused; value is written on success alone.
    if (digits == 0 || parsed < lo || parsed > hi) {
        return false;
    }
    value = parsed;
    return true;
}
