// A process in which no trackbar class can be registered (run with comctl32 disabled,
// and this program does not import it): the dialog cannot be created, DialogBoxParamA
// says so and the record is left alone.
#include "dialog_session.h"
#include "host_settings_block.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

TEST(SetupDialogWithoutTrackbar, CannotOpenAndLeavesTheRecord) {
    WNDCLASSA trackbar = {};
    ASSERT_FALSE(GetClassInfoA(nullptr, "msctls_trackbar32", &trackbar))
        << "the trackbar class is available: run this with WINEDLLOVERRIDES=comctl32=d";

    const RecordBytes opening = {60, 50, 200, 0x5A, 0xA5, 1, 2, 3};
    HostSettingsBlock block(opening);
    DialogSession session;
    session.block = &block;
    session.steps = {ClickButton(IDCANCEL)}; // closes it should it open after all
    RunSetupDialog(session, 5000);
    EXPECT_EQ(session.result, -1);
    EXPECT_FALSE(session.everPainted);
    EXPECT_EQ(block.Bytes(), opening);
}

} // namespace
