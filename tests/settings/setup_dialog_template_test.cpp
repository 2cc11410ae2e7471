// The compiled setup dialog template, read back from this executable's resources byte by
// byte: the dialog's own fields and every control in template order.
#include "dialog_template_reader.h"
#include "module/settings/setup_dialog.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

constexpr WORD kTemplateLanguage = MAKELANGID(0x19, 0x01);

DialogTemplate LoadSetupDialogTemplate() {
    const HMODULE module = GetModuleHandleA(nullptr);
    const HRSRC found =
        FindResourceExA(module, MAKEINTRESOURCEA(5) /* RT_DIALOG */,
                        MAKEINTRESOURCEA(kSetupDialogTemplateId), kTemplateLanguage);
    if (found == nullptr) {
        return {};
    }
    const HGLOBAL loaded = LoadResource(module, found);
    const auto *bytes = static_cast<const uint8_t *>(LockResource(loaded));
    return ReadDialogTemplate(bytes, SizeofResource(module, found));
}

// A control's class: a predefined system class by its ordinal, any other by its name.
struct WindowClass {
    uint16_t ordinal; // 0 for a named class
    const char *name;
};
constexpr WindowClass kButton = {0x0080, nullptr};
constexpr WindowClass kEdit = {0x0081, nullptr};
constexpr WindowClass kStatic = {0x0082, nullptr};
constexpr WindowClass kTrackbar = {0, "msctls_trackbar32"};

// Class names compare without regard to case, as the system compares them.
bool SameClass(const NameOrOrdinal &actual, const WindowClass &expected) {
    if (expected.ordinal != 0) {
        return actual.isOrdinal && actual.ordinal == expected.ordinal;
    }
    return !actual.isOrdinal && lstrcmpiA(actual.text.c_str(), expected.name) == 0;
}

struct ExpectedItem {
    int32_t id;
    WindowClass windowClass;
    const char *title;
    int16_t x, y, cx, cy;
    uint32_t style;
};

constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kPushButton = kChild | WS_TABSTOP | BS_PUSHBUTTON | BS_CENTER;
constexpr uint32_t kSlider = kChild | WS_TABSTOP | TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS |
                             TBS_ENABLESELRANGE | TBS_FIXEDLENGTH;
constexpr uint32_t kLabel = kChild | SS_LEFT;
constexpr uint32_t kEndLabel = kChild | WS_GROUP | SS_LEFT;

const ExpectedItem kExpectedItems[] = {
    {1, kButton, "OK", 222, 7, 50, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON | BS_CENTER},
    {2, kButton, "Cancel", 222, 23, 50, 14, kPushButton},
    {110, kButton, "Noise threshold", 6, 4, 209, 100, kChild | WS_GROUP | BS_GROUPBOX},
    {101, kTrackbar, "", 40, 19, 152, 19, kSlider},
    {102, kTrackbar, "", 40, 38, 152, 19, kSlider},
    {103, kTrackbar, "", 40, 56, 152, 19, kSlider},
    {104, kStatic, "Red", 16, 22, 20, 8, kLabel},
    {105, kStatic, "Green", 16, 40, 24, 8, kLabel},
    {106, kStatic, "Blue", 16, 58, 19, 8, kLabel},
    {107, kStatic, "24", 195, 22, 12, 8, kLabel},
    {108, kStatic, "24", 195, 40, 12, 8, kLabel},
    {109, kStatic, "32", 195, 58, 12, 8, kLabel},
    {111, kButton, "Reset", 222, 71, 50, 14, kPushButton},
    {1000, kEdit, "", 14, 92, 196, 10,
     kChild | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL | ES_READONLY},
    {-1, kButton, "", 6, 83, 209, 5, kChild | BS_GROUPBOX},
    {-1, kStatic, "|<- min", 46, 74, 23, 9, kEndLabel},
    {-1, kStatic, "max ->|", 163, 74, 25, 8, kEndLabel},
};

TEST(SetupDialogTemplate, DialogFields) {
    const DialogTemplate dialog = LoadSetupDialogTemplate();
    ASSERT_TRUE(dialog.complete) << "no readable template 1 in language 0x0419";
    EXPECT_EQ(dialog.helpId, 0u);
    EXPECT_EQ(dialog.style, uint32_t(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU |
                                     DS_MODALFRAME | DS_CENTER | DS_SETFONT));
    EXPECT_EQ(dialog.exStyle, uint32_t(WS_EX_DLGMODALFRAME));
    EXPECT_EQ(dialog.x, 0);
    EXPECT_EQ(dialog.y, 0);
    EXPECT_EQ(dialog.cx, 277);
    EXPECT_EQ(dialog.cy, 111);
    EXPECT_FALSE(dialog.menu.isOrdinal);
    EXPECT_EQ(dialog.menu.text, "") << "no menu";
    EXPECT_FALSE(dialog.windowClass.isOrdinal);
    EXPECT_EQ(dialog.windowClass.text, "") << "the standard dialog class";
    EXPECT_EQ(dialog.caption, "Filter: Video Torvane 1.0");
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ(dialog.weight, 0);
    EXPECT_EQ(dialog.italic, 0);
    EXPECT_EQ(dialog.charSet, 1);
    EXPECT_EQ(dialog.typeface, "MS Sans Serif");
}

TEST(SetupDialogTemplate, EveryControlInTemplateOrder) {
    const DialogTemplate dialog = LoadSetupDialogTemplate();
    ASSERT_TRUE(dialog.complete);
    ASSERT_EQ(dialog.items.size(), std::size(kExpectedItems));
    for (size_t i = 0; i < dialog.items.size(); ++i) {
        const DialogItemTemplate &item = dialog.items[i];
        const ExpectedItem &expected = kExpectedItems[i];
        SCOPED_TRACE(testing::Message() << "item " << i << ", id " << expected.id);
        EXPECT_EQ(item.id, expected.id);
        EXPECT_TRUE(SameClass(item.windowClass, expected.windowClass))
            << "class "
            << (item.windowClass.isOrdinal ? "ordinal " + std::to_string(item.windowClass.ordinal)
                                           : item.windowClass.text);
        EXPECT_FALSE(item.title.isOrdinal);
        EXPECT_EQ(item.title.text, expected.title);
        EXPECT_EQ(item.x, expected.x);
        EXPECT_EQ(item.y, expected.y);
        EXPECT_EQ(item.cx, expected.cx);
        EXPECT_EQ(item.cy, expected.cy);
        EXPECT_EQ(item.style, expected.style) << std::hex << item.style << " vs " << expected.style;
        EXPECT_EQ(item.exStyle, 0u);
        EXPECT_EQ(item.helpId, 0u);
        EXPECT_EQ(item.extraCount, 0);
    }
}

BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR found) {
    reinterpret_cast<std::vector<WORD> *>(found)->push_back(language);
    return TRUE;
}

TEST(SetupDialogTemplate, OneTemplateInTheModulesResourceLanguage) {
    const HMODULE module = GetModuleHandleA(nullptr);
    std::vector<WORD> languages;
    EnumResourceLanguagesA(module, MAKEINTRESOURCEA(5), MAKEINTRESOURCEA(kSetupDialogTemplateId),
                           CollectLanguage, reinterpret_cast<LONG_PTR>(&languages));
    EXPECT_EQ(languages, std::vector<WORD>{kTemplateLanguage});
    EXPECT_NE(FindResourceA(module, MAKEINTRESOURCEA(kSetupDialogTemplateId), MAKEINTRESOURCEA(5)),
              nullptr)
        << "the dialog manager's lookup finds it whatever the thread's language";
}

} // namespace
