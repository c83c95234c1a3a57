// The picture static (see PIMStatic.h).
#include "PIMStatic.h"

#include "SysColorBitmap.h"

// Shows a private copy of a bitmap and makes a new copy when the system colours change. The source
// is the caller's bitmap if set, otherwise the one found in the control when it was subclassed.
// The caller keeps ownership of its bitmap; the control deletes the other two.
IMPLEMENT_DYNAMIC(CPIMStatic, CStatic)

BEGIN_MESSAGE_MAP(CPIMStatic, CStatic)
    ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CPIMStatic::CPIMStatic() : m_bTakeOnSubclass(TRUE), m_hCallerBitmap(nullptr), m_hTemplateBitmap(nullptr) {}

CPIMStatic::~CPIMStatic()
{
    if (m_hTemplateBitmap)
        ::DeleteObject(m_hTemplateBitmap);
}

BOOL CPIMStatic::Create(const char* lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // CStatic::Create also passes through PreSubclassWindow, so the flag is cleared first.
    m_bTakeOnSubclass = FALSE;
    return CStatic::Create(lpszText, dwStyle, rect, pParentWnd, nID);
}

void CPIMStatic::PreSubclassWindow()
{
    CStatic::PreSubclassWindow();
    if (!m_bTakeOnSubclass)
        return;
    m_hTemplateBitmap = reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP));
    if (m_hTemplateBitmap)
        ShowCopy();
}

void CPIMStatic::ShowCopy()
{
    HBITMAP source = m_hCallerBitmap ? m_hCallerBitmap : m_hTemplateBitmap;
    HBITMAP copy = CopySysColorBitmap(source, RemapFaceOnly, false);
    // If copying fails, or there is no source, the picture shown so far stays.
    if (!copy)
        return;
    if (m_hWnd)
        SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(copy));
    // The static now shows the new copy; the old one can go.
    m_bmpShown.DeleteObject();
    m_bmpShown.Attach(copy);
}

HBITMAP CPIMStatic::SetBitmap(HBITMAP hBitmap)
{
    HBITMAP previous = m_hCallerBitmap;
    m_hCallerBitmap = hBitmap;
    ShowCopy();
    return previous;
}

void CPIMStatic::OnSysColorChange()
{
    CStatic::OnSysColorChange();
    ShowCopy();
}
