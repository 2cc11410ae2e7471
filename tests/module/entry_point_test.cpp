// The built module driven through xFilter by our host, as the editor drives it.
#include "host_standin/main_window.h"
#include "loaded_module_fixture.h"
#include "module/engine/frame_pass.h"
#include "support/test_frame.h"
#include "support_windows/dialog_autopilot.h"
#include "support_windows/settings_registry.h"

#include <random>
#include <vector>

using namespace torvane::host_standin;

namespace {

// Drops the arguments from the log, so a test can compare the order and number of calls in one
// step.
std::vector<HostCall> Calls() {
    std::vector<HostCall> calls;
    for (const LoggedHostCall &c : HostCallLog()) {
        calls.push_back(c.call);
    }
    return calls;
}

// Spiky content over the whole block, so that both passes rewrite samples.
void FillRandom(HostFrame &frame, uint32_t seed) {
    std::mt19937 rng(seed);
    // Whole pixels per row, at least 1 so that the division below is defined: 2883 row bytes give
    // 720. The row count is rounded down, so the content never exceeds the storage it is copied
    // into.
    const int32_t stride = frame.rowBytes / 4 > 0 ? frame.rowBytes / 4 : 1;
    TestFrame content(stride, int32_t(frame.storage.size()) / stride, stride);
    FillSpiky(content, rng);
    std::copy(content.pixels.begin(), content.pixels.end(), frame.storage.begin());
}

// Runs the MMX pass linked into the test on the same source, so the module's output is held
// against the pass itself and not against stored pixels. The callers here pass a width equal to
// the stride, which leaves no row padding in the comparison.
std::vector<uint32_t> ExpectedMmx(const HostFrame &source, int32_t width, int32_t height,
                                  int32_t stride, uint8_t red, uint8_t green, uint8_t blue) {
    std::vector<uint32_t> out(source.storage.size());
    FilterFrameMmx(red, green, blue, source.pixels, out.data(), width, height, stride);
    return out;
}

TEST_F(LoadedModule, UnknownSelectorsCallNoHostFunction) {
    CreateSettings();
    HostFrame src = MakeHostFrame(8, 8, 8), dst = MakeHostFrame(8, 8, 8);
    // The last value has 2 in its low 16 bits, so it must be treated like the plain 2 despite its
    // upper half.
    for (int32_t selector : {2, 4, -1, 0x7FFF, 0x12340002}) {
        EXPECT_EQ(Call(selector, &src, &dst), 0) << selector;
    }
    EXPECT_TRUE(HostCallLog().empty());
}

TEST_F(LoadedModule, FirstSetupCreatesAndFillsBlockWithoutDialog) {
    DeleteThresholdKey();
    // Upper 16 bits of the slot do not count: this is selector 1.
    EXPECT_EQ(Call(0x5A5A0001), 0);
    // The allocation being the only call also shows that no dialog was opened, since opening one
    // asks the host for its main window.
    ASSERT_EQ(HostCallLog().size(), 1u);
    EXPECT_EQ(HostCallLog()[0].call, HostCall::AllocateHandle);
    EXPECT_EQ(HostCallLog()[0].argument, 8u);
    const NoiseSettings *s = InstanceSettings(instance_);
    ASSERT_NE(s, nullptr);
    // The tests below that run on an untouched block expect red 24, green 24 and blue 32, so the
    // leading 32 is blue's. The last three bytes repeat the first three.
    const uint8_t defaults[8] = {32, 24, 24, 100, 0, 32, 24, 24};
    EXPECT_EQ(std::memcmp(s, defaults, 8), 0);
}

TEST_F(LoadedModule, NewInstanceStartsFromStoredThresholds) {
    // Stored before the block is created, because creation is when the module reads them.
    StoreThresholdValues(11, 22, 33);
    CreateSettings();
    const NoiseSettings *s = InstanceSettings(instance_);
    EXPECT_EQ(s->redThreshold, 11);
    EXPECT_EQ(s->greenThreshold, 22);
    EXPECT_EQ(s->blueThreshold, 33);
    // Removes the stored values so that they do not become the starting thresholds of a later
    // test.
    DeleteThresholdKey();
}

// Filled in while the dialog is open, as its window can no longer be asked once it has closed.
struct OwnerCheck {
    HWND owner = nullptr;
    char caption[64] = {};
};

// Cancel is posted, not sent, so it waits in the queue and the dialog closes after this callback
// has returned.
void RecordOwnerAndCancel(HWND dialog, void *context) {
    auto *check = static_cast<OwnerCheck *>(context);
    check->owner = GetWindow(dialog, GW_OWNER);
    GetWindowTextA(dialog, check->caption, sizeof check->caption);
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

TEST_F(LoadedModule, SecondSetupOpensDialogOwnedByMainWindow) {
    ASSERT_TRUE(RegisterHostControls());
    CreateSettings();
    SetThresholds(90, 50, 40);
    OwnerCheck check;
    // Must be armed before the call, which does not return until the dialog has been closed.
    ArmDialogAutopilot(RecordOwnerAndCancel, &check);
    // The low 16 bits are 1, the setup selector. As the block already exists, this setup opens the
    // dialog instead of creating one.
    EXPECT_EQ(Call(0x00010001), 0);
    DisarmDialogAutopilot();
    ASSERT_TRUE(DialogAutopilotRan());
    EXPECT_EQ(check.owner, HostMainWindow());
    EXPECT_STREQ(check.caption, "Filter: Video Torvane 1.0");
    // No allocation appears in the log, so the existing block was reused.
    EXPECT_EQ(Calls(), std::vector<HostCall>{HostCall::MainWindow});
    EXPECT_EQ(InstanceSettings(instance_)->redThreshold, 90); // flag already set: kept
}

TEST_F(LoadedModule, DisposeReleasesBlockAndLeavesRecordField) {
    CreateSettings();
    // Taken before disposal; afterwards the handle is compared as a value and not followed.
    const HostHandle handle = (*instance_.record)->settingsHandle;
    const int32_t live = LiveHostHandles();
    EXPECT_EQ(Call(3), 0);
    ASSERT_EQ(HostCallLog().size(), 1u);
    EXPECT_EQ(HostCallLog()[0].call, HostCall::ReleaseHandle);
    EXPECT_EQ(HostCallLog()[0].argument, reinterpret_cast<uintptr_t>(handle));
    EXPECT_EQ(LiveHostHandles(), live - 1);
    // The module leaves the released handle in the record, so the test has to clear it before the
    // instance is torn down.
    EXPECT_EQ((*instance_.record)->settingsHandle, handle);
    (*instance_.record)->settingsHandle = nullptr; // released: nothing left to free
}

TEST_F(LoadedModule, DisposeWithoutSettingsCallsNothing) {
    EXPECT_EQ(Call(3), 0);
    EXPECT_TRUE(HostCallLog().empty());
}

TEST_F(LoadedModule, FailedAllocationStoresNothing) {
    SetHostAllocationFails(true);
    // A failed allocation still returns 0, so the null handle is the sign that nothing was set up.
    EXPECT_EQ(Call(1), 0);
    EXPECT_EQ(Calls(), std::vector<HostCall>{HostCall::AllocateHandle});
    EXPECT_EQ((*instance_.record)->settingsHandle, nullptr);
}

struct GeometryCase {
    BoundsRect bounds;
    int32_t rowBytes;
    int32_t width, height, stride; // what the pass must see
};

TEST_F(LoadedModule, FrameGeometryFromDestinationBoundsAndRowBytes) {
    CreateSettings();
    SetThresholds(40, 30, 20);
    // Width and height are differences of the bounds, and the stride is row bytes / 4 rounded
    // down. In the third case 336 - 16 = 320, 248 - 8 = 240 and 1280 / 4 = 320. In the last, the
    // low halves read -1, 0, 19 and 16, which gives 19 - (-1) = 20 by 16.
    const GeometryCase cases[] = {
        {{0, 0, 720, 480}, 2880, 720, 480, 720},
        {{0, 0, 720, 480}, 2883, 720, 480, 720},
        {{16, 8, 336, 248}, 1280, 320, 240, 320},
        // Only the low 16 bits count, as signed values: 0x1234FFFF is -1.
        {{int32_t(0x1234FFFF), int32_t(0xABCD0000), int32_t(0x00070013), int32_t(0x7FFF0010)},
         80,
         20,
         16,
         20},
    };
    for (const GeometryCase &c : cases) {
        HostFrame src = MakeHostFrame(c.stride, c.height, c.stride);
        HostFrame dst = MakeHostFrame(c.stride, c.height, c.stride);
        src.bounds = dst.bounds = c.bounds;
        src.rowBytes = dst.rowBytes = c.rowBytes;
        // Has to follow the row bytes set above, from which it takes its stride.
        FillRandom(src, uint32_t(c.rowBytes));
        ClearHostCallLog();
        EXPECT_EQ(Call(0, &src, &dst), 0);
        const std::vector<HostCall> expectedCalls = {HostCall::FrameBounds, HostCall::FrameRowBytes,
                                                     HostCall::FramePixels, HostCall::FramePixels};
        EXPECT_EQ(Calls(), expectedCalls);
        ASSERT_EQ(HostCallLog().size(), 4u);
        // Bounds and row bytes are asked of the destination alone, and the source is read with the
        // same geometry.
        EXPECT_EQ(HostCallLog()[0].argument, reinterpret_cast<uintptr_t>(&dst));
        EXPECT_EQ(HostCallLog()[1].argument, reinterpret_cast<uintptr_t>(&dst));
        EXPECT_EQ(HostCallLog()[2].argument, reinterpret_cast<uintptr_t>(&src));
        EXPECT_EQ(HostCallLog()[3].argument, reinterpret_cast<uintptr_t>(&dst));
        EXPECT_EQ(dst.storage, ExpectedMmx(src, c.width, c.height, c.stride, 40, 30, 20))
            << c.bounds.left << "," << c.bounds.top << "," << c.bounds.right << ","
            << c.bounds.bottom << " row bytes " << c.rowBytes;
    }
}

TEST_F(LoadedModule, UnusableFramesAreLeftAlone) {
    CreateSettings();
    HostFrame src = MakeHostFrame(16, 12, 16), dst = MakeHostFrame(16, 12, 16);
    FillRandom(src, 5);
    // A pattern in place of the destination's pixels, so that a write shows up as a difference.
    const std::vector<uint32_t> untouched(dst.storage.size(), 0x5EED5EEDu);
    struct Spoil {
        const char *what;
        void (*apply)(HostFrame &src, HostFrame &dst);
    };
    // Three row bytes make 3 / 4 = 0 whole pixels, so that case is as unusable as zero. Each entry
    // spoils one thing on fresh frames, and the call must still return 0.
    const Spoil spoils[] = {
        {"no source pixels", [](HostFrame &s, HostFrame &) { s.pixels = nullptr; }},
        {"no destination pixels", [](HostFrame &, HostFrame &d) { d.pixels = nullptr; }},
        {"zero row bytes", [](HostFrame &, HostFrame &d) { d.rowBytes = 0; }},
        {"row bytes below one pixel", [](HostFrame &, HostFrame &d) { d.rowBytes = 3; }},
        {"negative row bytes", [](HostFrame &, HostFrame &d) { d.rowBytes = -64; }},
    };
    for (const Spoil &spoil : spoils) {
        HostFrame s = MakeHostFrame(16, 12, 16), d = MakeHostFrame(16, 12, 16);
        s.storage = src.storage;
        s.pixels = s.storage.data();
        d.storage = untouched;
        d.pixels = d.storage.data();
        spoil.apply(s, d);
        EXPECT_EQ(Call(0, &s, &d), 0) << spoil.what;
        EXPECT_EQ(d.storage, untouched) << spoil.what;
    }
}

TEST_F(LoadedModule, OutOfRangeBoundsStayInsideTheFrames) {
    CreateSettings();
    // Width beyond the row, and negative sizes: nothing outside the frames is touched
    // (the frames carry guard pixels after their end).
    const BoundsRect bounds[] = {{0, 0, 40, 10}, {0, 0, -5, 10}, {0, 0, 16, -3}, {10, 0, 0, 10}};
    for (const BoundsRect &b : bounds) {
        HostFrame src = MakeHostFrame(16, 10, 16), dst = MakeHostFrame(16, 10, 16);
        src.bounds = dst.bounds = b;
        FillRandom(src, 9);
        // The guard is added after filling, because the fill works out its rows from the storage
        // size. Growing a vector may move it, hence the new pixel pointers below.
        src.storage.resize(src.storage.size() + 64, 0xAAAAAAAAu);
        dst.storage.resize(dst.storage.size() + 64, 0xBBBBBBBBu);
        src.pixels = src.storage.data();
        dst.pixels = dst.storage.data();
        EXPECT_EQ(Call(0, &src, &dst), 0);
        // The frame proper is 16 * 10 = 160 pixels, so the guard starts at index 160.
        for (size_t i = 160; i < dst.storage.size(); ++i) {
            ASSERT_EQ(dst.storage[i], 0xBBBBBBBBu) << "guard pixel " << i;
        }
        // True for the first bounds alone: its 40 pixels must be cut to the 16 the row holds and
        // the frame then filtered as usual. The expected vector has guard pixels too, so only its
        // first 160 are compared.
        if (b.right - b.left > 16 && b.bottom > 0) {
            const std::vector<uint32_t> expected = ExpectedMmx(src, 16, 10, 16, 24, 24, 32);
            EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 160, dst.storage.begin()));
        }
    }
}

TEST_F(LoadedModule, ExecuteWithoutSettingsCopiesFrame) {
    HostFrame src = MakeHostFrame(12, 9, 14), dst = MakeHostFrame(12, 9, 14);
    FillRandom(src, 21);
    EXPECT_EQ(Call(0, &src, &dst), 0);
    // Compares whole rows of 14 pixels, so the two beyond the width of 12 must be copied as well.
    EXPECT_EQ(dst.storage, src.storage);
    EXPECT_EQ(InstanceSettings(instance_), nullptr);
}

// Calls fn(selector, record) with esp = 4 (mod 16) at the call, as hosts built by other
// compilers may; the module must not rely on more alignment.
int16_t CallWithStackMisaligned(FilterEntryFn fn, int32_t selector, HostCallRecordHandle record) {
    int32_t result;
    // Aligning to 16, subtracting 4 and pushing two 4-byte arguments leaves esp at 16 - 4 - 8 = 4
    // (mod 16). The arguments go right to left, record first. The old esp waits in esi, which the
    // callee must preserve, so it is restored whoever pops the arguments. Inputs must be in
    // registers: one addressed through esp would be misread once esp has moved. The result is 16
    // bits wide, so ax is sign-extended.
    __asm__ volatile("movl %%esp, %%esi\n\t"
                     "andl $-16, %%esp\n\t"
                     "subl $4, %%esp\n\t"
                     "pushl %3\n\t"
                     "pushl %2\n\t"
                     "calll *%1\n\t"
                     "movl %%esi, %%esp\n\t"
                     "movswl %%ax, %0"
                     : "=a"(result)
                     : "r"(fn), "r"(selector), "r"(record)
                     : "esi", "ecx", "edx", "memory", "cc");
    return int16_t(result);
}

TEST_F(LoadedModule, WorksWhenHostStackIsOnlyFourByteAligned) {
    CreateSettings();
    HostFrame src = MakeHostFrame(33, 20, 33), dst = MakeHostFrame(33, 20, 33);
    FillRandom(src, 77);
    (*instance_.record)->sourceFrame = &src;
    (*instance_.record)->destFrame = &dst;
    // Goes straight to the entry point, so the frames had to be put in the record by hand above.
    EXPECT_EQ(CallWithStackMisaligned(module_.entry, 0, instance_.record), 0);
    // The pixels are checked as well as the return value, so the pass must have run correctly on
    // the misaligned stack.
    EXPECT_EQ(dst.storage, ExpectedMmx(src, 33, 20, 33, 24, 24, 32));
}

} // namespace
