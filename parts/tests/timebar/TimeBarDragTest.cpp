// Dragging on the time bar, driven by the mouse and keys as a user's arrive:
// new ranges, edges, the whole tip, the hour scale, cancelling, the double click, and the
// range message the parent gets.
#include "TimeBarTestSupport.h"

namespace {

// The mouse messages are posted to the bar as the user's arrive. The test holds the button
// itself: the moves the system makes when the bar puts the pointer somewhere come as they
// would with the button held, and other input of the system's is dropped, so that the
// windows of other programs on the shared desktop change nothing.
class TimeBarDragTest : public TimeBarFixture {
protected:
    void Pump()
    {
        MSG m;
        for (int guard = 0; guard < 1000; ++guard) {
            if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT)) {
                if (m.message == WM_MOUSEMOVE && bar && m.hwnd == bar->GetSafeHwnd()) {
                    m.wParam = m_held ? (m.wParam | MK_LBUTTON) : (m.wParam & ~static_cast<WPARAM>(MK_LBUTTON));
                    DispatchMessageA(&m);
                }
                continue;
            }
            if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
                break;
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    void Post(UINT message, WPARAM flags, int x, int y)
    {
        bar->PostMessage(message, flags, MAKELPARAM(static_cast<short>(x), static_cast<short>(y)));
        Pump();
    }
    void Press(int x, int y)
    {
        m_held = true;
        Post(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    }
    void Drag(int x, int y) { Post(WM_MOUSEMOVE, MK_LBUTTON, x, y); }
    void Release(int x, int y)
    {
        m_held = false;
        Post(WM_LBUTTONUP, 0, x, y);
    }
    void Tip(CPIMTime start, CPIMTime end)
    {
        bar->SetCurrentTip(5, &start, &end, 0x2FF0000);
        ASSERT_EQ(1, bar->hasTip);
    }
    CPoint Cursor()
    {
        POINT p;
        GetCursorPos(&p);
        bar->ScreenToClient(&p);
        return p;
    }
    bool m_held = false;
};

}  // namespace

// On empty ground: a new range from the press to the release, earlier time first, in blue
// in column 3 while it is drawn; the pair points at the bar's own times. A press and release
// within a pixel sends nothing.
TEST_F(TimeBarDragTest, NewRange)
{
    Make(100, 488);
    Press(60, Y(9));
    Drag(60, Y(9) + 1);
    Release(60, Y(9) + 1);
    EXPECT_TRUE(parent.ranges.empty());
    EXPECT_EQ(0, bar->dragState);

    Press(60, Y(10, 30));
    EXPECT_EQ(DRAG_TIME_RANGE, bar->dragState);
    EXPECT_EQ(bar->GetSafeHwnd(), ::GetCapture());
    EXPECT_EQ(3, bar->dragLane);
    Drag(60, Y(9, 10));
    EXPECT_EQ(At(9), bar->movingTime);   // cut down to the quarter
    DibCanvas canvas(100, 488);
    Paint(canvas);
    EXPECT_EQ(RGB(0, 0, 255), canvas.Pixel(X(3), Y(9, 30)));
    Release(60, Y(9, 10));
    ASSERT_EQ(1u, parent.ranges.size());
    EXPECT_EQ(At(9), parent.ranges[0].first);
    EXPECT_EQ(At(10, 30), parent.ranges[0].second);
    EXPECT_EQ(&bar->movingTime, parent.ranges[0].firstAt);
    EXPECT_EQ(&bar->anchorTime, parent.ranges[0].secondAt);
    EXPECT_EQ(nullptr, ::GetCapture());
    EXPECT_EQ(0, bar->dragState);
    EXPECT_EQ(0, bar->buttonDown);
}

// Pressing near an edge takes that edge (the pointer jumps onto it); dragged past the other
// edge, the message's first time is the new one; the tip takes the range.
TEST_F(TimeBarDragTest, Edges)
{
    Make(100, 488);
    Tip(At(10), At(11));
    Press(60, Y(11, 10));   // nearer the end
    EXPECT_EQ(DRAG_TIME_RANGE, bar->dragState);
    EXPECT_EQ(At(11), bar->movingTime);
    EXPECT_EQ(At(10), bar->anchorTime);
    EXPECT_EQ(CPoint(60, Y(11)), Cursor());
    Drag(60, Y(9));
    Release(60, Y(9));
    ASSERT_EQ(1u, parent.ranges.size());
    EXPECT_EQ(At(9), parent.ranges[0].first);
    EXPECT_EQ(At(10), parent.ranges[0].second);
    EXPECT_EQ(At(9), bar->tipStart);
    EXPECT_EQ(At(10), bar->tipEnd);

    // Far from the tip nothing starts.
    Press(60, Y(15));
    EXPECT_EQ(0, bar->dragState);
    Release(60, Y(15));
    EXPECT_EQ(1u, parent.ranges.size());
}

// Inside the tip the whole range moves, by whole quarters, within the day: upward it stops
// at 00:00, downward at 23:59, and the hours follow it.
TEST_F(TimeBarDragTest, MovingTheWholeTip)
{
    Make(100, 488, 0, 24);
    ASSERT_EQ(20, bar->pixelsPerHour);
    Tip(At(10), At(12));
    Press(60, Y(11));
    EXPECT_EQ(DRAG_TIME_SHIFT, bar->dragState);
    Drag(60, Y(10));
    EXPECT_EQ(At(9), bar->anchorTime);
    EXPECT_EQ(At(11), bar->movingTime);
    Drag(60, -400);
    EXPECT_EQ(At(0), bar->anchorTime);
    EXPECT_EQ(At(2), bar->movingTime);
    Drag(60, 2000);
    EXPECT_EQ(At(21, 59), bar->anchorTime);
    EXPECT_EQ(At(23, 59), bar->movingTime);
    Release(60, 2000);
    ASSERT_EQ(1u, parent.ranges.size());
    EXPECT_EQ(At(21, 59), parent.ranges[0].first);
    EXPECT_EQ(At(23, 59), parent.ranges[0].second);

    // Where fewer hours show, the hours follow the range.
    bar->SetTimeRange(8, 20);
    bar->MoveWindow(0, 0, 100, 248);   // 20 pixels an hour: 12 hours
    ASSERT_EQ(20, bar->pixelsPerHour);
    Tip(At(10), At(12));
    Press(60, Y(11));
    Drag(60, Y(11) - 4 * 20);
    EXPECT_EQ(At(6), bar->anchorTime);
    EXPECT_EQ(6, bar->firstHour);
    Release(60, Y(7));
    EXPECT_EQ(2u, parent.ranges.size());
}

// Dragging the hour scale scrolls by whole hours, keeping the span within the day; Escape
// puts back the hours of the press, and a released scroll sends nothing.
TEST_F(TimeBarDragTest, ScrollingAndEscape)
{
    Make(100, 488);
    Press(10, 200);
    EXPECT_EQ(DRAG_TIME_SCROLL, bar->dragState);
    EXPECT_EQ(710, bar->cursorZone);
    Drag(10, 119);
    EXPECT_EQ(10, bar->firstHour);
    EXPECT_EQ(22, bar->lastHour);
    Drag(10, -2000);
    EXPECT_EQ(12, bar->firstHour);
    EXPECT_EQ(24, bar->lastHour);
    Post(WM_KEYDOWN, VK_ESCAPE, 0, 0);
    EXPECT_EQ(DRAG_TIME_CANCEL, bar->dragState);
    EXPECT_EQ(8, bar->firstHour);
    EXPECT_EQ(20, bar->lastHour);
    Drag(10, 0);    // cancelled: the moves do nothing until the release
    EXPECT_EQ(8, bar->firstHour);
    Release(10, 0);
    EXPECT_EQ(0, bar->dragState);

    Press(10, 200);
    Drag(10, 400);
    EXPECT_EQ(3, bar->firstHour);
    Release(10, 400);
    EXPECT_EQ(3, bar->firstHour);
    EXPECT_TRUE(parent.ranges.empty());

    // A range drag cancelled by Escape sends nothing at its release either.
    Press(60, Y(9));
    Drag(60, Y(12));
    Post(WM_KEYDOWN, VK_ESCAPE, 0, 0);
    Release(60, Y(12));
    EXPECT_TRUE(parent.ranges.empty());
}

// A move without the button, or the focus lost with the button down, cancels the drag.
TEST_F(TimeBarDragTest, LostButtonAndFocus)
{
    Make(100, 488);
    Press(60, Y(9));
    Drag(60, Y(11));
    Post(WM_MOUSEMOVE, 0, 60, Y(12));   // the button came up unseen
    EXPECT_EQ(0, bar->dragState);
    EXPECT_EQ(nullptr, ::GetCapture());
    Release(60, Y(12));
    EXPECT_TRUE(parent.ranges.empty());

    Press(10, 200);
    Drag(10, 100);
    EXPECT_NE(8, bar->firstHour);
    bar->SendMessage(WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(DRAG_TIME_CANCEL, bar->dragState);
    EXPECT_EQ(8, bar->firstHour);
    Release(10, 100);
    EXPECT_TRUE(parent.ranges.empty());
}

// Drawn against the top edge, the range scrolls one hour for each move and no further: the
// pointer put back on the moving time does not drag on by itself.
TEST_F(TimeBarDragTest, AgainstTheTopEdge)
{
    Make(100, 488);
    Press(60, Y(9));
    Drag(60, -5);
    Sleep(50);
    Pump();
    EXPECT_EQ(7, bar->firstHour);
    EXPECT_EQ(At(7, 45), bar->movingTime);
    EXPECT_EQ(CPoint(X(3), Y(7, 45)), Cursor());
    Drag(60, -5);
    Sleep(50);
    Pump();
    EXPECT_EQ(6, bar->firstHour);
    CPoint at = Cursor();
    Release(at.x, at.y);   // where the pointer was put
    ASSERT_EQ(1u, parent.ranges.size());
    EXPECT_EQ(At(6, 45), parent.ranges[0].first);
    EXPECT_EQ(At(9), parent.ranges[0].second);
}

// A double click on the bars sends the time at the point and an empty time; on the scale
// nothing. Hovering shows the time tips.
TEST_F(TimeBarDragTest, DoubleClickAndHover)
{
    Make(100, 488);
    Post(WM_LBUTTONDBLCLK, MK_LBUTTON, 60, Y(13, 20));
    ASSERT_EQ(1u, parent.ranges.size());
    EXPECT_EQ(At(13, 15), parent.ranges[0].first);
    EXPECT_TRUE(parent.ranges[0].second.IsEmpty());
    Post(WM_LBUTTONDBLCLK, MK_LBUTTON, 10, Y(13));
    EXPECT_EQ(1u, parent.ranges.size());

    Post(WM_MOUSEMOVE, 0, 10, 100);
    EXPECT_EQ(708, bar->cursorZone);
    bar->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(bar->GetSafeHwnd()), MAKELPARAM(HTBORDER, WM_MOUSEMOVE));
    EXPECT_EQ(0, bar->cursorZone);
    Post(WM_MOUSEMOVE, 0, 60, 100);
    EXPECT_EQ(0, bar->cursorZone);
}
