#pragma once
// Defaults of the settings record and the last confirmed thresholds in the current
// user's registry, from which new filter instances start.
#include "noise_settings.h"

#include <cstdint>

// Set by every LoadSettings. Kept as the module has always had it; nothing reads it: an
// existing record keeps its thresholds, only a new one is filled by LoadSettings.
extern int32_t g_settingsLoaded;

// Writes the defaults through the handle, then replaces each threshold by the stored
// value where there is one, and sets g_settingsLoaded. Reports no failure.
void LoadSettings(NoiseSettingsHandle settings);

// Writes the record's three thresholds to the registry. Reports no failure.
void StoreThresholds(const NoiseSettings *record);
