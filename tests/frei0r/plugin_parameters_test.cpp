// What hosts see of the plug-in before any frame: its description, its parameters and how
// it takes values that are wrong.
#include "plugin_test_fixture.h"

#include "filter_rule/default_thresholds.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

TEST_F(Frei0rPluginTest, DescribesABgraFilterWithFourParameters) {
    f0r_plugin_info_t info{};
    plugin.getPluginInfo(&info);
    EXPECT_STREQ(info.name, "torvane");
    EXPECT_EQ(info.plugin_type, F0R_PLUGIN_TYPE_FILTER);
    EXPECT_EQ(info.color_model, F0R_COLOR_MODEL_BGRA8888);
    EXPECT_EQ(info.frei0r_version, FREI0R_MAJOR_VERSION);
    ASSERT_EQ(info.num_params, 4);

    const struct {
        const char *name;
        int type;
    } expected[] = {{"red", F0R_PARAM_DOUBLE},
                    {"green", F0R_PARAM_DOUBLE},
                    {"blue", F0R_PARAM_DOUBLE},
                    {"mode", F0R_PARAM_STRING}};
    for (int i = 0; i < 4; ++i) {
        f0r_param_info_t param{};
        plugin.getParamInfo(&param, i);
        EXPECT_STREQ(param.name, expected[i].name) << i;
        EXPECT_EQ(param.type, expected[i].type) << i;
        ASSERT_NE(param.explanation, nullptr) << i;
    }
    f0r_param_info_t red{};
    plugin.getParamInfo(&red, kRed);
    EXPECT_NE(std::strstr(red.explanation, "round(value x 255)"), nullptr)
        << "the explanation tells hosts how a value becomes a threshold";
}

const struct {
    int param;
    int threshold;
} kDefaults[] = {
    {kRed, torvane::kDefaultRedThreshold},
    {kGreen, torvane::kDefaultGreenThreshold},
    {kBlue, torvane::kDefaultBlueThreshold},
};

TEST_F(Frei0rPluginTest, DefaultsAreTheDefaultThresholdsAndRepairMode) {
    PluginInstance instance(plugin, 64, 48);
    ASSERT_NE(instance.get(), nullptr);
    for (const auto &d : kDefaults) {
        EXPECT_EQ(instance.GetDouble(d.param), d.threshold / 255.0) << d.param;
    }
    EXPECT_EQ(instance.GetString(kMode), "repair");
    f0r_param_info_t mode{};
    plugin.getParamInfo(&mode, kMode);
    ASSERT_NE(mode.explanation, nullptr);
    EXPECT_NE(std::strstr(mode.explanation, "\"repair\" (default"), nullptr) << mode.explanation;
}

// "(default 24/255 = 0.0941)": the threshold and the value a host sets for it; and, as a
// host shows the thresholds in every mode, that the repair mode leaves them unused.
TEST_F(Frei0rPluginTest, ThresholdExplanationsGiveTheirDefaultsAndTheModesThatUseThem) {
    for (const auto &d : kDefaults) {
        f0r_param_info_t param{};
        plugin.getParamInfo(&param, d.param);
        ASSERT_NE(param.explanation, nullptr) << d.param;
        char named[64];
        std::snprintf(named, sizeof named, "(default %d/255 = %.4f)", d.threshold,
                      d.threshold / 255.0);
        EXPECT_NE(std::strstr(param.explanation, named), nullptr)
            << param.explanation << "\nlacks " << named;
        EXPECT_NE(std::strstr(param.explanation,
                              "for the \"open\" and \"closed\" modes only (\"repair\""),
                  nullptr)
            << param.explanation << "\ndoes not say which modes use it";
    }
}

TEST_F(Frei0rPluginTest, ThresholdIsTheValueTimes255RoundedAndClamped) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        int threshold; // -1: the previous threshold stays
    } cases[] = {
        {0.0, 0},     {1.0, 255}, {24 / 255.0, 24}, {0.5, 128}, {126.49 / 255, 126},
        {-0.2, 0},    {3.0, 255}, {inf, 255},       {-inf, 0},  {std::nan(""), -1},
        {1e300, 255},
    };
    for (const auto &c : cases) {
        for (int param : {kRed, kGreen, kBlue}) {
            PluginInstance instance(plugin, 8, 8);
            instance.SetDouble(param, 51 / 255.0);
            instance.SetDouble(param, c.value);
            const int expected = c.threshold < 0 ? 51 : c.threshold;
            EXPECT_EQ(instance.GetDouble(param), expected / 255.0)
                << "value " << c.value << " for parameter " << param;
        }
    }
}

TEST_F(Frei0rPluginTest, ModeTakesOpenClosedOrRepairAndKeepsItsValueOtherwise) {
    const struct {
        const char *text;
        const char *mode; // after "closed" was set
    } cases[] = {
        {"open", "open"},     {"closed", "closed"},  {"CLOSED", "closed"}, {"Open", "open"},
        {"repair", "repair"}, {"Repair", "repair"},  {"", "closed"},       {"opened", "closed"},
        {"clos", "closed"},   {"repairs", "closed"}, {nullptr, "closed"},  {" open", "closed"},
    };
    for (const auto &c : cases) {
        PluginInstance instance(plugin, 8, 8);
        instance.SetString(kMode, "closed");
        instance.SetString(kMode, c.text);
        EXPECT_EQ(instance.GetString(kMode), c.mode) << (c.text ? c.text : "(null)");
    }
}

// GStreamer 1.22 passes the char* itself, not a pointer to it, when the property changes
// on a running element.
TEST_F(Frei0rPluginTest, ModeAlsoTakesTheStringItselfInsteadOfAPointerToIt) {
    const struct {
        const char *text, *mode;
    } cases[] = {
        {"closed", "closed"}, {"open", "open"}, {"CLOSED", "closed"}, {"repair", "repair"}};
    for (const auto &c : cases) {
        PluginInstance instance(plugin, 8, 8);
        instance.SetString(kMode, std::strcmp(c.mode, "open") == 0 ? "closed" : "open");
        std::string text = c.text;
        plugin.setParamValue(instance.get(), text.data(), kMode);
        EXPECT_EQ(instance.GetString(kMode), c.mode) << c.text;
    }
}

TEST_F(Frei0rPluginTest, IgnoresUnknownIndicesAndNullPointers) {
    PluginInstance instance(plugin, 8, 8);
    double value = 0.75;
    for (int index : {-1, 4, 1000}) {
        plugin.setParamValue(instance.get(), &value, index);
        double untouched = 0.25;
        plugin.getParamValue(instance.get(), &untouched, index);
        EXPECT_EQ(untouched, 0.25) << index;
        f0r_param_info_t info{"unset", -7, nullptr};
        plugin.getParamInfo(&info, index);
        EXPECT_EQ(info.type, -7) << index;
    }
    plugin.setParamValue(instance.get(), nullptr, kRed);
    plugin.setParamValue(instance.get(), nullptr, kMode);
    plugin.getParamValue(instance.get(), nullptr, kBlue);
    plugin.setParamValue(nullptr, &value, kRed);
    plugin.getParamValue(nullptr, &value, kRed);
    EXPECT_EQ(value, 0.75);
    plugin.update(nullptr, 0.0, nullptr, nullptr);
    plugin.destruct(nullptr);
    EXPECT_EQ(instance.GetDouble(kRed), torvane::kDefaultRedThreshold / 255.0);
    EXPECT_EQ(instance.GetString(kMode), "repair");
}

TEST_F(Frei0rPluginTest, RefusesEmptyAndHugeFramesButNotOddSizes) {
    const struct {
        unsigned width, height;
        bool made;
    } cases[] = {
        {0, 8, false}, {8, 0, false}, {40000, 8, false}, {8, 40000, false},
        {1, 1, true},  {7, 3, true},  {322, 241, true},  {3000, 2, true},
    };
    for (const auto &c : cases) {
        const f0r_instance_t instance = plugin.construct(c.width, c.height);
        EXPECT_EQ(instance != nullptr, c.made) << c.width << "x" << c.height;
        plugin.destruct(instance);
    }
}

} // namespace
