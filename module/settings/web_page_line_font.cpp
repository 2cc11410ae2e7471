/*
 * Builds the bold font from a point size, so its pixel height follows the screen's resolution.
 */
#include "web_page_line_font.h"

#include <cstring>

namespace {

constexpr char kFaceName[] = "MS Sans Serif";
static_assert(sizeof kFaceName <= LF_FACESIZE, "face name fits the LOGFONT");

int ScreenPixelsPerInchY() {
    HDC screen = GetDC(nullptr);
    const int pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return pixelsPerInch;
}

} // namespace

LOGFONTA WebPageLineLogFont() {
    LOGFONTA font = {};
    // A point is 1/72 inch: at 96 pixels per inch, 8 * 96 / 72 rounds to 11. The minus sign asks
    // for character height rather than cell height.
    font.lfHeight = -MulDiv(8, ScreenPixelsPerInchY(), 72);
    font.lfWeight = FW_BOLD;
    font.lfCharSet = DEFAULT_CHARSET;
    std::memcpy(font.lfFaceName, kFaceName, sizeof kFaceName);
    return font;
}

HFONT CreateWebPageLineFont() {
    const LOGFONTA font = WebPageLineLogFont();
    return CreateFontIndirectA(&font);
}
