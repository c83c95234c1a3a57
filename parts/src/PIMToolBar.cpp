// The suite's tool bar (see PIMToolBar.h).
#include "PIMToolBar.h"

#include "PartsDll.h"

IMPLEMENT_DYNAMIC(CPIMToolBar, CToolBar)

BEGIN_MESSAGE_MAP(CPIMToolBar, CToolBar)
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CPIMToolBar::CPIMToolBar() : m_pTargetWnd(nullptr) {}
CPIMToolBar::~CPIMToolBar() {}

void CPIMToolBar::SetWnd(CWnd* pWnd)
{
    m_pTargetWnd = pWnd;
}

void CPIMToolBar::OnMouseMove(UINT nFlags, CPoint point)
{
    // Every move, with no test for a change: the target keeps its tip where the mouse is.
    if (m_pTargetWnd && m_pTargetWnd->GetSafeHwnd()) {
        int count = GetCount();
        for (int i = 0; i < count; ++i) {
            CRect r;
            GetItemRect(i, &r);
            if (r.PtInRect(point))
                m_pTargetWnd->SendMessage(static_cast<UINT>(MsgId[32]), GetItemID(i), 1);
        }
    }
    CToolBar::OnMouseMove(nFlags, point);
}
