#include "ViewMessageDlg.h"

#include "JobraskGlobals.h"
#include "ModuleState.h"

IMPLEMENT_DYNAMIC(CViewMessageDlg, CDialog)

CViewMessageDlg::CViewMessageDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CViewMessageDlg::Create(CWnd* pParent)
{
    // The library's own template, not a host's dialog of the same number.
    CResourceScope own(g_hJobraskInstance);
    if (!CDialog::Create(IDD, pParent))
        return FALSE;
    ShowWindow(SW_SHOWNOACTIVATE);
    return TRUE;
}
