// The shared GDI set (see PartsComObj.h).
#include "PartsComObj.h"

#include <cstring>

#include "CDC.h"
#include "CWinApp.h"
#include "CWnd.h"
#include "PartsDll.h"
#include "VEMOPartsApp.h"

namespace {

const char kPGothic[] = "ＭＳ Ｐゴシック";
const char kGothic[] = "ＭＳ ゴシック";

// lstrcpynA copies at most LF_FACESIZE - 1 bytes and ends the name with a null, so a long name is
// cut and never overruns lfFaceName.
void SetFace(LOGFONTA& font, const char* face)
{
    lstrcpynA(font.lfFaceName, face, LF_FACESIZE);
}

}  // namespace

CPartsComObj::CPartsComObj()
{
    m_pFont1 = new CFont;
    m_pFont2 = new CFont;
    m_pFont3 = new CFont;
    m_pFont4 = new CFont;
    m_pFont5 = new CFont;

    CWnd* mainWnd = AfxGetMainWnd();
    {
        CClientDC dc(mainWnd);
        dc.SetMapMode(MM_TEXT);
        LOGFONTA font;
        std::memset(&font, 0, sizeof font);
        // The window's current font supplies what is not set below, such as the character set and
        // weight; the stock GUI font stands in when there is none to read.
        HGDIOBJ current = ::GetCurrentObject(dc.GetSafeHdc(), OBJ_FONT);
        if (current == nullptr || ::GetObjectA(current, sizeof font, &font) == 0)
            ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
        // A negative height asks for 12 units of character height without internal leading, unlike
        // the bold font's positive 14, which is the whole cell. Width 0 leaves the width to the
        // font mapper.
        font.lfHeight = -12;
        font.lfWidth = 0;
        font.lfQuality = PROOF_QUALITY;
        SetFace(font, kPGothic);
        m_pFont1->CreateFontIndirect(&font);
        m_pFont3->CreateFontIndirect(&font);
        m_pFont2->CreateFontIndirect(&font);

        LOGFONTA bold;
        std::memset(&bold, 0, sizeof bold);
        bold.lfHeight = 14;
        bold.lfWidth = 7;
        bold.lfWeight = FW_BOLD;
        bold.lfCharSet = DEFAULT_CHARSET;
        SetFace(bold, kPGothic);
        m_pFont4->CreateFontIndirect(&bold);

        // The size is in tenths of a point, so 80 is 8 points, about 10.7 pixels at 96 dpi; the
        // device context supplies the resolution.
        m_pFont5->CreatePointFont(80, kGothic, &dc);
    }

    // Width 0 draws one pixel wide whatever the mapping mode, and the dotted style of the third
    // pen needs a width of no more than one.
    m_pPen1 = new CPen(PS_SOLID, 0, RGB(0xC0, 0xC0, 0xC0));
    m_pPen2 = new CPen(PS_SOLID, 0, RGB(0x80, 0x80, 0x80));
    m_pPen3 = new CPen(PS_DOT, 0, RGB(0xFF, 0x00, 0x00));

    CWindowDC paletteDC(mainWnd);
    m_Palette.CreateHalftonePalette(&paletteDC);
    if (m_pDllComVEMOPartsApp != nullptr)
        m_pDllComVEMOPartsApp->InitPaletteCode(&m_Palette);
}

CPartsComObj::~CPartsComObj()
{
    m_Palette.DeleteObject();
    CFont* fonts[] = {m_pFont1, m_pFont2, m_pFont3, m_pFont4, m_pFont5};
    // The null test guards only the DeleteObject call, since delete accepts null. The GDI object
    // goes before the wrapper that holds its handle.
    for (CFont* font : fonts) {
        if (font != nullptr)
            font->DeleteObject();
        delete font;
    }
    CPen* pens[] = {m_pPen1, m_pPen2, m_pPen3};
    for (CPen* pen : pens) {
        if (pen != nullptr)
            pen->DeleteObject();
        delete pen;
    }
}
