#pragma once
// The host's side of the filter interface as the module sees it: the per-call record,
// the table of suites and the host functions the module calls. All host functions use
// cdecl. The layouts are the host's; the module reads only the fields named here.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

// Pointer to the host's pointer to a block the host owns; the block may move between calls.
using HostHandle = char **;

// Opaque to the module: handed back to the frame suite only.
using HostFrameRef = void *;

// Filled by FrameBounds; only the low 16 bits of each field count, as a signed value.
struct BoundsRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
static_assert(sizeof(BoundsRect) == 16, "four 32-bit fields");

using AllocateHandleFn = HostHandle(__cdecl *)(int32_t size);
using ReleaseHandleFn = void(__cdecl *)(HostHandle handle);
using MainWindowFn = HWND(__cdecl *)();
using FramePixelsFn = void *(__cdecl *)(HostFrameRef frame);
using FrameBoundsFn = void(__cdecl *)(HostFrameRef frame, BoundsRect *bounds);
using FrameRowBytesFn = int32_t(__cdecl *)(HostFrameRef frame);

// Suites are tables of host function pointers; entries the module does not call are
// kept as untyped slots so that the used ones sit at their positions.
struct HostMemorySuite {
    void *reserved0[4];
    AllocateHandleFn AllocateHandle; // position 4
    void *reserved5[2];
    ReleaseHandleFn ReleaseHandle; // position 7
};

struct HostWindowSuite {
    void *reserved0;
    MainWindowFn MainWindow; // position 1
};

struct HostFrameSuite {
    FramePixelsFn FramePixels;     // position 0
    FrameBoundsFn FrameBounds;     // position 1
    FrameRowBytesFn FrameRowBytes; // position 2
};

struct HostSuites {
    void *reserved0;
    HostMemorySuite *memory; // position 1
    HostWindowSuite *window; // position 2
    HostFrameSuite *frame;   // position 3
};

#pragma pack(push, 1)
struct HostCallRecord {
    HostHandle settingsHandle;
    HostFrameRef sourceFrame;
    HostFrameRef destFrame;
    uint8_t hostFields[37]; // the host's own; never read by the module
    HostSuites *suites;     // at an odd offset: read it with ReadSuites
};
#pragma pack(pop)

static_assert(offsetof(HostMemorySuite, AllocateHandle) == 16, "AllocateHandle at byte 16");
static_assert(offsetof(HostMemorySuite, ReleaseHandle) == 28, "ReleaseHandle at byte 28");
static_assert(offsetof(HostWindowSuite, MainWindow) == 4, "MainWindow at byte 4");
static_assert(offsetof(HostFrameSuite, FramePixels) == 0, "FramePixels at byte 0");
static_assert(offsetof(HostFrameSuite, FrameBounds) == 4, "FrameBounds at byte 4");
static_assert(offsetof(HostFrameSuite, FrameRowBytes) == 8, "FrameRowBytes at byte 8");
static_assert(offsetof(HostSuites, memory) == 4, "memory suite at byte 4");
static_assert(offsetof(HostSuites, window) == 8, "window suite at byte 8");
static_assert(offsetof(HostSuites, frame) == 12, "frame suite at byte 12");
static_assert(offsetof(HostCallRecord, settingsHandle) == 0, "settings handle at byte 0");
static_assert(offsetof(HostCallRecord, sourceFrame) == 4, "source frame at byte 4");
static_assert(offsetof(HostCallRecord, destFrame) == 8, "destination frame at byte 8");
static_assert(offsetof(HostCallRecord, suites) == 49, "suites pointer at byte 49");
static_assert(sizeof(HostCallRecord) == 53, "record up to and including the suites pointer");

using HostCallRecordHandle = HostCallRecord **;

// The suites pointer is unaligned; copy its bytes rather than load through a typed pointer.
inline HostSuites *ReadSuites(const HostCallRecord *record) {
    HostSuites *suites;
    std::memcpy(&suites,
                reinterpret_cast<const uint8_t *>(record) + offsetof(HostCallRecord, suites),
                sizeof suites);
    return suites;
}

inline void WriteSuites(HostCallRecord *record, HostSuites *suites) {
    std::memcpy(reinterpret_cast<uint8_t *>(record) + offsetof(HostCallRecord, suites), &suites,
                sizeof suites);
}

// The selectors the module answers; every other value is ignored.
constexpr int16_t kSelectorExecute = 0;
constexpr int16_t kSelectorSetup = 1;
constexpr int16_t kSelectorDispose = 3;

// The exported entry point as the host calls it: the selector in the low 16 bits of a
// 32-bit slot, the record's handle; result 0.
using FilterEntryFn = int16_t(__cdecl *)(int32_t selectorSlot, HostCallRecordHandle record);
