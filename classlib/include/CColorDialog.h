// The system's common dialogs as dialog objects: CCommonDialog, CColorDialog and
// CFileDialog. The dialog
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

// The system's open and save dialogs. The filter is given as "text|pattern|text|pattern||"
// (the form hosts write); the chosen file is in GetPathName after IDOK.
class CLASSLIB_API CFileDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    explicit CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr);
    ~CFileDialog() override;

    int DoModal() override;
    CString GetPathName() const;
    CString GetFileName() const;     // with its extension, without the folder
    CString GetFileExt() const;      // without the dot
    CString GetFileTitle() const;    // without folder and extension

    OPENFILENAMEA m_ofn;
    BOOL IsOpenDialog() const { return m_bOpenFileDialog; }

protected:
    BOOL m_bOpenFileDialog;
    CString m_strFilter;             // with NUL separators
    CString m_strDefExt;
    char m_szFileName[MAX_PATH * 2];
    char m_szFileTitle[MAX_PATH];
};

// Every CFileDialog::DoModal goes through one hook, which tests replace to play the user:
// it sees the prepared m_ofn (filter, flags, initial name), may write the chosen path into
// m_ofn.lpstrFile (at most m_ofn.nMaxFile bytes) and the filter into m_ofn.nFilterIndex,
// and answers IDOK or IDCANCEL. NULL shows the system's dialog. Returns the previous hook.
typedef int (*AFX_FILEDIALOG_HOOK)(CFileDialog* pDialog);
CLASSLIB_API AFX_FILEDIALOG_HOOK AfxSetFileDialogHook(AFX_FILEDIALOG_HOOK pfnHook);
