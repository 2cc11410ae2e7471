/*
 * Gives each test its own filter instance with host functions that log their calls, over a module
 * that stays loaded for the whole suite. SetUp resets the stored thresholds, the log and the
 * allocation switch before it makes the instance. A test then drives the module through Call,
 * often after CreateSettings. What the module itself remembers carries over from test to test,
 * because only the host side is renewed.
 */
#pragma once
// Loads the built module once per test program and gives each test a clean host.
#include "host_standin/filter_host.h"
#include "host_standin/handles.h"
#include "support_windows/module_path.h"
#include "support_windows/recording_host.h"
#include "support_windows/settings_registry.h"

#include <gtest/gtest.h>

class LoadedModule : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(torvane::host_standin::LoadFilterModule(ModulePath(), &module_, &error)) << error;
    }
    static void TearDownTestSuite() { torvane::host_standin::UnloadFilterModule(&module_); }

    void SetUp() override {
        DeleteThresholdKey();
        ClearHostCallLog();
        SetHostAllocationFails(false);
        instance_ = torvane::host_standin::NewFilterInstance(RecordingHostSuites());
    }
    void TearDown() override {
        // Frees a block the test left behind; a test that disposed of it must have cleared the
        // field.
        if (InstanceSettings(instance_) != nullptr) {
            torvane::host_standin::DeleteHostHandle((*instance_.record)->settingsHandle);
        }
        torvane::host_standin::DeleteFilterInstance(&instance_);
        SetHostAllocationFails(false);
    }

    int16_t Call(int32_t selectorSlot, torvane::host_standin::HostFrame *source = nullptr, torvane::host_standin::HostFrame *dest = nullptr) {
        return torvane::host_standin::CallFilter(module_.entry, selectorSlot, instance_, source, dest);
    }

    // An instance with a settings block, made through the first setup call.
    void CreateSettings() {
        ASSERT_EQ(Call(kSelectorSetup), 0);
        ASSERT_NE(InstanceSettings(instance_), nullptr);
        ClearHostCallLog();
    }

    // Needs an existing block, so CreateSettings comes first.
    void SetThresholds(uint8_t red, uint8_t green, uint8_t blue) {
        NoiseSettings *s = InstanceSettings(instance_);
        s->redThreshold = red;
        s->greenThreshold = green;
        s->blueThreshold = blue;
    }

    static torvane::host_standin::FilterModule module_;
    torvane::host_standin::FilterInstance instance_;
};

// Inline, so that several source files can include this header without defining the module twice.
inline torvane::host_standin::FilterModule LoadedModule::module_;
