// xFilter: the module's one export. Answers selector 0 (filter a frame), 1 (create or
// edit the instance's settings) and 3 (release them); always returns 0 to the host.
#include "frame_pass.h"
#include "host_interface.h"
#include "module_state.h"
#include "settings_store.h"
#include "setup_dialog.h"

namespace {

NoiseSettingsHandle AsSettings(HostHandle handle) {
    return reinterpret_cast<NoiseSettingsHandle>(handle);
}

bool HasBlock(HostHandle handle) {
    return handle != nullptr && *handle != nullptr;
}

int32_t Low16Signed(int32_t field) {
    return int16_t(uint16_t(field));
}

void ExecuteFrame(HostCallRecordHandle recordHandle) {
    // A block that exists keeps its thresholds: it is this clip's own, restored by the
    // host with the project. Only a new block is filled from the stored defaults.
    const HostHandle settings = (*recordHandle)->settingsHandle;
    const HostFrameSuite *frames = ReadSuites(*recordHandle)->frame;
    BoundsRect bounds;
    frames->FrameBounds((*recordHandle)->destFrame, &bounds);
    int32_t width = Low16Signed(bounds.right) - Low16Signed(bounds.left);
    const int32_t height = Low16Signed(bounds.bottom) - Low16Signed(bounds.top);
    const int32_t rowBytes = frames->FrameRowBytes((*recordHandle)->destFrame);
    const auto *source =
        static_cast<const uint32_t *>(frames->FramePixels((*recordHandle)->sourceFrame));
    auto *destination = static_cast<uint32_t *>(frames->FramePixels((*recordHandle)->destFrame));
    const int32_t stride = rowBytes >> 2;

    // The passes trust their geometry; give them nothing that reaches outside the frames.
    if (source == nullptr || destination == nullptr || stride <= 0) {
        return;
    }
    if (width > stride) {
        width = stride;
    }
    if (!HasBlock(settings)) {
        // An instance that was never set up has no thresholds: hand the frame on unchanged.
        CopyFrameBlock(source, destination, height, stride);
        return;
    }
    const NoiseSettings *record = *AsSettings(settings);
    const int16_t red = record->redThreshold;
    const int16_t green = record->greenThreshold;
    const int16_t blue = record->blueThreshold;
    g_framePass(red, green, blue, source, destination, width, height, stride);
}

void SetupInstance(HostCallRecordHandle recordHandle) {
    const HostHandle existing = (*recordHandle)->settingsHandle;
    const HostSuites *suites = ReadSuites(*recordHandle);
    if (existing == nullptr) {
        const HostHandle created = suites->memory->AllocateHandle(int32_t(sizeof(NoiseSettings)));
        if (created == nullptr) {
            return;
        }
        if (*created == nullptr) {
            // A handle without a block is no use to us; give it back rather than keep it.
            suites->memory->ReleaseHandle(created);
            return;
        }
        (*recordHandle)->settingsHandle = created;
        LoadSettings(AsSettings(created));
        return;
    }
    if (*existing == nullptr) {
        return;
    }
    const HWND owner = suites->window->MainWindow();
    DialogBoxParamA(g_moduleInstance, MAKEINTRESOURCEA(kSetupDialogTemplateId), owner,
                    SetupDialogProc, reinterpret_cast<LPARAM>(existing));
}

void DisposeInstance(HostCallRecordHandle recordHandle) {
    const HostHandle settings = (*recordHandle)->settingsHandle;
    if (settings != nullptr) {
        ReadSuites(*recordHandle)->memory->ReleaseHandle(settings);
    }
}

} // namespace

// The host may call with a stack aligned to 4 bytes only.
extern "C" __attribute__((force_align_arg_pointer))
int16_t __cdecl xFilter(int32_t selectorSlot, HostCallRecordHandle recordHandle) {
    const int16_t selector = int16_t(uint16_t(selectorSlot));
    if (selector == kSelectorExecute) {
        ExecuteFrame(recordHandle);
    } else if (selector == kSelectorSetup) {
        SetupInstance(recordHandle);
    } else if (selector == kSelectorDispose) {
        DisposeInstance(recordHandle);
    }
    return 0;
}
