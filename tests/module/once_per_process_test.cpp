// A settings block restored by the host keeps its thresholds, also in a fresh process
// whose registry holds others; only a new block starts from the stored thresholds. Each
// case runs in a process of its own, so the module starts fresh.
#include "support_windows/module_path.h"
#include "support_windows/settings_registry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Runs the probe with a bounded wait and returns its standard output.
std::string RunProbe(const std::string &scenario, DWORD *exitCode) {
    char tempDir[MAX_PATH], outPath[MAX_PATH];
    GetTempPathA(MAX_PATH, tempDir);
    GetTempFileNameA(tempDir, "vtp", 0, outPath);
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileA(outPath, GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    std::string command = "\"" + BesideThisProgram("module_probe.exe") + "\" " + scenario;
    *exitCode = 0xFFFFFFFF;
    if (CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &process)) {
        if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
            TerminateProcess(process.hProcess, 99);
            WaitForSingleObject(process.hProcess, 5000);
        }
        GetExitCodeProcess(process.hProcess, exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(out);
    std::ifstream file(outPath);
    std::stringstream text;
    text << file.rdbuf();
    file.close();
    DeleteFileA(outPath);
    return text.str();
}

struct OnceCase {
    const char *name;
    const char *scenario;
    bool stored; // thresholds red 50, green 60, blue 70 in the registry beforehand
    const char *expectedLines;
};

class OncePerProcess : public ::testing::TestWithParam<OnceCase> {};

TEST_P(OncePerProcess, FreshProcess) {
    const OnceCase &c = GetParam();
    DeleteThresholdKey();
    if (c.stored) {
        StoreThresholdValues(50, 60, 70);
    }
    DWORD exitCode;
    const std::string output = RunProbe(c.scenario, &exitCode);
    DeleteThresholdKey();
    EXPECT_EQ(exitCode, 0u) << output;
    EXPECT_EQ(output, c.expectedLines);
}

// Blocks print as bytes 0-7: blue, green, red, 100, 0, saved blue, green, red.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, OncePerProcess,
    ::testing::Values(OnceCase{"FirstFrameNothingStored", "execute-first", false,
                               "matches=1\nfirst=90,90,90,100,0,90,90,90\nmatches2=1\n"
                               "second=90,90,90,100,0,90,90,90\n"},
                      OnceCase{"FirstFrameWithStored", "execute-first", true,
                               "matches=1\nfirst=90,90,90,100,0,90,90,90\nmatches2=1\n"
                               "second=90,90,90,100,0,90,90,90\n"},
                      OnceCase{"FirstSetupWithStored", "setup-first", true,
                               "dialog=1\nfirst=90,90,90,100,0,90,90,90\n"},
                      OnceCase{"NewInstanceAfterLoad", "new-instance-after-load", true,
                               "fresh=70,60,50,100,0,32,24,24\n"}),
    [](const ::testing::TestParamInfo<OnceCase> &param) { return std::string(param.param.name); });

} // namespace
