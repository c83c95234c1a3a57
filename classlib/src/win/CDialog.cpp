/*
 * Runs dialogs from templates, modal or modeless, with a CDialog object attached to the window.
 * DoModal and CreateIndirect both take a template, install a thread hook through HookScope and
 * call the system; the hook attaches the object while the window is being created, so
 * ClassLibDlgProc can find it on WM_INITDIALOG and call OnInitDialog. By default the OK and Cancel
 * commands end in EndDialog, whose result DoModal returns. An object serves one window at a time,
 * and both paths refuse to start while m_hWnd is set.
 */
#include "CDialog.h"

#include "CWinApp.h"
#include "ModuleState.h"
#include "ThreadState.h"

// Creation hook of CWnd.cpp: the dialog window is attached before its first message.
namespace {

LRESULT CALLBACK DialogCbtHook(int nCode, WPARAM wParam, LPARAM lParam);

// Keeps the hook and pWndInit in place for the length of a block. The former pWndInit is saved and
// put back, so a dialog opened while another one is being shown doesn't disturb it.
struct HookScope {
    explicit HookScope(CWnd* pWnd)
    {
        ClassLibThreadState* t = AfxThreadState();
        m_prevInit = t->pWndInit;
        t->pWndInit = pWnd;
        m_hook = ::SetWindowsHookExA(WH_CBT, DialogCbtHook, nullptr, ::GetCurrentThreadId());
    }
    ~HookScope()
    {
        if (m_hook)
            ::UnhookWindowsHookEx(m_hook);
        AfxThreadState()->pWndInit = m_prevInit;
    }
    HHOOK m_hook;
    CWnd* m_prevInit;
};

LRESULT CALLBACK DialogCbtHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HCBT_CREATEWND)
        ClassLibAttachCreatingWindow(reinterpret_cast<HWND>(wParam));
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}

}  // namespace

INT_PTR CALLBACK ClassLibDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    CDialog* pDlg = DYNAMIC_DOWNCAST(CDialog, CWnd::FromHandlePermanent(hWnd));
    // TRUE lets the system set the first focus; an OnInitDialog that sets it itself returns FALSE.
    return pDlg ? pDlg->OnInitDialog() : TRUE;
}

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog()
    : m_lpszTemplateName(nullptr), m_nIDHelp(0), m_pParentWnd(nullptr), m_lpDialogTemplate(nullptr),
      m_bModal(FALSE), m_nModalResult(-1)
{
}

CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd) : CDialog()
{
    m_lpszTemplateName = lpszTemplateName;
    m_pParentWnd = pParentWnd;
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog()
{
    m_lpszTemplateName = MAKEINTRESOURCEA(nIDTemplate);
    m_nIDHelp = nIDTemplate;
    m_pParentWnd = pParentWnd;
}

CDialog::~CDialog()
{
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        HWND h = m_hWnd;
        // Detached first, so that the window is no longer tied to this half-destroyed object while
        // it goes down.
        Detach();
        ::DestroyWindow(h);
    }
}

LPCDLGTEMPLATE CDialog::FindTemplate(HINSTANCE* phInst) const
{
    if (m_lpDialogTemplate) {
        *phInst = AfxGetResourceHandle();
        return m_lpDialogTemplate;
    }
    if (!m_lpszTemplateName)
        return nullptr;
    HINSTANCE h = AfxFindResourceHandle(m_lpszTemplateName, MAKEINTRESOURCEA(5) /* RT_DIALOG */);
    HRSRC res = ::FindResourceA(h, m_lpszTemplateName, MAKEINTRESOURCEA(5));
    if (!res)
        return nullptr;
    HGLOBAL g = ::LoadResource(h, res);
    *phInst = h;
    return g ? static_cast<LPCDLGTEMPLATE>(::LockResource(g)) : nullptr;
}

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd)
{
    m_lpszTemplateName = lpszTemplateName;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    HINSTANCE hInst = nullptr;
    LPCDLGTEMPLATE tmpl = FindTemplate(&hInst);
    if (!tmpl)
        return FALSE;
    return CreateIndirect(tmpl, m_pParentWnd);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_nIDHelp = nIDTemplate;
    return Create(MAKEINTRESOURCEA(nIDTemplate), pParentWnd);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd)
{
    if (m_hWnd || !lpDialogTemplate)
        return FALSE;
    m_bModal = FALSE;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    HINSTANCE hInst = m_lpDialogTemplate == lpDialogTemplate ? AfxGetResourceHandle() : nullptr;
    if (!hInst) {
        HINSTANCE found = nullptr;
        // The pointer is compared with the object's own resource: if they match, the window is
        // created with the module that holds the template, otherwise with the default resource
        // module.
        if (m_lpszTemplateName && FindTemplate(&found) == lpDialogTemplate)
            hInst = found;
        else
            hInst = AfxGetResourceHandle();
    }
    ClassLibInitCommonControls();
    HWND h;
    {
        HookScope hook(this);
        // Without a parent of its own a dialog belongs to the application's main window.
        HWND parent = m_pParentWnd->GetSafeHwnd();
        if (!parent)
            parent = AfxGetMainWnd()->GetSafeHwnd();
        h = ::CreateDialogIndirectParamA(hInst, lpDialogTemplate, parent, ClassLibDlgProc, 0);
    }
    if (!h) {
        // Creation can fail after the hook has attached the object, so the stale handle is dropped
        // to let the object be used again.
        if (m_hWnd)
            Detach();
        return FALSE;
    }
    // TRUE only if the hook tied this object to the very window that was created.
    return m_hWnd == h;
}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd)
{
    // Only the pointer is kept, so the template must stay in memory until DoModal has finished.
    m_lpDialogTemplate = lpDialogTemplate;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    return lpDialogTemplate != nullptr;
}

int CDialog::DoModal()
{
    HINSTANCE hInst = nullptr;
    LPCDLGTEMPLATE tmpl = FindTemplate(&hInst);
    if (!tmpl || m_hWnd)
        return -1;
    HWND parent = m_pParentWnd->GetSafeHwnd();
    if (!parent) {
        CWnd* main = AfxGetMainWnd();
        parent = main->GetSafeHwnd();
    }
    ClassLibInitCommonControls();
    m_bModal = TRUE;
    m_nModalResult = -1;
    INT_PTR r;
    {
        // DialogBoxIndirectParamA returns only when the dialog has ended, so the hook stays for
        // the whole modal run, not just for the creation.
        HookScope hook(this);
        r = ::DialogBoxIndirectParamA(hInst, tmpl, parent, ClassLibDlgProc, 0);
    }
    m_bModal = FALSE;
    if (m_hWnd)
        Detach();
    return static_cast<int>(r);
}

void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    if (m_hWnd)
        ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::OnInitDialog() { return TRUE; }
void CDialog::OnOK() { EndDialog(IDOK); }
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// TRUE means the message was used up, by a Tab key for example, and must not be dispatched again.
BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    // Keyboard navigation of a modeless dialog (a modal one has the system's own loop).
    if (!m_bModal && m_hWnd && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST)
        return ::IsDialogMessageA(m_hWnd, pMsg);
    return FALSE;
}

void CDialog::NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
// The last argument 1 marks the one before it as a window handle; NextDlgCtrl and PrevDlgCtrl pass
// 0 there, and the other argument then gives the direction.
void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->GetSafeHwnd()), 1);
}
void CDialog::SetDefID(UINT nID) { ::SendMessageA(m_hWnd, DM_SETDEFID, nID, 0); }
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0)); }
void CDialog::MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }
