// Runs one scenario against the module in a process of its own, so that the module
// starts fresh, as when the editor reopens a project. Prints "name=b0,b1,...,b7" for each
// settings block it is asked about; exit code 0 when the scenario ran.
#include "command_line/option_values.h"
#include "command_line/tool_command_line.h"
#include "host_standin/filter_host.h"
#include "host_standin/handles.h"
#include "host_standin/host_suites.h"
#include "host_standin/main_window.h"
#include "module/engine/frame_pass.h"
#include "support_windows/dialog_autopilot.h"
#include "support_windows/module_path.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace torvane::host_standin;

namespace {

FilterModule g_module;

void PrintBlock(const char *name, const FilterInstance &instance) {
    const uint8_t *b = reinterpret_cast<const uint8_t *>(InstanceSettings(instance));
    std::printf("%s=%d,%d,%d,%d,%d,%d,%d,%d\n", name, b[0], b[1], b[2], b[3], b[4], b[5], b[6],
                b[7]);
}

// An instance whose block the editor restored from a project: red, green, blue 90.
FilterInstance InstanceWithRestoredBlock() {
    FilterInstance instance = NewFilterInstance(StandardHostSuites());
    HostHandle block = NewHostHandle(8);
    const uint8_t restored[8] = {90, 90, 90, 100, 0, 90, 90, 90};
    std::memcpy(*block, restored, 8);
    (*instance.record)->settingsHandle = block;
    return instance;
}

// Filters a frame and says whether the output is the MMX pass's with the thresholds
// the block holds afterwards.
bool FilterFrameWithBlockThresholds(const FilterInstance &instance) {
    HostFrame src = MakeHostFrame(6, 12, 6), dst = MakeHostFrame(6, 12, 6);
    for (size_t i = 0; i < src.storage.size(); ++i) {
        src.storage[i] = uint32_t(i * 2654435761u) & 0x3F3F3F3Fu;
    }
    CallFilter(g_module.entry, 0, instance, &src, &dst);
    const NoiseSettings *s = InstanceSettings(instance);
    std::vector<uint32_t> expected(src.storage.size());
    FilterFrameMmx(s->redThreshold, s->greenThreshold, s->blueThreshold, src.pixels,
                   expected.data(), 6, 12, 6);
    return dst.storage == expected;
}

void CancelDialog(HWND dialog, void *) {
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

// The first frame in the process, and a second instance's, keep their blocks' thresholds.
int ExecuteFirst() {
    FilterInstance first = InstanceWithRestoredBlock();
    std::printf("matches=%d\n", FilterFrameWithBlockThresholds(first));
    PrintBlock("first", first);
    FilterInstance second = InstanceWithRestoredBlock();
    std::printf("matches2=%d\n", FilterFrameWithBlockThresholds(second));
    PrintBlock("second", second);
    return 0;
}

// The dialog opens on the block as restored; Cancel keeps what it opened with.
int SetupFirst() {
    RegisterHostControls();
    FilterInstance first = InstanceWithRestoredBlock();
    ArmDialogAutopilot(CancelDialog, nullptr);
    CallFilter(g_module.entry, 1, first);
    DisarmDialogAutopilot();
    std::printf("dialog=%d\n", DialogAutopilotRan());
    PrintBlock("first", first);
    return 0;
}

// Creating a block always loads it, though the flag is already set.
int NewInstanceAfterLoad() {
    FilterInstance first = InstanceWithRestoredBlock();
    FilterFrameWithBlockThresholds(first);
    FilterInstance fresh = NewFilterInstance(StandardHostSuites());
    CallFilter(g_module.entry, 1, fresh);
    PrintBlock("fresh", fresh);
    return 0;
}

struct Scenario {
    const char *name;
    int (*run)();
};

const Scenario kScenarios[] = {
    {"execute-first", ExecuteFirst},
    {"setup-first", SetupFirst},
    {"new-instance-after-load", NewInstanceAfterLoad},
};

bool FindScenario(const std::string &name, const Scenario *&scenario) {
    for (const Scenario &candidate : kScenarios) {
        if (name == candidate.name) {
            scenario = &candidate;
            return true;
        }
    }
    return false;
}

// "a, b or c"
std::string ScenarioNames() {
    const size_t count = sizeof kScenarios / sizeof kScenarios[0];
    std::string names = kScenarios[0].name;
    for (size_t i = 1; i < count; ++i) {
        names += (i + 1 == count ? " or " : ", ");
        names += kScenarios[i].name;
    }
    return names;
}

} // namespace

int main(int argc, char **argv) {
    using namespace torvane::command_line;
    const std::string names = ScenarioNames();
    const std::string description =
        "Runs one scenario against the built module in a process of its own:\n" + names + ".";
    CLI::App app{description, "module_probe"};
    UseToolGrammar(app, "usage: module_probe SCENARIO");
    const Scenario *scenario = nullptr;
    AddParsedOption<const Scenario *>(app, "scenario", scenario, FindScenario,
                                      "a scenario (" + names + ")", "the scenario to run")
        ->required()
        ->type_name("SCENARIO");
    int exitStatus = 0;
    if (!ParseOrExit(app, argc, argv, "module_probe", &exitStatus)) {
        return exitStatus;
    }
    std::string error;
    if (!LoadFilterModule(ModulePath(), &g_module, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 3;
    }
    const int rc = scenario->run();
    std::fflush(stdout);
    return rc;
}
