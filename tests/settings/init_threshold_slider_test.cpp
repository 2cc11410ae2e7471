// The four messages InitThresholdSlider sends, in order, seen by a control that records
// them instead of being a trackbar.
#include "module/settings/setup_dialog.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

namespace {

struct SentMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const SentMessage &other) const {
        return message == other.message && wParam == other.wParam && lParam == other.lParam;
    }
};

std::vector<SentMessage> g_received;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_USER) {
        g_received.push_back({message, wParam, lParam});
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class RecordingControl {
  public:
    explicit RecordingControl(int controlId) {
        WNDCLASSA recording = {};
        recording.lpfnWndProc = RecordingProc;
        recording.hInstance = GetModuleHandleA(nullptr);
        recording.lpszClassName = "VtRecordingControl";
        RegisterClassA(&recording);
        parent_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
        CreateWindowExA(0, "VtRecordingControl", "", WS_CHILD, 0, 0, 10, 10, parent_,
                        reinterpret_cast<HMENU>(INT_PTR(controlId)), nullptr, nullptr);
    }
    ~RecordingControl() { DestroyWindow(parent_); }
    RecordingControl(const RecordingControl &) = delete;
    RecordingControl &operator=(const RecordingControl &) = delete;
    HWND parent() const { return parent_; }

  private:
    HWND parent_;
};

struct SliderCase {
    int tickFrequency, minimum, maximum, position;
    LPARAM range, sentPosition;
};

TEST(InitThresholdSlider, FourMessagesInOrder) {
    const SliderCase cases[] = {
        {4, 0, 127, 24, MAKELPARAM(0, 127), 24},
        {4, 0, 127, 200, MAKELPARAM(0, 127), 200},   // the trackbar clamps, not we
        {1, 5, 60, -1, MAKELPARAM(5, 60), -1},       // sign-extended
        {8, 0, 255, 0xFFFF, MAKELPARAM(0, 255), -1}, // only the low 16 bits count
        {4, 0, 127, 0x18000, MAKELPARAM(0, 127), -32768},
    };
    const RecordingControl control(101);
    for (const SliderCase &c : cases) {
        SCOPED_TRACE(c.position);
        g_received.clear();
        InitThresholdSlider(control.parent(), 101, c.tickFrequency, c.minimum, c.maximum,
                            c.position);
        const std::vector<SentMessage> expected = {
            {TBM_SETTHUMBLENGTH, 18, 0},
            {TBM_SETTICFREQ, WPARAM(c.tickFrequency), 0},
            {TBM_SETRANGE, FALSE, c.range},
            {TBM_SETPOS, TRUE, c.sentPosition},
        };
        EXPECT_EQ(g_received, expected);
    }
}

} // namespace
