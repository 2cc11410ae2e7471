/*
 * Converts three colour thresholds to and from a small key=value text and moves that text to and
 * from disk. Reading loads up to one byte beyond the size limit, then hands the bytes to the
 * parser, which refuses unknown, repeated and absent keys; writing formats the text and removes
 * the file if a write or close fails. Success returns true, failure returns false with a message
 * in the caller's string. The caller's thresholds are assigned only after a whole text has passed,
 * so a refused file leaves them as they were.
 */
#include "settings_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace torvane::frame_host {

namespace {

constexpr const char kFormatKey[] = "VideoTorvaneSettings";
constexpr const char kFormatVersion[] = "1";

// Strips spaces and tabs only, so a trailing carriage return must be gone before the call. For "
// red " first is 1 and last is 3, giving substr(1, 3).
std::string Trimmed(const std::string &text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return std::string();
    }
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool ParseThreshold(const std::string &text, uint8_t *value) {
    // Three characters keep the sum at 999 or less. "024" gives 24, "0024" is refused here, and
    // "256" gets as far as the range check below.
    if (text.empty() || text.size() > 3) {
        return false;
    }
    int parsed = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        parsed = parsed * 10 + (c - '0');
    }
    if (parsed > 255) {
        return false;
    }
    *value = uint8_t(parsed);
    return true;
}

struct KeySlot {
    const char *name;
    uint8_t ThresholdSet::*threshold; // null for the format line
    bool seen;
};

} // namespace

bool ParseSettingsText(const std::string &text, ThresholdSet *thresholds, std::string *error) {
    if (text.size() > kMaxSettingsFileBytes) {
        *error =
            "longer than " + std::to_string(kMaxSettingsFileBytes) + " bytes: not a settings file";
        return false;
    }
    if (text.find('\0') != std::string::npos) {
        *error = "holds binary data: not a settings file";
        return false;
    }
    // The format line stands first, so the final check reports a text without it as no settings
    // file before it looks for the colours.
    KeySlot slots[] = {{kFormatKey, nullptr, false},
                       {"red", &ThresholdSet::red, false},
                       {"green", &ThresholdSet::green, false},
                       {"blue", &ThresholdSet::blue, false}};
    ThresholdSet parsed;
    size_t start = 0;
    for (int lineNumber = 1; start < text.size(); ++lineNumber) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        // After an unterminated last line this is text.size() + 1, which ends the loop; after a
        // final newline it equals text.size(), so no extra empty line is parsed.
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        line = Trimmed(line);
        // '#' counts only at the start of a line: "red=24 # x" keeps the rest in its value and is
        // refused.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        // Splits at the first '=', so "red=1=2" yields the value "1=2", which ParseThreshold
        // refuses.
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            *error = where + "expected key=value";
            return false;
        }
        const std::string key = Trimmed(line.substr(0, equals));
        const std::string value = Trimmed(line.substr(equals + 1));
        KeySlot *slot = nullptr;
        for (KeySlot &candidate : slots) {
            if (key == candidate.name) {
                slot = &candidate;
            }
        }
        if (slot == nullptr) {
            *error = where + "unknown key \"" + key + "\"";
            return false;
        }
        if (slot->seen) {
            *error = where + key + " given twice";
            return false;
        }
        slot->seen = true;
        if (slot->threshold == nullptr) {
            if (value != kFormatVersion) {
                *error = where + "format version " + value + " is not supported (only " +
                         kFormatVersion + ")";
                return false;
            }
        } else if (!ParseThreshold(value, &(parsed.*slot->threshold))) {
            *error = where + key + " must be a whole number from 0 to 255, not \"" + value + "\"";
            return false;
        }
    }
    for (const KeySlot &slot : slots) {
        if (!slot.seen) {
            *error = slot.threshold == nullptr
                         ? std::string("no ") + kFormatKey + "=1 line: not a settings file"
                         : std::string("no ") + slot.name + "= line";
            return false;
        }
    }
    *thresholds = parsed;
    return true;
}

std::string FormatSettingsText(const ThresholdSet &thresholds) {
    return std::string("# Video Torvane filter settings: noise threshold per colour channel, "
                       "0 to 255\n") +
           kFormatKey + "=" + kFormatVersion + "\nred=" + std::to_string(thresholds.red) +
           "\ngreen=" + std::to_string(thresholds.green) +
           "\nblue=" + std::to_string(thresholds.blue) + "\n";
}

bool ReadSettingsFile(const std::string &path, ThresholdSet *thresholds, std::string *error) {
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *error = "cannot open settings file " + path + ": " + std::strerror(errno);
        return false;
    }
    // One byte more than allowed, so an over-long file is noticed.
    std::string text(kMaxSettingsFileBytes + 1, '\0');
    const size_t got = std::fread(&text[0], 1, text.size(), file);
    // Asked before fclose, after which the stream may no longer be used; a short read without an
    // error is just a small file.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        *error = "cannot read settings file " + path;
        return false;
    }
    text.resize(got);
    std::string reason;
    if (!ParseSettingsText(text, thresholds, &reason)) {
        *error = "settings file " + path + ": " + reason;
        return false;
    }
    return true;
}

bool WriteSettingsFile(const std::string &path, const ThresholdSet &thresholds,
                       std::string *error) {
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        *error = "cannot create settings file " + path + ": " + std::strerror(errno);
        return false;
    }
    const std::string text = FormatSettingsText(thresholds);
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose flushes buffered bytes, so a full disk may show up only here. It runs even after a
    // short fwrite, so the handle is released either way.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(path.c_str());
        *error = "cannot write settings file " + path;
        return false;
    }
    return true;
}

} // namespace torvane::frame_host
