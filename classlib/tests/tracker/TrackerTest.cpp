// CRectTracker: the frame it draws and the rubber band dragged with posted mouse input.
#include <windows.h>

#include <gtest/gtest.h>

#include "ClassLib.h"

namespace {

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("TrackerTest") {}
};
CTestApp theApp;

// One mouse or key message to post; x and y are packed into lParam, which for mouse moves and
// buttons means client coordinates.
struct Input {
    UINT message;
    WPARAM wParam;
    int x, y;
};

class TrackerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, "tracker", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200),
                                 nullptr, 0));
    }
    void TearDown() override { wnd.DestroyWindow(); }
    // The user's input as it would arrive, queued before the band starts.
    void Queue(std::initializer_list<Input> inputs)
    {
        // Posted messages wait in this thread's queue until the band's own loop takes them out.
        // Each list must therefore be queued before TrackRubberBand and hold a message that ends
        // the band, or the loop would go on waiting for input.
        for (const Input& i : inputs)
            PostMessageA(wnd.m_hWnd, i.message, i.wParam, MAKELPARAM(i.x, i.y));
    }
    CWnd wnd;
};

TEST_F(TrackerTest, RubberBandFollowsTheMouseUntilTheButtonIsLetGo)
{
    // The button goes up at (80, 60), not where the last move was, so the expected corner shows
    // that the release position counts.
    Queue({{WM_MOUSEMOVE, MK_LBUTTON, 50, 40}, {WM_MOUSEMOVE, MK_LBUTTON, 90, 70}, {WM_LBUTTONUP, 0, 80, 60}});
    CRectTracker band;
    EXPECT_TRUE(band.TrackRubberBand(&wnd, CPoint(10, 10)));
    EXPECT_EQ(CRect(10, 10, 80, 60), band.m_rect);
    // The band must give the mouse capture back, or later mouse input would still go to this
    // window.
    EXPECT_EQ(nullptr, GetCapture());
}

TEST_F(TrackerTest, InvertingIsAllowedOnlyWhenAsked)
{
    Queue({{WM_MOUSEMOVE, MK_LBUTTON, 5, 3}, {WM_LBUTTONUP, 0, 5, 3}});
    CRectTracker band;
    EXPECT_TRUE(band.TrackRubberBand(&wnd, CPoint(20, 20), TRUE));
    // The moving corner is left and above the start, and the rectangle is left that way round:
    // left 20, right 5. Putting it in order is up to the caller.
    EXPECT_EQ(CRect(20, 20, 5, 3), band.m_rect);
    band.m_rect.NormalizeRect();
    EXPECT_EQ(CRect(5, 3, 20, 20), band.m_rect);

    Queue({{WM_MOUSEMOVE, MK_LBUTTON, 5, 3}, {WM_LBUTTONUP, 0, 5, 30}});
    EXPECT_FALSE(band.TrackRubberBand(&wnd, CPoint(20, 20), FALSE));   // width 0: empty
    // Without inverting, x = 5 is held at the start's 20 while y = 30 passes. The rectangle is 0
    // wide and 10 high, which counts as empty, so the call returns FALSE.
    EXPECT_EQ(CRect(20, 20, 20, 30), band.m_rect);
}

TEST_F(TrackerTest, EscapeOrRightButtonCancels)
{
    for (UINT cancel : {static_cast<UINT>(WM_KEYDOWN), static_cast<UINT>(WM_RBUTTONDOWN)}) {
        Queue({{WM_MOUSEMOVE, MK_LBUTTON, 60, 60}, {cancel, static_cast<WPARAM>(cancel == WM_KEYDOWN ? VK_ESCAPE : MK_RBUTTON), 0, 0},
               {WM_LBUTTONUP, 0, 70, 70}});
        CRectTracker band;
        EXPECT_FALSE(band.TrackRubberBand(&wnd, CPoint(10, 10)));
        // The move to (60, 60) is undone: after a cancel the rectangle is back to the starting
        // point.
        EXPECT_EQ(CRect(10, 10, 10, 10), band.m_rect);
        EXPECT_EQ(nullptr, GetCapture());
        MSG m;
        // The cancelled band leaves the button-up in the queue. It is removed here, or it would be
        // there for the next pass.
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
}

// The frame Draw leaves on a white picture: along the edge, black (every pixel when solid,
// every other run when dotted); inside and outside, white.
TEST_F(TrackerTest, DrawsASolidOrDottedBlackFrame)
{
    for (UINT style : {static_cast<UINT>(CRectTracker::solidLine), static_cast<UINT>(CRectTracker::dottedLine)}) {
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        HDC screen = GetDC(nullptr);
        // Made to match the screen because a new memory DC holds a monochrome bitmap, and one made
        // to match that would have no colours either.
        HBITMAP bmp = CreateCompatibleBitmap(screen, 100, 80);
        ReleaseDC(nullptr, screen);
        // Kept so that it can be selected back below: a bitmap must not be deleted while a DC
        // holds it.
        HGDIOBJ old = SelectObject(dc.m_hDC, bmp);
        RECT all = {0, 0, 100, 80};
        FillRect(dc.m_hDC, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        CRect r(60, 50, 10, 10);   // drawn normalised
        CRectTracker tracker(&r, style);
        tracker.Draw(&dc);
        int black = 0, white = 0;
        // Walks the top edge, y = 10, from x = 10 to 59. The right side, 60, is outside the
        // rectangle, so a solid line gives exactly 50 black pixels.
        for (int x = 10; x < 60; ++x)
            (GetPixel(dc.m_hDC, x, 10) == RGB(0, 0, 0) ? black : white)++;
        if (style == CRectTracker::solidLine) {
            EXPECT_EQ(50, black);
        } else {
            // Loose bounds on purpose: both colours must be well represented, but the exact length
            // of the dots is not fixed.
            EXPECT_GT(black, 10);
            EXPECT_GT(white, 10);
        }
        EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc.m_hDC, 10, 10));
        EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc.m_hDC, 30, 30));
        EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc.m_hDC, 5, 5));
        CRect truth;
        tracker.GetTrueRect(&truth);
        // The corners were given swapped; the true rectangle comes back in order and no larger
        // than the frame.
        EXPECT_EQ(CRect(10, 10, 60, 50), truth);
        SelectObject(dc.m_hDC, old);
        DeleteObject(bmp);
    }
}

}  // namespace
