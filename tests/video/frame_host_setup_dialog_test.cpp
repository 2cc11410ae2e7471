// frame_host --setup: the module's own dialog, driven from outside the host's process as
// a user would, and the confirmed thresholds in the saved settings file.
#include "child_program.h"
#include "module/settings/setup_dialog_ids.h"
#include "support_windows/module_path.h"
#include "support_windows/settings_registry.h"
#include "test_folder.h"

#include <commctrl.h>
#include <gtest/gtest.h>

namespace {

constexpr char kDialogCaption[] = "Filter: Video Torvane 1.0";

HWND WaitForDialog(DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < timeoutMs) {
        HWND dialog = FindWindowA(nullptr, kDialogCaption);
        if (dialog != nullptr && IsWindowVisible(dialog)) {
            return dialog;
        }
        Sleep(50);
    }
    return nullptr;
}

LRESULT SendBounded(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result);
    return LRESULT(result);
}

std::string LabelText(HWND dialog, int id) {
    char text[16] = {};
    SendBounded(GetDlgItem(dialog, id), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

// The value labels follow the sliders once they have painted and reported.
bool WaitForLabels(HWND dialog, const int (&positions)[3], DWORD timeoutMs) {
    const int labels[3] = {VT_IDC_RED_VALUE, VT_IDC_GREEN_VALUE, VT_IDC_BLUE_VALUE};
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < timeoutMs) {
        bool all = true;
        for (int i = 0; i < 3; ++i) {
            all = all && LabelText(dialog, labels[i]) == std::to_string(positions[i]);
        }
        if (all) {
            return true;
        }
        Sleep(50);
    }
    return false;
}

bool StoredThreshold(const char *name, DWORD *value) {
    DWORD size = sizeof *value;
    return RegGetValueA(HKEY_CURRENT_USER, kSettingsKeyPath, name, RRF_RT_REG_DWORD, nullptr, value,
                        &size) == ERROR_SUCCESS;
}

struct DialogCase {
    const char *name;
    int button; // IDOK or IDCANCEL
    const char *savedThresholds;
    bool stored; // the confirmed thresholds went to the registry
};

class FrameHostSetupDialog : public ::testing::TestWithParam<DialogCase> {
  protected:
    void SetUp() override { DeleteThresholdKey(); }
    void TearDown() override { DeleteThresholdKey(); }
    TestFolder folder_;
};

TEST_P(FrameHostSetupDialog, SavesWhatTheDialogLeftInTheSettings) {
    const DialogCase &c = GetParam();
    const std::string saved = folder_.Path("from dialog.txt");
    RunningChild host;
    ASSERT_TRUE(StartChild(
        BesideThisProgram("frame_host.exe"),
        {"--red", "10", "--green", "20", "--blue", "30", "--setup", "--save-settings", saved},
        &host));
    const HWND dialog = WaitForDialog(20000);
    if (dialog == nullptr) {
        const ChildRun run = FinishChild(&host, 0);
        FAIL() << "no setup dialog appeared; host said: " << run.standardError;
    }

    const int sliders[3] = {VT_IDC_RED_SLIDER, VT_IDC_GREEN_SLIDER, VT_IDC_BLUE_SLIDER};
    const int positions[3] = {40, 50, 60};
    for (int i = 0; i < 3; ++i) {
        SendBounded(GetDlgItem(dialog, sliders[i]), TBM_SETPOS, TRUE, positions[i]);
    }
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    EXPECT_TRUE(WaitForLabels(dialog, positions, 5000));
    PostMessageA(GetDlgItem(dialog, c.button), BM_CLICK, 0, 0);

    const ChildRun run = FinishChild(&host, 20000);
    ASSERT_EQ(run.exitCode, 0u) << run.standardError;
    const std::string text = ReadFileText(saved);
    EXPECT_NE(text.find(c.savedThresholds), std::string::npos) << text;

    DWORD red = 0, green = 0, blue = 0;
    const bool stored = StoredThreshold("Red", &red) && StoredThreshold("Green", &green) &&
                        StoredThreshold("Blue", &blue);
    EXPECT_EQ(stored, c.stored);
    if (c.stored) {
        EXPECT_EQ(red, 40u);
        EXPECT_EQ(green, 50u);
        EXPECT_EQ(blue, 60u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, FrameHostSetupDialog,
    ::testing::Values(DialogCase{"Ok", IDOK, "\nred=40\ngreen=50\nblue=60\n", true},
                      DialogCase{"Cancel", IDCANCEL, "\nred=10\ngreen=20\nblue=30\n", false}),
    [](const ::testing::TestParamInfo<DialogCase> &param) {
        return std::string(param.param.name);
    });

} // namespace
