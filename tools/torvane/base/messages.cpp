/*
 * Prints prefixed lines on standard error, first ending any progress line there so that the text
 * starts on a line of its own.
 */
#include "messages.h"

#include "progress.h"

#include <cstdio>

namespace torvane::video_tool {

namespace {
bool gQuiet = false;
}

void SetQuietNotes(bool quiet) {
    gQuiet = quiet;
}

void Note(const std::string &text) {
    if (!gQuiet) {
        ClearProgressLine();
        std::fprintf(stderr, "torvane: %s\n", text.c_str());
    }
}

void ErrorLine(const std::string &text) {
    ClearProgressLine();
    std::fprintf(stderr, "torvane: %s\n", text.c_str());
}

} // namespace torvane::video_tool
