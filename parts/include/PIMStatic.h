// CPIMStatic: a picture static whose light grey follows the system's button face colour.
// The picture is a copy of the caller's bitmap (SetBitmap) or of the dialog template's.
#pragma once

#include <windows.h>

#include "CButton.h"
#include "CGdiObject.h"
#include "PartsApi.h"

class PARTS_API CPIMStatic : public CStatic {
    DECLARE_DYNAMIC(CPIMStatic)
public:
    CPIMStatic();
    ~CPIMStatic() override;

    virtual BOOL Create(const char* lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF);
    void PreSubclassWindow() override;
    // Shows a copy of the caller's bitmap in the system colours (the bitmap stays the
    // caller's); the previous caller's bitmap.
    HBITMAP SetBitmap(HBITMAP hBitmap);

protected:
    void ShowCopy();
    afx_msg void OnSysColorChange();
    DECLARE_MESSAGE_MAP()

public:
    BOOL m_bTakeOnSubclass;     // 1 after construction (dialog controls), 0 after Create
    HBITMAP m_hCallerBitmap;
    HBITMAP m_hTemplateBitmap;  // the template's picture, deleted with the control
    CBitmap m_bmpShown;         // the copy in the system colours
};
