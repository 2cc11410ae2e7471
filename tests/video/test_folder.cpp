/*
 * Gives a test its own folder under the system's temporary directory, and reads and writes whole
 * files. The process id and a counter in the folder's name keep apart test programs running side
 * by side and several folders in one program; the destructor deletes the tree. The text functions
 * go through the byte functions, which open files in binary mode, so line ends pass unchanged both
 * ways.
 */
#include "test_folder.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

void RemoveTree(const std::string &folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            // Following these two would lead back into this folder or its parent. The continue
            // still runs the loop condition, which fetches the next entry.
            if (name == "." || name == "..") {
                continue;
            }
            const std::string path = folder + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

} // namespace

TestFolder::TestFolder() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    static int made = 0;
    folder_ = std::string(temp) + "vt video test " + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(++made);
    CreateDirectoryA(folder_.c_str(), nullptr);
}

TestFolder::~TestFolder() {
    RemoveTree(folder_);
}

bool WriteFileBytes(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

bool WriteFileText(const std::string &path, const std::string &text) {
    return WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// A file that cannot be opened gives an empty vector, the same as an empty file; FileExists tells
// them apart.
std::vector<uint8_t> ReadFileBytes(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>());
}

std::string ReadFileText(const std::string &path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

bool FileExists(const std::string &path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
