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
        ASSERT_TRUE(LoadFilterModule(ModulePath(), &module_, &error)) << error;
    }
    static void TearDownTestSuite() { UnloadFilterModule(&module_); }

    void SetUp() override {
        DeleteThresholdKey();
        ClearHostCallLog();
        SetHostAllocationFails(false);
        instance_ = NewFilterInstance(RecordingHostSuites());
    }
    void TearDown() override {
        if (InstanceSettings(instance_) != nullptr) {
            DeleteHostHandle((*instance_.record)->settingsHandle);
        }
        DeleteFilterInstance(&instance_);
        SetHostAllocationFails(false);
    }

    int16_t Call(int32_t selectorSlot, HostFrame *source = nullptr, HostFrame *dest = nullptr) {
        return CallFilter(module_.entry, selectorSlot, instance_, source, dest);
    }

    // An instance with a settings block, made through the first setup call.
    void CreateSettings() {
        ASSERT_EQ(Call(kSelectorSetup), 0);
        ASSERT_NE(InstanceSettings(instance_), nullptr);
        ClearHostCallLog();
    }

    void SetThresholds(uint8_t red, uint8_t green, uint8_t blue) {
        NoiseSettings *s = InstanceSettings(instance_);
        s->redThreshold = red;
        s->greenThreshold = green;
        s->blueThreshold = blue;
    }

    static FilterModule module_;
    FilterInstance instance_;
};

inline FilterModule LoadedModule::module_;
