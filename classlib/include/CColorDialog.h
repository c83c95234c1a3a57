// The system's common dialogs as dialog objects: CCommonDialog and CColorDialog. The dialog
// window is attached to the object while it is open, so message maps of derived classes see
// its messages and OnInitDialog runs.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include "CDialog.h"

class CLASSLIB_API CCommonDialog : public CDialog {
    DECLARE_DYNAMIC(CCommonDialog)
public:
    explicit CCommonDialog(CWnd* pParentWnd);
    ~CCommonDialog() override;

protected:
    // OK and Cancel belong to the system's dialog procedure, which stores the result.
    void OnOK() override;
    void OnCancel() override;
    HWND OwnerWindow() const;
};

class CLASSLIB_API CColorDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CColorDialog)
public:
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
    ~CColorDialog() override;

    // IDOK with the chosen colour in GetColor, IDCANCEL otherwise.
    int DoModal() override;
    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF clr) { m_cc.rgbResult = clr; }

    CHOOSECOLORA m_cc;
    // The sixteen custom colours, shared by every colour dialog of the process.
    static COLORREF* PASCAL GetSavedCustomColors();

    friend UINT_PTR CALLBACK ClassLibColorHook(HWND, UINT, WPARAM, LPARAM);
};
