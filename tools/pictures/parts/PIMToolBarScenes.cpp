// Scenes of the tool bar: the viewer's buttons, one pressed, with the balloon tip the frame
// shows for the button under the mouse.
#include "ClassLib.h"
#include "PIMBalloon.h"
#include "PIMToolBar.h"
#include "PartsDll.h"
#include "PictureHost.h"
#include "VEMOPartsApp.h"

namespace {

// A frame as the viewer's: the tool bar along the top, the balloon for its buttons.
class CToolFrame : public CFrameWnd {
public:
    CPIMToolBar m_bar;
    CPIMBalloon m_balloon;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CFrameWnd::OnCreate(lpcs) == -1 || !m_bar.Create(this) || !m_bar.LoadToolBar(130))
            return -1;
        m_bar.SetBarStyle(m_bar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
        m_bar.SetWnd(this);
        InitPartsDLL();
        m_balloon.Create(this, GetPartsApp()->GetAppFont(1), RGB(0, 0, 0));
        m_balloon.SetOffset(CPoint(0, 0), BALLOONBASE_BOTTOMLEFT);
        return 0;
    }
    afx_msg LRESULT OnToolTip(WPARAM wParam, LPARAM)
    {
        CString text;
        text.LoadString(static_cast<UINT>(wParam));
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(&p);
        m_balloon.ShowBalloon(text, CPoint(p.x, p.y + 36), 0);
        return 1;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CToolFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_REGISTERED_MESSAGE(MsgId[32], OnToolTip)
END_MESSAGE_MAP()

}  // namespace

PICTURE_SCENE(toolbar_tip, "CPIMToolBar: the viewer's buttons, the whole-picture mode pressed, the tip of the button under the mouse")
{
    auto* frame = new CToolFrame;
    if (!frame->Create(nullptr, "ツールバー", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                       CRect(20, 20, 420, 170)))
        return CRect();
    frame->ShowWindow(SW_SHOW);
    frame->RecalcLayout();
    frame->m_bar.SendMessage(TB_PRESSBUTTON, 32778, TRUE);
    frame->SetForegroundWindow();
    PicturePump(100);
    CRect button;
    frame->m_bar.GetItemRect(0, &button);
    CPoint at = button.CenterPoint();
    frame->m_bar.ClientToScreen(&at);
    PictureMoveMouse(at);
    PicturePump(400);
    return PictureRectOf(frame);
}
