// CDialog: dialog boxes from resource templates (found through the resource chain) or from
// templates in memory, modal (DoModal) or modeless (Create).
//
// The dialog window is attached and subclassed before its first message, so OnInitDialog
// and the message map see everything. IDOK and IDCANCEL run the virtual OnOK and OnCancel,
// which end a modal dialog; a modeless dialog ends with DestroyWindow. Without a parent of
// its own a dialog is owned by the application's main window.
#pragma once

#include <windows.h>

#include "ClassLibApi.h"
#include "CWnd.h"

class CLASSLIB_API CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Modeless.
    virtual BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    virtual BOOL CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr);
    // Modal: the result given to EndDialog, or -1 when the dialog could not be made.
    BOOL InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr);
    virtual int DoModal();
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void SetDefID(UINT nID);
    DWORD GetDefID() const;
    void MapDialogRect(LPRECT lpRect) const;

    LPCSTR m_lpszTemplateName;
    UINT m_nIDHelp;
    CWnd* m_pParentWnd;

protected:
    LPCDLGTEMPLATE m_lpDialogTemplate;
    LPCDLGTEMPLATE FindTemplate(HINSTANCE* phInst) const;
    BOOL m_bModal;
    int m_nModalResult;
    friend INT_PTR CALLBACK ClassLibDlgProc(HWND, UINT, WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()
};

CLASSLIB_API INT_PTR CALLBACK ClassLibDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
