#pragma once
// Tests start from the built plug-in, loaded and initialised as a host would.
#include "loaded_plugin.h"

#include <gtest/gtest.h>

class Frei0rPluginTest : public ::testing::Test {
protected:
    LoadedPlugin plugin{VT_FREI0R_PLUGIN};

    void SetUp() override {
        ASSERT_NE(plugin.handle, nullptr) << dlerror();
        ASSERT_TRUE(plugin.Complete()) << "an f0r_ entry point is missing";
        ASSERT_EQ(plugin.init(), 1);
    }
    void TearDown() override {
        if (plugin.Complete()) {
            plugin.deinit();
        }
    }
};

enum Param { kRed = 0, kGreen = 1, kBlue = 2, kMode = 3 };
