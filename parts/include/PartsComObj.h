// CPartsComObj: the shared fonts, pens and application palette of the parts.
//
// Fonts 1 to 3 are the host main window's current font at 12 pixels in "ＭＳ Ｐゴシック"
// (three separate, identical fonts), font 4 a bold 14 by 7 pixel "ＭＳ Ｐゴシック", font 5
// an 8-point "ＭＳ ゴシック"; pens 1 and 2 are solid light and dark grey, pen 3 dotted red.
// The palette is the system's halftone palette with entries 10 to 245 loaded from the
// profile (CVEMOPartsApp::InitPaletteCode). Made by InitPartsDLL after the application
// object, deleted when the library is unloaded.
#pragma once

#include "CGdiObject.h"
#include "PartsApi.h"

class PARTS_API CPartsComObj {
public:
    CPartsComObj();
    ~CPartsComObj();
    CPartsComObj(const CPartsComObj&) = delete;
    CPartsComObj& operator=(const CPartsComObj&) = delete;

    CFont* m_pFont1;
    CFont* m_pFont2;
    CFont* m_pFont3;
    CFont* m_pFont4;
    CFont* m_pFont5;
    CPen* m_pPen1;
    CPen* m_pPen2;
    CPen* m_pPen3;
    CPalette m_Palette;
};
