#pragma once
// Direct access to the settings key for tests: set up values of any type, read back
// what the module wrote, and remove the key so every test starts from nothing.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct StoredValue {
    bool exists = false;
    DWORD type = REG_NONE;
    std::vector<uint8_t> data;
};

void DeleteSettingsKey();
bool SettingsKeyExists();
void WriteSettingsValue(const char *name, DWORD type, const std::vector<uint8_t> &data);
void WriteSettingsDword(const char *name, DWORD value);
StoredValue ReadSettingsValue(const char *name);

// The little-endian bytes of a REG_DWORD.
std::vector<uint8_t> DwordBytes(DWORD value);

// Removes the key before and after a test.
class ScopedCleanSettingsKey {
  public:
    ScopedCleanSettingsKey() { DeleteSettingsKey(); }
    ~ScopedCleanSettingsKey() { DeleteSettingsKey(); }
    ScopedCleanSettingsKey(const ScopedCleanSettingsKey &) = delete;
    ScopedCleanSettingsKey &operator=(const ScopedCleanSettingsKey &) = delete;
};
