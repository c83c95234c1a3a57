// Bitmaps that follow the system colours: copies of a bitmap with its fixed grey-scale
// colours turned into the system's button colours (internal to the library).
#pragma once

#include <windows.h>

// Which colours change: the static's picture changes only the button face grey; a button's
// picture all four, with black on the outermost ring of pixels becoming the window frame
// colour when blackRing is set.
enum SysColorRemap { RemapFaceOnly, RemapButton };

// A new device-dependent copy of the bitmap with the colours changed; NULL when the bitmap
// cannot be read. The caller owns it.
HBITMAP CopySysColorBitmap(HBITMAP source, SysColorRemap remap, bool blackRing);
// Changes the colours of the bitmap in place; false when it cannot be read.
bool RemapSysColorBitmap(HBITMAP bitmap, SysColorRemap remap, bool blackRing);
