// The real setup dialog, opened from the built template on a host settings block and
// driven from inside its modal loop: sliders, buttons, keys and the close box, with the
// record and the registry checked while it is open and after it has closed.
#include "dialog_session.h"
#include "host_settings_block.h"
#include "module/settings/setup_dialog.h"
#include "module/settings/setup_dialog_ids.h"
#include "module/settings/web_page_line.h"
#include "settings_key.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

constexpr Thresholds kStoredBefore = {11, 12, 13};
constexpr uint8_t kMarker[2] = {0x5A, 0xA5}; // not what LoadSettings writes: must stay
constexpr INT_PTR kConfirmedResult = 0;
constexpr INT_PTR kCancelledResult = 1;

RecordBytes OpeningRecord(Thresholds t) {
    return {t.blue, t.green, t.red, kMarker[0], kMarker[1], 1, 2, 3};
}

RecordBytes ClosedRecord(Thresholds thresholds, Thresholds saved) {
    return {thresholds.blue, thresholds.green, thresholds.red, kMarker[0],
            kMarker[1],      saved.blue,       saved.green,    saved.red};
}

void StoreInRegistry(Thresholds t) {
    WriteSettingsDword("Red", t.red);
    WriteSettingsDword("Green", t.green);
    WriteSettingsDword("Blue", t.blue);
}

Thresholds StoredThresholds() {
    const char *names[3] = {"Red", "Green", "Blue"};
    uint8_t values[3] = {};
    for (int i = 0; i < 3; ++i) {
        const StoredValue value = ReadSettingsValue(names[i]);
        EXPECT_TRUE(value.exists && value.type == REG_DWORD && value.data.size() == 4) << names[i];
        EXPECT_TRUE(value.data.size() == 4 && value.data[1] == 0 && value.data[2] == 0 &&
                    value.data[3] == 0)
            << names[i];
        values[i] = value.data.empty() ? 0 : value.data[0];
    }
    return {values[0], values[1], values[2]};
}

std::string Describe(Thresholds t) {
    return std::to_string(t.red) + "/" + std::to_string(t.green) + "/" + std::to_string(t.blue);
}

// What every look at the open dialog must show: record, sliders and labels agree.
void ExpectShowing(const DialogSnapshot &shot, Thresholds expected) {
    EXPECT_EQ(Describe(ThresholdsOf(shot.record)), Describe(expected)) << "record";
    const uint8_t byChannel[3] = {expected.red, expected.green, expected.blue};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shot.sliderPosition[i], byChannel[i]) << "slider " << i;
        EXPECT_EQ(shot.valueLabel[i], std::to_string(byChannel[i])) << "label " << i;
    }
}

class SetupDialog : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // As the host does: the trackbar class is registered before the dialog opens.
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
        ASSERT_TRUE(InitCommonControlsEx(&controls));
    }
    void SetUp() override { StoreInRegistry(kStoredBefore); }

    // Runs the dialog and fails the test if it did not open, paint or close by itself.
    DialogSession Run(HostSettingsBlock &block, std::vector<DialogStep> steps) {
        DialogSession session;
        session.block = &block;
        session.steps = std::move(steps);
        RunSetupDialog(session);
        EXPECT_NE(session.result, -1) << "the dialog could not be created";
        EXPECT_TRUE(session.everPainted);
        EXPECT_FALSE(session.closedBySession) << "the dialog did not close by itself";
        return session;
    }

    ScopedCleanSettingsKey cleanKey_;
};

enum class Outcome { Confirmed, Cancelled };

struct DialogFlow {
    const char *name;
    Thresholds opening;
    std::vector<DialogStep> editing; // before the look at the open dialog
    Thresholds whileOpen;
    DialogStep closing;
    Outcome outcome;
};

std::vector<DialogFlow> Flows() {
    const Thresholds opened = {40, 50, 60};
    const Thresholds greenAt90 = {40, 90, 60};
    const Thresholds defaults = {24, 24, 32};
    return {
        {"RedAbove127ThenCancel",
         {200, 60, 70},
         {},
         {127, 60, 70},
         ClickButton(IDCANCEL),
         Outcome::Cancelled},
        {"RedAbove127ThenOk",
         {200, 60, 70},
         {},
         {127, 60, 70},
         ClickButton(IDOK),
         Outcome::Confirmed},
        {"GreenTo90ThenCancel",
         opened,
         {MoveSlider(VT_IDC_GREEN_SLIDER, 90)},
         greenAt90,
         ClickButton(IDCANCEL),
         Outcome::Cancelled},
        {"GreenTo90ThenOk",
         opened,
         {MoveSlider(VT_IDC_GREEN_SLIDER, 90)},
         greenAt90,
         ClickButton(IDOK),
         Outcome::Confirmed},
        {"ResetThenOk",
         opened,
         {ClickButton(VT_IDC_RESET)},
         defaults,
         ClickButton(IDOK),
         Outcome::Confirmed},
        {"ResetThenCancel",
         opened,
         {ClickButton(VT_IDC_RESET)},
         defaults,
         ClickButton(IDCANCEL),
         Outcome::Cancelled},
        {"EscapeCancels",
         opened,
         {MoveSlider(VT_IDC_GREEN_SLIDER, 90)},
         greenAt90,
         PressKey(VK_ESCAPE),
         Outcome::Cancelled},
        {"CloseBoxCancels",
         opened,
         {MoveSlider(VT_IDC_GREEN_SLIDER, 90)},
         greenAt90,
         ClickCloseBox(),
         Outcome::Cancelled},
        {"EnterConfirms",
         opened,
         {MoveSlider(VT_IDC_GREEN_SLIDER, 90)},
         greenAt90,
         PressKey(VK_RETURN),
         Outcome::Confirmed},
        {"KeyboardStepsOnASliderThenEnter",
         opened,
         {FocusControl(VT_IDC_BLUE_SLIDER), PressKey(VK_RIGHT), PressKey(VK_RIGHT),
          PressKey(VK_LEFT), PressKey(VK_RIGHT)},
         {40, 50, 62},
         PressKey(VK_RETURN),
         Outcome::Confirmed},
        {"EnterOnResetPressesResetThenCancel",
         opened,
         {FocusControl(VT_IDC_RESET), PressKey(VK_RETURN)},
         defaults,
         ClickButton(IDCANCEL),
         Outcome::Cancelled},
        {"SlidersAtTheEnds",
         {0, 127, 0},
         {MoveSlider(VT_IDC_RED_SLIDER, 127), MoveSlider(VT_IDC_GREEN_SLIDER, 0),
          MoveSlider(VT_IDC_BLUE_SLIDER, 300)},
         {127, 0, 127},
         ClickButton(IDOK),
         Outcome::Confirmed},
    };
}

class SetupDialogFlow : public SetupDialog, public testing::WithParamInterface<DialogFlow> {};

TEST_P(SetupDialogFlow, RecordAndRegistry) {
    const DialogFlow &flow = GetParam();
    HostSettingsBlock block(OpeningRecord(flow.opening));
    std::vector<DialogStep> steps = flow.editing;
    steps.push_back(TakeSnapshot());
    steps.push_back(flow.closing);
    const DialogSession session = Run(block, steps);

    ASSERT_EQ(session.snapshots.size(), 1u);
    ExpectShowing(session.snapshots[0], flow.whileOpen);
    const RecordBytes open = session.snapshots[0].record;
    EXPECT_EQ(Describe({open[7], open[6], open[5]}), Describe(flow.opening)) << "saved copies";

    if (flow.outcome == Outcome::Confirmed) {
        EXPECT_EQ(session.result, kConfirmedResult);
        EXPECT_EQ(block.Bytes(), ClosedRecord(flow.whileOpen, flow.opening));
        EXPECT_EQ(Describe(StoredThresholds()), Describe(flow.whileOpen));
    } else {
        EXPECT_EQ(session.result, kCancelledResult);
        EXPECT_EQ(block.Bytes(), ClosedRecord(flow.opening, flow.opening));
        EXPECT_EQ(Describe(StoredThresholds()), Describe(kStoredBefore)) << "registry unchanged";
    }
}

INSTANTIATE_TEST_SUITE_P(Flows, SetupDialogFlow, testing::ValuesIn(Flows()),
                         [](const testing::TestParamInfo<DialogFlow> &flowInfo) {
                             return std::string(flowInfo.param.name);
                         });

TEST_F(SetupDialog, OkStoresEvenWhenNothingWasStoredBefore) {
    DeleteSettingsKey();
    HostSettingsBlock block(OpeningRecord({1, 2, 3}));
    const DialogSession session = Run(block, {ClickButton(IDOK)});
    EXPECT_EQ(session.result, kConfirmedResult);
    EXPECT_EQ(Describe(StoredThresholds()), Describe({1, 2, 3}));
}

TEST_F(SetupDialog, OpeningTwiceTakesFreshSavedCopies) {
    HostSettingsBlock block(OpeningRecord({40, 50, 60}));
    Run(block, {MoveSlider(VT_IDC_GREEN_SLIDER, 90), ClickButton(IDOK)});
    EXPECT_EQ(block.Bytes(), ClosedRecord({40, 90, 60}, {40, 50, 60}));

    const DialogSession second =
        Run(block, {MoveSlider(VT_IDC_BLUE_SLIDER, 10), TakeSnapshot(), ClickButton(IDCANCEL)});
    ASSERT_EQ(second.snapshots.size(), 1u);
    ExpectShowing(second.snapshots[0], {40, 90, 10});
    EXPECT_EQ(block.Bytes(), ClosedRecord({40, 90, 60}, {40, 90, 60}));
}

TEST_F(SetupDialog, ValueLabelsAreUnsignedDecimalWithoutPadding) {
    HostSettingsBlock block(OpeningRecord({0, 9, 100}));
    const DialogSession session =
        Run(block,
            {TakeSnapshot(), MoveSlider(VT_IDC_RED_SLIDER, 7), MoveSlider(VT_IDC_GREEN_SLIDER, 127),
             MoveSlider(VT_IDC_BLUE_SLIDER, 10), TakeSnapshot(), ClickButton(IDCANCEL)});
    ASSERT_EQ(session.snapshots.size(), 2u);
    const std::vector<std::string> first = {"0", "9", "100"};
    const std::vector<std::string> second = {"7", "127", "10"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(session.snapshots[0].valueLabel[i], first[size_t(i)]);
        EXPECT_EQ(session.snapshots[1].valueLabel[i], second[size_t(i)]);
    }
}

TEST_F(SetupDialog, SlidersWebPageLineAndFocus) {
    HostSettingsBlock block(OpeningRecord({24, 24, 32}));
    const DialogSession session = Run(block, {TakeSnapshot(), ClickButton(IDCANCEL)});
    ASSERT_EQ(session.snapshots.size(), 1u);
    const DialogSnapshot &shot = session.snapshots[0];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shot.sliderRangeMin[i], 0);
        EXPECT_EQ(shot.sliderRangeMax[i], 127);
        EXPECT_EQ(shot.sliderThumbLength[i], 18);
        EXPECT_EQ(shot.sliderTicCount[i], 33) << "ticks at 4, 8 ... 124 and both ends";
    }
    EXPECT_EQ(shot.focusId, IDOK) << "the first tab stop has the focus";
    EXPECT_EQ(shot.webPageLine, kWebPageLine);
    EXPECT_LE(shot.webPageLineTextWidth, shot.webPageLineClientWidth) << "the line is cut off";
}

TEST_F(SetupDialog, WebPageLineFontIsBoldAndDeletedAfterClosing) {
    HDC screen = GetDC(nullptr);
    const int pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);

    for (const DialogStep &closing : {ClickButton(IDOK), ClickButton(IDCANCEL)}) {
        HostSettingsBlock block(OpeningRecord({24, 24, 32}));
        const DialogSession session = Run(block, {TakeSnapshot(), closing});
        ASSERT_EQ(session.snapshots.size(), 1u);
        const DialogSnapshot &shot = session.snapshots[0];
        EXPECT_EQ(shot.webPageLineFontType, DWORD(OBJ_FONT));
        const LOGFONTA &font = shot.webPageLineLogFont;
        EXPECT_EQ(font.lfHeight, -MulDiv(8, pixelsPerInch, 72));
        EXPECT_EQ(font.lfWeight, FW_BOLD);
        EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET);
        EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");
        EXPECT_EQ(font.lfWidth, 0);
        EXPECT_EQ(font.lfEscapement, 0);
        EXPECT_EQ(font.lfOrientation, 0);
        EXPECT_EQ(font.lfItalic, 0);
        EXPECT_EQ(font.lfUnderline, 0);
        EXPECT_EQ(font.lfStrikeOut, 0);
        EXPECT_EQ(font.lfOutPrecision, 0);
        EXPECT_EQ(font.lfClipPrecision, 0);
        EXPECT_EQ(font.lfQuality, 0);
        EXPECT_EQ(font.lfPitchAndFamily, 0);
        EXPECT_EQ(GetObjectType(shot.webPageLineFont), 0u) << "the font outlived the dialog";
    }
}

TEST_F(SetupDialog, RecordIsReachedThroughTheHandle) {
    // The host moves the block while the dialog is open; nothing may land in the old one.
    for (const Outcome outcome : {Outcome::Confirmed, Outcome::Cancelled}) {
        HostSettingsBlock block(OpeningRecord({40, 50, 60}));
        const uint8_t *retired = nullptr;
        const DialogSession session =
            Run(block, {MoveBlock(&retired), MoveSlider(VT_IDC_BLUE_SLIDER, 10), TakeSnapshot(),
                        ClickButton(outcome == Outcome::Confirmed ? IDOK : IDCANCEL)});
        ASSERT_NE(retired, nullptr);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(retired[i], 0xCC) << "byte " << i << " written through a stale pointer";
        }
        ASSERT_EQ(session.snapshots.size(), 1u);
        ExpectShowing(session.snapshots[0], {40, 50, 10});
        const Thresholds closed =
            outcome == Outcome::Confirmed ? Thresholds{40, 50, 10} : Thresholds{40, 50, 60};
        EXPECT_EQ(block.Bytes(), ClosedRecord(closed, {40, 50, 60}));
    }
}

} // namespace
