// The suite's buttons: CAPButton (a push button that reports the mouse over it),
// CPIMButton (a bitmap button whose pictures follow the system colours and that reports the
// mouse over it), CPIMCalButton (the calendar's navigation button, which can hand the mouse
// capture back to its parent) and CPIMTabButton (an owner-drawn tab that reports left and
// right clicks).
//
// Mouse over a CAPButton, CPIMButton or CPIMTabButton: after the control's own handling,
// unless the only key down is one mouse button, MsgId[20] goes to the parent with wParam 0
// and lParam the button object (a CWnd*). A tab button reports a right click (right press
// and release on it) with MsgId[16] and a left release on it with MsgId[17], wParam the
// control identifier and lParam its window handle; it never sends BN_CLICKED.
#pragma once

#include <windows.h>

#include "CButton.h"
#include "CGdiObject.h"
#include "CString.h"
#include "PartsApi.h"

class PARTS_API CAPButton : public CButton {
    DECLARE_DYNAMIC(CAPButton)
public:
    CAPButton();
    ~CAPButton() override;

protected:
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

class PARTS_API CPIMButton : public CBitmapButton {
    DECLARE_DYNAMIC(CPIMButton)
public:
    CPIMButton();
    ~CPIMButton() override;

    // The four pictures (normal, selected, focused, disabled; 0 or NULL: none) from the
    // resource chain, with their fixed greys, white and black in the system's button
    // colours; loaded again when the system colours change. FALSE when loading fails.
    BOOL LoadBitmaps(UINT nIDNormal, UINT nIDSelected = 0, UINT nIDFocus = 0, UINT nIDDisabled = 0);
    BOOL LoadBitmaps(const char* lpszNormal, const char* lpszSelected = nullptr, const char* lpszFocus = nullptr,
                     const char* lpszDisabled = nullptr);
    // The caller's picture (it stays the caller's): a copy in the system colours is the
    // button's normal picture and image. The previous caller's picture.
    HBITMAP SetBitmap(HBITMAP hBitmap);
    // The getters come in both forms, so that callers declared either way link.
    HBITMAP GetBitmap();
    HBITMAP GetBitmap() const;

protected:
    void Remap();
    void ApplyCallerBitmap();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnSysColorChange();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

public:
    CString m_strNormal, m_strSelected, m_strFocus, m_strDisabled;     // names given as text
    LPCSTR m_lpszNormal, m_lpszSelected, m_lpszFocus, m_lpszDisabled;  // id or name; NULL: none
    HBITMAP m_hCallerBitmap;
};

class PARTS_API CPIMCalButton : public CBitmapButton {
    DECLARE_DYNAMIC(CPIMCalButton)
public:
    CPIMCalButton();
    ~CPIMCalButton() override;
    // Non-zero: after a left release the parent takes the focus and the mouse capture.
    // The previous mode.
    int SetCaptureMode(int nMode);
    int GetCaptureMode();
    int GetCaptureMode() const;

protected:
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

public:
    int m_nCaptureMode;
};

class PARTS_API CPIMTabButton : public CButton {
    DECLARE_DYNAMIC(CPIMTabButton)
public:
    CPIMTabButton();
    ~CPIMTabButton() override;
    // The tab's state (non-zero: the raised, chosen tab); a change is shown through
    // BM_SETSTATE, first with the opposite, then with the new state.
    void SetState(int nState);
    int GetState();
    int GetState() const;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

public:
    int m_nTabState;
    BOOL m_bRightPress;
};
