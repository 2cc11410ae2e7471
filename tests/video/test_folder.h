#pragma once
// A fresh folder for one test's files, with a space in its name so that every path the
// tests hand to a program needs quoting; removed with everything in it at the end.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class TestFolder {
  public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder &) = delete;
    TestFolder &operator=(const TestFolder &) = delete;

    std::string Path(const std::string &name) const { return folder_ + "\\" + name; }

  private:
    std::string folder_;
};

bool WriteFileBytes(const std::string &path, const std::vector<uint8_t> &bytes);
bool WriteFileText(const std::string &path, const std::string &text);
std::vector<uint8_t> ReadFileBytes(const std::string &path);
std::string ReadFileText(const std::string &path);
bool FileExists(const std::string &path);
