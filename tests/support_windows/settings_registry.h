/*
 * Puts the thresholds' registry key into a known state for a test, either gone or holding three
 * given values.
 */
#pragma once
// Test access to the registry key where the module keeps the last confirmed thresholds.
#include "module/settings/settings_registry_key.h"

#include <windows.h>

// Results are ignored, so calling this when the key does not exist is fine.
inline void DeleteThresholdKey() {
    RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsKeyPath);
    RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsKeyPath);
}

inline void StoreThresholdValues(DWORD red, DWORD green, DWORD blue) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        // Returns without reporting, so a failure shows only when the values are read.
        return;
    }
    const char *names[] = {"Red", "Green", "Blue"};
    const DWORD values[] = {red, green, blue};
    for (int i = 0; i < 3; ++i) {
        RegSetValueExA(key, names[i], 0, REG_DWORD, reinterpret_cast<const BYTE *>(&values[i]),
                       sizeof(DWORD));
    }
    RegCloseKey(key);
}
