// CPIMToolBar: the suite's tool bar. At every mouse move over it, for each button whose
// rectangle holds the mouse, MsgId[32] goes to the target window (SetWnd) with wParam the
// button's command identifier (0 for a separator) and lParam 1; the viewer's frame shows its
// balloon tip from it. Exported with its virtual table, message map and run-time class, so
// a frame of another module holds it by value.
#pragma once

#include <windows.h>

#include "CToolBar.h"
#include "PartsApi.h"

class PARTS_API CPIMToolBar : public CToolBar {
    DECLARE_DYNAMIC(CPIMToolBar)
public:
    CPIMToolBar();
    ~CPIMToolBar() override;
    // The window that hears of the mouse over the buttons; NULL: none.
    void SetWnd(CWnd* pWnd);

protected:
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

public:
    CWnd* m_pTargetWnd;
};
