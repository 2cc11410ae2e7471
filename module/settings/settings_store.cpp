/*
 * Fills a new settings record and keeps the confirmed thresholds in the registry. Loading writes
 * the defaults first and then replaces each threshold that has a stored value, so a missing key or
 * value still leaves a complete record.
 */
#include "settings_store.h"

#include "settings_registry_key.h"
#include "stored_thresholds.h"

#include <windows.h>

int32_t g_settingsLoaded = 0;

namespace {

// The saved bytes stay at these defaults even when LoadSettings replaces the thresholds; the setup
// dialog overwrites them when it opens.
void ApplyDefaults(NoiseSettingsHandle settings) {
    (*settings)->redThreshold = kDefaultRedThreshold;
    (*settings)->savedRed = kDefaultRedThreshold;
    (*settings)->greenThreshold = kDefaultGreenThreshold;
    (*settings)->savedGreen = kDefaultGreenThreshold;
    (*settings)->blueThreshold = kDefaultBlueThreshold;
    (*settings)->savedBlue = kDefaultBlueThreshold;
    (*settings)->recordMarker[0] = uint8_t(kRecordMarkerValue & 0xFF);
    (*settings)->recordMarker[1] = uint8_t(kRecordMarkerValue >> 8);
}

} // namespace

void LoadSettings(NoiseSettingsHandle settings) {
    ApplyDefaults(settings);
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, KEY_QUERY_VALUE, &key) ==
        ERROR_SUCCESS) {
        for (const StoredThreshold &stored : kStoredThresholds) {
            // Room for one REG_DWORD: longer data makes the query fail, and the default stays.
            BYTE data[4] = {};
            DWORD size = sizeof data;
            // A value without data succeeds with size 0 and leaves the buffer alone: it
            // has no first byte, so the default stands.
            if (RegQueryValueExA(key, stored.valueName, nullptr, nullptr, data, &size) ==
                    ERROR_SUCCESS &&
                size > 0) {
                (*settings)->*stored.threshold = data[0];
            }
        }
        RegCloseKey(key);
    }
    g_settingsLoaded = 1;
}

void StoreThresholds(const NoiseSettings *record) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return;
    }
    for (const StoredThreshold &stored : kStoredThresholds) {
        // Widened to a little-endian DWORD, the threshold is its first byte: 24 is stored as 18 00
        // 00 00 in hex, and LoadSettings gets 24 back from data[0].
        const DWORD value = record->*stored.threshold;
        RegSetValueExA(key, stored.valueName, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value),
                       sizeof value);
    }
    RegCloseKey(key);
}
