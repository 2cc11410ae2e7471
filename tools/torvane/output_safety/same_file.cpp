#include "same_file.h"

#include "base/exit_status.h"
#include "base/tool_error.h"

#include <sys/stat.h>

namespace torvane::video_tool {

namespace {

struct FileIdentity {
    dev_t device;
    ino_t inode;
    std::string name; // empty for an existing file, else its name in the folder above
};

bool Identify(const std::string &given, FileIdentity *identity) {
    // "-" is standard output, as /dev/stdout is.
    const std::string path = given == "-" ? "/dev/stdout" : given;
    struct stat info;
    if (stat(path.c_str(), &info) == 0) {
        *identity = {info.st_dev, info.st_ino, std::string()};
        return true;
    }
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == ".." || stat(folder.c_str(), &info) != 0) {
        return false;
    }
    *identity = {info.st_dev, info.st_ino, name};
    return true;
}

// An existing output that is the input file itself, by device and inode.
void RefuseInput(const std::string &input, const std::string &output) {
    struct stat in, out;
    if (stat(input.c_str(), &in) == 0 && stat(output.c_str(), &out) == 0 &&
        in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
        throw ToolError(kExitUnwritableOutput, "the output is the input file: " + output);
    }
}

} // namespace

bool NameSameFile(const std::string &a, const std::string &b) {
    FileIdentity first, second;
    if (!Identify(a, &first) || !Identify(b, &second)) {
        return a == b;
    }
    return first.device == second.device && first.inode == second.inode &&
           first.name == second.name;
}

void RefuseSameFiles(const std::string &input, const std::string &output, const std::string &mask,
                     const std::string &stats) {
    RefuseInput(input, output);
    for (const std::string *extra : {&mask, &stats}) {
        if (!extra->empty()) {
            RefuseInput(input, *extra);
        }
    }
    if ((!mask.empty() && (NameSameFile(mask, output) || NameSameFile(mask, stats))) ||
        (!stats.empty() && NameSameFile(stats, output))) {
        throw ToolError(kExitBadOptions, "OUT, --mask and --stats need files of their own");
    }
}

} // namespace torvane::video_tool
