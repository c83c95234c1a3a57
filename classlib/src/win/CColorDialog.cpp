/*
 * Wraps the system's colour and file dialogs as dialog objects. A constructor fills the system's
 * structure and stores the object's address in lCustData; DoModal refreshes that and shows the
 * dialog; the hook procedure reads the address back on WM_INITDIALOG, attaches the object to the
 * window and calls OnInitDialog. Once the system call returns, DoModal detaches a handle that is
 * still set, so the object can be shown again. The file dialog's path getters work on the buffer
 * that the system filled in.
 */
#include "CColorDialog.h"

#include "CWinApp.h"

IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)

CCommonDialog::CCommonDialog(CWnd* pParentWnd) : CDialog() { m_pParentWnd = pParentWnd; }
CCommonDialog::~CCommonDialog() {}

// CDialog's version would end the dialog itself; here the message goes on to Default() instead.
void CCommonDialog::OnOK() { Default(); }
void CCommonDialog::OnCancel() { Default(); }

HWND CCommonDialog::OwnerWindow() const
{
    HWND h = m_pParentWnd->GetSafeHwnd();
    if (!h)
        h = AfxGetMainWnd()->GetSafeHwnd();
    return h;
}

IMPLEMENT_DYNAMIC(CColorDialog, CCommonDialog)

COLORREF* CColorDialog::GetSavedCustomColors()
{
    // One table for the whole process: the system writes edited custom colours back into it, so
    // the next colour dialog shows them.
    static COLORREF colors[16] = {
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
    return colors;
}

UINT_PTR CALLBACK ClassLibColorHook(HWND hWnd, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_INITDIALOG)
        return 0;
    auto* cc = reinterpret_cast<CHOOSECOLORA*>(lParam);
    auto* dlg = reinterpret_cast<CColorDialog*>(cc->lCustData);
    if (!dlg || dlg->m_hWnd)
        return TRUE;
    dlg->SubclassWindow(hWnd);
    return dlg->OnInitDialog();
}

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd)
{
    ZeroMemory(&m_cc, sizeof m_cc);
    m_cc.lStructSize = sizeof m_cc;
    m_cc.lpCustColors = GetSavedCustomColors();
    m_cc.Flags = dwFlags | CC_ENABLEHOOK;
    m_cc.lpfnHook = ClassLibColorHook;
    m_cc.lCustData = reinterpret_cast<LPARAM>(this);
    // Black is 0 and skips the flag, which changes nothing because the system starts at black
    // without it.
    if ((m_cc.rgbResult = clrInit) != 0)
        m_cc.Flags |= CC_RGBINIT;
}

CColorDialog::~CColorDialog() {}

int CColorDialog::DoModal()
{
    m_cc.hwndOwner = OwnerWindow();
    m_cc.lCustData = reinterpret_cast<LPARAM>(this);
    BOOL ok = ::ChooseColorA(&m_cc);
    if (m_hWnd)
        Detach();
    return ok ? IDOK : IDCANCEL;
}

// ---- CFileDialog ----
IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)

namespace {

UINT_PTR CALLBACK ClassLibFileHook(HWND hWnd, UINT message, WPARAM, LPARAM lParam)
{
    // The hook's window is a child of the system's dialog: attach the dialog itself.
    if (message != WM_INITDIALOG)
        return 0;
    auto* ofn = reinterpret_cast<OPENFILENAMEA*>(lParam);
    auto* dlg = reinterpret_cast<CFileDialog*>(ofn->lCustData);
    HWND top = ::GetParent(hWnd);
    // Attaches only when neither the object nor the dialog window is already taken, so an existing
    // pairing stays as it is.
    if (dlg && !dlg->m_hWnd && top && !CWnd::FromHandlePermanent(top)) {
        dlg->SubclassWindow(top);
        dlg->OnInitDialog();
    }
    return 0;
}

}  // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                         LPCSTR lpszFilter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_bOpenFileDialog(bOpenFileDialog)
{
    ZeroMemory(&m_ofn, sizeof m_ofn);
    m_szFileName[0] = 0;
    m_szFileTitle[0] = 0;
    if (lpszFileName)
        lstrcpynA(m_szFileName, lpszFileName, sizeof m_szFileName);
    if (lpszDefExt)
        m_strDefExt = lpszDefExt;
    if (lpszFilter) {
        // "a|b|c|d||" becomes "a\0b\0c\0d\0\0"; a filter without its final bars still ends.
        m_strFilter = lpszFilter;
        m_strFilter.Replace('|', '\0');
        m_strFilter += '\0';
        m_strFilter += '\0';
    }
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof m_szFileName;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
    m_ofn.Flags = dwFlags | OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLESIZING;
    m_ofn.lpfnHook = ClassLibFileHook;
    m_ofn.lCustData = reinterpret_cast<LPARAM>(this);
    m_ofn.lpstrFilter = m_strFilter.IsEmpty() ? nullptr : m_strFilter.GetString();
    // Filter numbers start at 1, so 1 picks the first pair and 0 goes with having no filter.
    m_ofn.nFilterIndex = m_strFilter.IsEmpty() ? 0 : 1;
    m_ofn.lpstrDefExt = m_strDefExt.IsEmpty() ? nullptr : m_strDefExt.GetString();
}

CFileDialog::~CFileDialog() {}

namespace {
AFX_FILEDIALOG_HOOK g_fileDialogHook = nullptr;
}  // namespace

int CFileDialog::DoModal()
{
    m_ofn.hwndOwner = OwnerWindow();
    m_ofn.lCustData = reinterpret_cast<LPARAM>(this);
    // The buffers may have moved with the object since construction.
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.lpstrFilter = m_strFilter.IsEmpty() ? nullptr : m_strFilter.GetString();
    m_ofn.lpstrDefExt = m_strDefExt.IsEmpty() ? nullptr : m_strDefExt.GetString();
    // An installed hook replaces the system dialog completely, and its return value becomes the
    // result.
    if (g_fileDialogHook)
        return g_fileDialogHook(this);
    BOOL ok = m_bOpenFileDialog ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
    if (m_hWnd)
        Detach();
    return ok ? IDOK : IDCANCEL;
}

// Returns the former hook so that a caller can put it back; null restores the system dialogs.
AFX_FILEDIALOG_HOOK AfxSetFileDialogHook(AFX_FILEDIALOG_HOOK pfnHook)
{
    AFX_FILEDIALOG_HOOK prev = g_fileDialogHook;
    g_fileDialogHook = pfnHook;
    return prev;
}

CString CFileDialog::GetPathName() const { return CString(m_szFileName); }

CString CFileDialog::GetFileName() const
{
    CString path(m_szFileName);
    int slash = path.ReverseFind('\\');
    int other = path.ReverseFind('/');
    // The later of the two separators counts: in "C:\dir/a.txt" they are at 2 and 6, so the name
    // starts at 7. With neither, -1 + 1 gives 0 and the whole string is the name.
    return path.Mid((other > slash ? other : slash) + 1);
}

CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    // Only the last dot counts and it is not included: "a.tar.gz" gives "gz", and a name without a
    // dot gives an empty string.
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    // The counterpart of GetFileExt: "a.tar.gz" gives "a.tar".
    return dot < 0 ? name : name.Left(dot);
}
