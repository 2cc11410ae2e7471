#pragma once
// The bold font of the web page line: 8 points at the screen's vertical resolution.
#include <windows.h>

LOGFONTA WebPageLineLogFont();

// The caller owns the font and deletes it.
HFONT CreateWebPageLineFont();
