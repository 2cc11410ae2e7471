#pragma once
// Reads an extended dialog template (DLGTEMPLATEEX and its DLGITEMTEMPLATEEX items)
// from its bytes, as the dialog manager would.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A sz_Or_Ord field: an ordinal or a string (ASCII here), or empty.
struct NameOrOrdinal {
    bool isOrdinal = false;
    uint16_t ordinal = 0;
    std::string text;
};

struct DialogItemTemplate {
    uint32_t helpId = 0;
    uint32_t exStyle = 0;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    int32_t id = 0;
    NameOrOrdinal windowClass;
    NameOrOrdinal title;
    uint16_t extraCount = 0;
};

struct DialogTemplate {
    uint16_t version = 0;
    uint16_t signature = 0;
    uint32_t helpId = 0;
    uint32_t exStyle = 0;
    uint32_t style = 0;
    uint16_t itemCount = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu;
    NameOrOrdinal windowClass;
    std::string caption;
    uint16_t pointSize = 0;
    uint16_t weight = 0;
    uint8_t italic = 0;
    uint8_t charSet = 0;
    std::string typeface;
    std::vector<DialogItemTemplate> items;
    bool complete = false; // every item read within the bytes
    size_t bytesUsed = 0;
};

DialogTemplate ReadDialogTemplate(const uint8_t *bytes, size_t size);
