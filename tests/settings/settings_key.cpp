#include "settings_key.h"

#include "module/settings/settings_registry_key.h"

#include <gtest/gtest.h>

void DeleteSettingsKey() {
    const LSTATUS status = RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsKeyPath);
    ASSERT_TRUE(status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) << status;
    ASSERT_FALSE(SettingsKeyExists());
}

bool SettingsKeyExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

void WriteSettingsValue(const char *name, DWORD type, const std::vector<uint8_t> &data) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // A zero-length value still needs a valid data pointer.
    static const BYTE kNoData = 0;
    const BYTE *bytes = data.empty() ? &kNoData : data.data();
    EXPECT_EQ(RegSetValueExA(key, name, 0, type, bytes, DWORD(data.size())), ERROR_SUCCESS);
    RegCloseKey(key);
}

void WriteSettingsDword(const char *name, DWORD value) {
    WriteSettingsValue(name, REG_DWORD, DwordBytes(value));
}

StoredValue ReadSettingsValue(const char *name) {
    StoredValue value;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return value;
    }
    DWORD size = 0;
    if (RegQueryValueExA(key, name, nullptr, &value.type, nullptr, &size) == ERROR_SUCCESS) {
        value.data.resize(size);
        if (RegQueryValueExA(key, name, nullptr, &value.type, value.data.data(), &size) ==
            ERROR_SUCCESS) {
            value.exists = true;
            value.data.resize(size);
        }
    }
    RegCloseKey(key);
    return value;
}

std::vector<uint8_t> DwordBytes(DWORD value) {
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}
