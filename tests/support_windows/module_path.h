#pragma once
// The built module lies beside the test programs that load it.
#include <windows.h>

#include <string>

inline std::string BesideThisProgram(const char *fileName) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path);
    dir.erase(dir.find_last_of("\\/") + 1);
    return dir + fileName;
}

inline std::string ModulePath() {
    return BesideThisProgram("VideoTorvane.prm");
}
