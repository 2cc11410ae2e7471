#include "output_choice.h"

#include <cctype>
#include <string>

namespace torvane::video_tool {

namespace {

struct OutputRow {
    const char *extensions[3];
    const char *muxer;
    const char *encoder;
    bool carriesRotation, carriesColourTags, carriesRange, carriesFieldOrder, carriesChromaSiting,
        carriesChapters;
    bool streams;
    int defaultCrf;
    const char *why; // "{crf}" stands for defaultCrf
};

// Lossless FFV1 wherever the container takes it: what an archive keeps, and the only way
// the filter's promise (every sample not replaced stays as decoded) reaches the file.
// Matroska keeps every property but rotation in this FFmpeg; QuickTime keeps rotation but
// not FFV1's colour range nor chroma siting; NUT and AVI keep neither colour tags, chroma
// siting nor field order, AVI no chapters. Matroska and NUT can be written front to back
// into a pipe, never seeking; QuickTime, MP4 and AVI go back to fill in a header or index.
// Where an encoder has a quality scale, it is given 16 unless --crf says otherwise: nearly
// transparent, for viewing.
constexpr int kViewingCrf = 16;
constexpr OutputRow kOutputs[] = {
    {{"mkv", nullptr, nullptr},
     "matroska",
     "ffv1",
     false,
     true,
     true,
     true,
     true,
     true,
     true,
     kViewingCrf,
     "FFV1 (lossless): keeps all but rotation; for archiving"},
    {{"mov", nullptr, nullptr},
     "mov",
     "ffv1",
     true,
     true,
     false,
     true,
     false,
     true,
     false,
     kViewingCrf,
     "FFV1 (lossless): keeps rotation; not colour range, chroma siting"},
    {{"nut", nullptr, nullptr},
     "nut",
     "ffv1",
     false,
     false,
     false,
     false,
     false,
     true,
     true,
     kViewingCrf,
     "FFV1 (lossless): no rotation, colour tags, siting or field order"},
    {{"avi", nullptr, nullptr},
     "avi",
     "ffv1",
     false,
     false,
     false,
     false,
     false,
     false,
     false,
     kViewingCrf,
     "FFV1 (lossless): as .nut, and no subtitles or chapters"},
    {{"mp4", "m4v", nullptr},
     "mp4",
     "libx264",
     true,
     true,
     false,
     false,
     false,
     true,
     false,
     kViewingCrf,
     "H.264 (lossy, --crf {crf}), for viewing"},
};

std::string LowerExtension(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return std::string();
    }
    std::string extension = path.substr(dot + 1);
    for (char &c : extension) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension;
}

} // namespace

bool ChooseOutput(const std::string &path, OutputChoice *choice) {
    const std::string extension = LowerExtension(path);
    for (const OutputRow &row : kOutputs) {
        for (const char *known : row.extensions) {
            if (known != nullptr && extension == known) {
                *choice = {extension,
                           row.muxer,
                           row.encoder,
                           row.carriesRotation,
                           row.carriesColourTags,
                           row.carriesRange,
                           row.carriesFieldOrder,
                           row.carriesChromaSiting,
                           row.carriesChapters,
                           row.streams,
                           row.defaultCrf};
                return true;
            }
        }
    }
    return false;
}

std::string OutputTableText() {
    std::string text;
    for (const OutputRow &row : kOutputs) {
        std::string names;
        for (const char *known : row.extensions) {
            if (known != nullptr) {
                names += names.empty() ? "." : ", .";
                names += known;
            }
        }
        names.resize(names.size() < 11 ? 11 : names.size(), ' ');
        std::string why = row.why;
        const size_t crf = why.find("{crf}");
        if (crf != std::string::npos) {
            why.replace(crf, 5, std::to_string(row.defaultCrf));
        }
        text += "  " + names + " " + why + "\n";
    }
    return text;
}

} // namespace torvane::video_tool
