// CViewMessageDlg: the modeless progress box "通信路の初期化中" captioned "Solvandra" (dialog
// resource 135 of the library, with its icon 100) that the relay shows while it brings the
// line up.
#pragma once

#include "CDialog.h"
#include "JobraskApi.h"

class JOBRASK_API CViewMessageDlg : public CDialog {
    DECLARE_DYNAMIC(CViewMessageDlg)
public:
    enum { IDD = 135 };
    explicit CViewMessageDlg(CWnd* pParent = nullptr);
    // Makes and shows the box as a child of the parent's window; FALSE when it cannot.
    BOOL Create(CWnd* pParent);
};
