// The tool bar's mouse-over message, and the tool bar and balloon in a frame of another
// module, which shows the button's text in the balloon as the viewer's frame does.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "CFrameWnd.h"
#include "PIMBalloon.h"
#include "PIMToolBar.h"
#include "PartsDll.h"
#include "PartsTestHost.h"
#include "PartsWindowTest.h"
#include "VEMOPartsApp.h"

namespace {

const UINT kButtons[] = {32787, 32781, 57634, 0, 32778, 32776, 32775};

class ToolBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(-1, FirstInitPartsDLL());
        ASSERT_TRUE(frame.CreateTop("tool bar", 400, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
        ASSERT_TRUE(target.CreateTop("target"));
        target.Watch(static_cast<UINT>(MsgId[32]), "over", 1);
        ASSERT_TRUE(bar.Create(&frame));
        ASSERT_TRUE(bar.LoadToolBar(130));
        bar.RecalcLayout();
    }
    void TearDown() override
    {
        bar.DestroyWindow();
        target.DestroyWindow();
        frame.DestroyWindow();
        AfxDeleteTempMaps();
    }
    CPoint Centre(int index)
    {
        CRect r;
        bar.GetItemRect(index, &r);
        return r.CenterPoint();
    }
    void Move(CPoint p, UINT flags = 0)
    {
        bar.PostMessage(WM_MOUSEMOVE, flags, MAKELPARAM(p.x, p.y));
        PumpMessages(10);
    }
    CRecordingWnd frame, target;
    CPIMToolBar bar;
};

// Each move over a button: its command identifier with 1; a separator gives 0; every move
// counts, the same point again included.
TEST_F(ToolBarTest, MouseOverEachButton)
{
    ASSERT_EQ(7, bar.GetCount());
    bar.SetWnd(&target);
    for (int i = 0; i < 7; ++i) {
        target.log.clear();
        Move(Centre(i));
        EXPECT_EQ((std::vector<RecordedMessage>{{"over", kButtons[i], 1}}), target.log) << i;
    }
    target.log.clear();
    Move(Centre(2));
    Move(Centre(2), MK_LBUTTON);
    Move(Centre(1) + CPoint(1, 0));
    EXPECT_EQ((std::vector<RecordedMessage>{{"over", 57634, 1}, {"over", 57634, 1}, {"over", 32781, 1}}), target.log);
    // Beyond the last button, and without a target, nothing.
    CRect last;
    bar.GetItemRect(6, &last);
    target.log.clear();
    Move(CPoint(last.right + 20, last.top + 2));
    EXPECT_TRUE(target.log.empty());
    bar.SetWnd(nullptr);
    Move(Centre(0));
    EXPECT_TRUE(target.log.empty());
}

// A frame of the test program holds the tool bar and a balloon by value, hears the mouse
// over the buttons through its map entry on MsgId[32] and shows the command's text.
class CTipFrame : public CFrameWnd {
public:
    CPIMToolBar m_wndToolBar;
    CPIMBalloon m_wndBalloon;
    std::vector<UINT> heard;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        if (!m_wndToolBar.Create(this) || !m_wndToolBar.LoadToolBar(130))
            return -1;
        m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
        m_wndToolBar.SetWnd(this);
        if (!m_wndBalloon.Create(this, GetPartsApp()->GetAppFont(1), RGB(0, 0, 0)))
            return -1;
        m_wndBalloon.SetOffset(CPoint(0, 0), BALLOONBASE_BOTTOMLEFT);
        return 0;
    }
    afx_msg LRESULT OnToolTip(WPARAM wParam, LPARAM)
    {
        heard.push_back(static_cast<UINT>(wParam));
        CString text;
        text.LoadString(static_cast<UINT>(wParam));
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(&p);
        m_wndBalloon.ShowBalloon(text, CPoint(p.x, p.y + 36), 0);
        return 1;
    }
    void PostNcDestroy() override {}
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTipFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_REGISTERED_MESSAGE(MsgId[32], OnToolTip)
END_MESSAGE_MAP()

TEST(ToolBarFrameTest, FrameOfAnotherModuleHoldsBarAndBalloon)
{
    ASSERT_NE(-1, FirstInitPartsDLL());
    CTipFrame frame;
    ASSERT_TRUE(frame.Create(nullptr, "viewer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(50, 50, 450, 350), nullptr,
                             nullptr, WS_EX_TOPMOST));
    frame.SetForegroundWindow();
    frame.RecalcLayout();
    EXPECT_TRUE(frame.m_wndToolBar.IsKindOf(RUNTIME_CLASS(CToolBar)));
    EXPECT_STREQ("CPIMToolBar", frame.m_wndToolBar.GetRuntimeClass()->m_lpszClassName);
    CRect first;
    frame.m_wndToolBar.GetItemRect(0, &first);
    // The mouse on the first button, as the system reports a user's move.
    CPoint at = first.CenterPoint();
    CPoint screen = at;
    frame.m_wndToolBar.ClientToScreen(&screen);
    SetCursorPos(screen.x, screen.y);
    PumpMessages(20);   // the move the system makes of the cursor's own
    // Another test program's window may come to the front meanwhile, and the balloon
    // rightly stays hidden: the move is made again then.
    for (int attempt = 0; attempt < 5; ++attempt) {
        frame.heard.clear();
        frame.SetForegroundWindow();
        frame.m_wndToolBar.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
        PumpMessages(300);
        if (frame.m_wndBalloon.IsWindowVisible())
            break;
    }
    ASSERT_EQ((std::vector<UINT>{32787}), frame.heard);
    EXPECT_TRUE(frame.m_wndBalloon.IsWindowVisible());
    CString text;
    frame.m_wndBalloon.GetWindowText(text);
    EXPECT_STREQ("PIMBalloon", text);
    // A command without a text: the balloon goes.
    CRect second;
    frame.m_wndToolBar.GetItemRect(1, &second);
    frame.m_wndToolBar.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(second.CenterPoint().x, second.CenterPoint().y));
    PumpMessages(50);
    EXPECT_EQ((std::vector<UINT>{32787, 32781}), frame.heard);
    EXPECT_FALSE(frame.m_wndBalloon.IsWindowVisible());
    frame.DestroyWindow();
    AfxDeleteTempMaps();
}

}  // namespace
