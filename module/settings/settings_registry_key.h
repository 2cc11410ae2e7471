#pragma once
// Where the last confirmed thresholds live, under HKEY_CURRENT_USER.

constexpr char kSettingsKeyPath[] = "Software\\Brenwick\\Video Torvane for Premiere";
