// Loading and storing the thresholds against the real registry of the run's own
// Wine prefix; every test starts and ends without the settings key.
#include "host_settings_block.h"
#include "module/settings/settings_store.h"
#include "settings_key.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Whatever the record held before LoadSettings must not survive it.
constexpr RecordBytes kStaleRecord = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
constexpr uint8_t kMarkerLow = 0x64, kMarkerHigh = 0x00; // 100, little-endian

// The given thresholds beside the marker and the saved copies at the defaults.
RecordBytes RecordWith(Thresholds t) {
    return {t.blue, t.green, t.red, kMarkerLow, kMarkerHigh, 32, 24, 24};
}

struct StoredEntry {
    const char *name;
    DWORD type;
    std::vector<uint8_t> data;
};

struct LoadCase {
    const char *what;
    bool keyExists;
    std::vector<StoredEntry> stored;
    Thresholds loaded;
};

std::vector<uint8_t> Text(const char *text) {
    std::vector<uint8_t> bytes(text, text + lstrlenA(text));
    bytes.push_back(0);
    return bytes;
}

const std::vector<LoadCase> &LoadCases() {
    static const std::vector<LoadCase> cases = {
        {"no key", false, {}, {24, 24, 32}},
        {"empty key", true, {}, {24, 24, 32}},
        {"only Green, 50", true, {{"Green", REG_DWORD, DwordBytes(50)}}, {24, 50, 32}},
        {"Red 200 is not limited to 127",
         true,
         {{"Red", REG_DWORD, DwordBytes(200)}},
         {200, 24, 32}},
        {"Red 300 gives its low byte", true, {{"Red", REG_DWORD, DwordBytes(300)}}, {44, 24, 32}},
        {"Red as 8 binary bytes is too long; the others are still read",
         true,
         {{"Red", REG_BINARY, {1, 2, 3, 4, 5, 6, 7, 8}},
          {"Green", REG_DWORD, DwordBytes(61)},
          {"Blue", REG_DWORD, DwordBytes(62)}},
         {24, 61, 62}},
        {"Blue as the string \"7\" gives the character code",
         true,
         {{"Blue", REG_SZ, Text("7")}},
         {24, 24, 55}},
        {"a value of any type: its first data byte",
         true,
         {{"Green", REG_BINARY, {9}}, {"Blue", REG_BINARY, {0, 1, 2}}},
         {24, 9, 0}},
        {"Green without data keeps its default, after Red was read",
         true,
         {{"Red", REG_DWORD, DwordBytes(200)},
          {"Green", REG_BINARY, {}},
          {"Blue", REG_DWORD, DwordBytes(7)}},
         {200, 24, 7}},
        {"an empty DWORD keeps its default",
         true,
         {{"Red", REG_DWORD, {}}, {"Green", REG_DWORD, DwordBytes(70)}},
         {24, 70, 32}},
    };
    return cases;
}

class SettingsStore : public testing::Test {
  protected:
    ScopedCleanSettingsKey cleanKey_;
};

TEST_F(SettingsStore, LoadSettingsTable) {
    for (const LoadCase &c : LoadCases()) {
        SCOPED_TRACE(c.what);
        DeleteSettingsKey();
        if (c.keyExists) {
            WriteSettingsValue("Placeholder", REG_DWORD, DwordBytes(0));
        }
        for (const StoredEntry &entry : c.stored) {
            WriteSettingsValue(entry.name, entry.type, entry.data);
        }
        HostSettingsBlock block(kStaleRecord);
        g_settingsLoaded = 0;
        LoadSettings(block.Handle());
        EXPECT_EQ(block.Bytes(), RecordWith(c.loaded));
        EXPECT_EQ(g_settingsLoaded, 1);
        EXPECT_EQ(SettingsKeyExists(), c.keyExists) << "loading never creates the key";
    }
}

TEST_F(SettingsStore, StoreThenLoad) {
    HostSettingsBlock confirmed({30, 20, 10, 0x5A, 0xA5, 1, 2, 3});
    StoreThresholds(*confirmed.Handle());
    EXPECT_EQ(confirmed.Bytes(), (RecordBytes{30, 20, 10, 0x5A, 0xA5, 1, 2, 3}));

    const struct {
        const char *name;
        DWORD value;
    } expected[] = {{"Red", 10}, {"Green", 20}, {"Blue", 30}};
    for (const auto &e : expected) {
        const StoredValue stored = ReadSettingsValue(e.name);
        EXPECT_TRUE(stored.exists) << e.name;
        EXPECT_EQ(stored.type, DWORD(REG_DWORD)) << e.name;
        EXPECT_EQ(stored.data, DwordBytes(e.value)) << e.name;
    }

    HostSettingsBlock fresh(kStaleRecord);
    LoadSettings(fresh.Handle());
    EXPECT_EQ(fresh.Bytes(), RecordWith({10, 20, 30}));
}

TEST_F(SettingsStore, StoreReplacesValuesOfOtherTypes) {
    WriteSettingsValue("Red", REG_SZ, Text("99"));
    WriteSettingsValue("Green", REG_BINARY, {1, 2, 3, 4, 5, 6, 7, 8});
    HostSettingsBlock confirmed({127, 0, 255, 0, 0, 0, 0, 0});
    StoreThresholds(*confirmed.Handle());
    EXPECT_EQ(ReadSettingsValue("Red").type, DWORD(REG_DWORD));
    EXPECT_EQ(ReadSettingsValue("Red").data, DwordBytes(255));
    EXPECT_EQ(ReadSettingsValue("Green").type, DWORD(REG_DWORD));
    EXPECT_EQ(ReadSettingsValue("Green").data, DwordBytes(0));
    EXPECT_EQ(ReadSettingsValue("Blue").data, DwordBytes(127));
}

} // namespace
