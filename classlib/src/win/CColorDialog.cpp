#include "CColorDialog.h"

#include "CWinApp.h"

IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)

CCommonDialog::CCommonDialog(CWnd* pParentWnd) : CDialog() { m_pParentWnd = pParentWnd; }
CCommonDialog::~CCommonDialog() {}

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
