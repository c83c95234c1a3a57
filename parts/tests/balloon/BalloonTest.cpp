// The balloon on real windows. The test program is another module than the library and
// holds its balloons by value.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "PIMBalloon.h"
#include "PartsDll.h"
#include "PartsTestHost.h"
#include "PartsWindowTest.h"
#include "VEMOPartsApp.h"

namespace {

// Counts the balloon's paintings.
class CCountingBalloon : public CPIMBalloon {
public:
    int paints = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PAINT)
            ++paints;
        return CPIMBalloon::WindowProc(message, wParam, lParam);
    }
};

class BalloonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(-1, FirstInitPartsDLL());
        font = GetPartsApp()->GetAppFont(1);
        ASSERT_TRUE(owner.CreateEx(WS_EX_TOPMOST, nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300,
                                   nullptr, nullptr));
        owner.SetForegroundWindow();
        ASSERT_TRUE(balloon.Create(&owner, font, RGB(255, 0, 0)));
        Park();
    }
    void TearDown() override
    {
        ReleaseCapture();
        balloon.DestroyWindow();
        owner.DestroyWindow();
        AfxDeleteTempMaps();
    }
    // The mouse where no balloon of these tests lies: the screen's lower right corner.
    static void Park() { SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2); }
    CRect Place() const
    {
        CRect r;
        balloon.GetWindowRect(&r);
        return r;
    }
    // The balloon's size for a text in the test's font, as the balloon measures it.
    CSize SizeOf(const char* text, short width)
    {
        CClientDC dc(&balloon);
        CFont* old = dc.SelectObject(font);
        CSize s = dc.GetTextExtent(text);
        dc.SelectObject(old);
        if (width)
            s.cx = width;
        return CSize(s.cx + 4, s.cy + 4);
    }
    // ShowBalloon with the owner in front: the test programs running beside this one share
    // the desktop, and a window one of them shows may come to the front meanwhile; then the
    // balloon rightly hides, and the call is made again.
    void Show(const char* text, CPoint point, short width, CWnd* front = nullptr)
    {
        CWnd* want = front ? front : &owner;
        for (int attempt = 0; attempt < 10; ++attempt) {
            want->SetForegroundWindow();
            balloon.ShowBalloon(text, point, width);
            if (::GetForegroundWindow() == want->m_hWnd)
                return;
        }
    }
    CPoint ToScreen(CPoint client) const
    {
        owner.ClientToScreen(&client);
        return client;
    }

    CFont* font = nullptr;
    CWnd owner;
    CCountingBalloon balloon;
};

// The placement of every base, at a point of the owner and at the screen's corners: the base
// point of the balloon lies on anchor + offset, halves rounded toward zero.
TEST_F(BalloonTest, PlacementOfEveryBaseAndNearTheScreenEdges)
{
    owner.SetCapture();
    const int W = GetSystemMetrics(SM_CXSCREEN), H = GetSystemMetrics(SM_CYSCREEN);
    const short width = 61;   // an odd size, so the halves are rounded
    CSize size = SizeOf("予定", width);
    ASSERT_EQ(65, size.cx);
    enum Where { Inside, TopLeft, BottomRight, RightEdge, BottomEdge };
    struct Case {
        int base;
        Where where;
        int halvesX, halvesY;   // the shift in half widths and half heights
    } cases[] = {
        {1, Inside, -1, 0}, {2, Inside, -2, 0}, {3, Inside, 0, -1}, {4, Inside, 0, 0},
        {5, Inside, -2, -1}, {6, Inside, 0, -2}, {7, Inside, -1, -2}, {8, Inside, -2, -2},
        {0, Inside, 0, 0}, {9, Inside, 0, 0}, {-3, Inside, 0, 0},
        // At the screen's edges the balloon keeps its computed place, partly off the screen.
        {6, TopLeft, 0, -2}, {8, TopLeft, -2, -2}, {4, TopLeft, 0, 0},
        {4, BottomRight, 0, 0}, {8, BottomRight, -2, -2}, {1, BottomRight, -1, 0},
        {4, RightEdge, 0, 0}, {5, RightEdge, -2, -1}, {6, BottomEdge, 0, -2}, {3, BottomEdge, 0, -1},
    };
    const CPoint offset(5, -7);
    for (const Case& c : cases) {
        CPoint screen;
        switch (c.where) {
        case Inside: screen = ToScreen(CPoint(150, 120)); break;
        case TopLeft: screen = CPoint(0, 0); break;
        case BottomRight: screen = CPoint(W - 1, H - 1); break;
        case RightEdge: screen = CPoint(W - 10, H / 2); break;
        case BottomEdge: screen = CPoint(W / 3, H - 3); break;
        }
        // Away from the balloon, wherever it goes.
        SetCursorPos(screen.x < W / 2 ? W - 2 : 1, screen.y < H / 2 ? H - 2 : 1);
        CPoint client = screen;
        owner.ScreenToClient(&client);
        balloon.SetOffset(offset, static_cast<BALLOONBASE>(c.base));
        Show("予定", client, width);
        int x = screen.x + offset.x + (c.halvesX * size.cx) / 2;   // truncating, as the balloon's halves
        int y = screen.y + offset.y + (c.halvesY * size.cy) / 2;
        if (c.halvesX == -1)
            x = screen.x + offset.x - size.cx / 2;
        if (c.halvesY == -1)
            y = screen.y + offset.y - size.cy / 2;
        EXPECT_EQ(CRect(x, y, x + size.cx, y + size.cy), Place()) << "base " << c.base << " at " << c.where;
        EXPECT_EQ(CRect(x, y, x + size.cx, y + size.cy), balloon.PlacementRect(0)) << c.base;
        EXPECT_TRUE(balloon.IsWindowVisible()) << c.base;
    }
}

// The first placement clear of the mouse is taken; with none clear, the first.
TEST_F(BalloonTest, PlacementClearOfTheMouse)
{
    owner.SetCapture();
    CPoint at = ToScreen(CPoint(100, 100));
    CSize size = SizeOf("住所録", 0);
    const CPoint above(0, 0), below(0, 20), right(100, 0), left(-100, 0);
    struct Case {
        int count;
        CPoint cursorOffset;   // from the anchor
        int expected;          // placement taken
    } cases[] = {
        {1, CPoint(2, -2), 0},        // the only placement: taken all the same
        {2, CPoint(2, -2), 1},        // first holds the mouse: the second
        {2, CPoint(2, 22), 0},        // second holds it: the first is clear
        {3, CPoint(2, -2), 1},
        {4, CPoint(2, -2), 1},
        {4, CPoint(-500, -500), 0},
    };
    for (const Case& c : cases) {
        switch (c.count) {
        case 1: balloon.SetOffset(above, BALLOONBASE_BOTTOMLEFT); break;
        case 2: balloon.SetOffset(above, BALLOONBASE_BOTTOMLEFT, below, BALLOONBASE_TOPLEFT); break;
        case 3:
            balloon.SetOffset(above, BALLOONBASE_BOTTOMLEFT, below, BALLOONBASE_TOPLEFT, right, BALLOONBASE_TOPRIGHT);
            break;
        default:
            balloon.SetOffset(above, BALLOONBASE_BOTTOMLEFT, below, BALLOONBASE_TOPLEFT, right, BALLOONBASE_TOPRIGHT,
                              left, BALLOONBASE_TOPLEFT);
        }
        SetCursorPos(at.x + c.cursorOffset.x, at.y + c.cursorOffset.y);
        Show("住所録", CPoint(100, 100), 0);
        EXPECT_EQ(balloon.PlacementRect(c.expected), Place()) << c.count << " " << c.cursorOffset.y;
        EXPECT_EQ(size, Place().Size());
    }
    // Placements changed while the balloon shows move it at once.
    SetCursorPos(at.x + 2, at.y + 25);
    balloon.SetOffset(below, BALLOONBASE_TOPLEFT, above, BALLOONBASE_BOTTOMLEFT);
    EXPECT_EQ(balloon.PlacementRect(1), Place());
    EXPECT_EQ(at.y - size.cy, Place().top);
}

// Mouse onto the balloon: the next clear placement, or hidden when there is none.
TEST_F(BalloonTest, MouseOntoTheBalloon)
{
    owner.SetCapture();
    balloon.SetOffset(CPoint(0, 0), BALLOONBASE_BOTTOMLEFT, CPoint(0, 30), BALLOONBASE_TOPLEFT);
    Show("メモ", CPoint(50, 50), 0);
    CRect first = Place();
    ASSERT_EQ(balloon.PlacementRect(0), first);
    SetCursorPos(first.left + 3, first.top + 3);
    balloon.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(balloon.PlacementRect(1), Place());
    EXPECT_TRUE(balloon.IsWindowVisible());
    balloon.SetOffset(CPoint(0, 0), BALLOONBASE_BOTTOMLEFT);
    SetCursorPos(first.left + 3, first.top + 3);
    balloon.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    EXPECT_FALSE(balloon.IsWindowVisible());
}

// With the owner's capture the balloon shows at once; without it the timer shows it once the
// mouse is over the owner, and hides it a tick after the mouse moves on.
TEST_F(BalloonTest, ShownByCaptureOrByTheTimer)
{
    owner.SetCapture();
    Show("すぐ", CPoint(10, 40), 0);
    EXPECT_TRUE(balloon.IsWindowVisible());
    Show("", CPoint(10, 40), 0);
    EXPECT_FALSE(balloon.IsWindowVisible());
    ReleaseCapture();
    // The mouse over the owner, away from the balloon.
    CRect ownerRect;
    owner.GetWindowRect(&ownerRect);
    SetCursorPos(ownerRect.right - 20, ownerRect.bottom - 20);
    Show("後で", CPoint(10, 40), 0);
    EXPECT_FALSE(balloon.IsWindowVisible());
    PumpMessages(350);
    EXPECT_TRUE(balloon.IsWindowVisible());
    SetCursorPos(ownerRect.right - 30, ownerRect.bottom - 30);
    PumpMessages(350);
    EXPECT_FALSE(balloon.IsWindowVisible());
    // A text while the mouse is outside the owner waits.
    Park();
    Show("外", CPoint(10, 40), 0);
    PumpMessages(250);
    EXPECT_FALSE(balloon.IsWindowVisible());
}

TEST_F(BalloonTest, SameTextIsNotPaintedAgain)
{
    owner.SetCapture();
    Show("予定表", CPoint(30, 60), 0);
    PumpMessages(50);
    ASSERT_TRUE(balloon.IsWindowVisible());
    int painted = balloon.paints;
    EXPECT_GT(painted, 0);
    Show("予定表", CPoint(30, 60), 0);
    PumpMessages(50);
    EXPECT_EQ(painted, balloon.paints);
    Show("予定表２", CPoint(30, 60), 0);
    PumpMessages(50);
    EXPECT_GT(balloon.paints, painted);
}

// White, a black frame, the text in its colour, right-aligned inside the 2-pixel inset.
TEST_F(BalloonTest, Painting)
{
    owner.SetCapture();
    Show("ﾂｰﾙ", CPoint(30, 60), 120);
    CRect r = Place();
    DibCanvas canvas(r.Width(), r.Height(), RGB(0, 0, 255));
    balloon.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc.m_hDC), PRF_CLIENT);
    const int w = r.Width(), h = r.Height();
    EXPECT_EQ(RGB(0, 0, 0), canvas.Pixel(0, 0));
    EXPECT_EQ(RGB(0, 0, 0), canvas.Pixel(w - 1, h - 1));
    EXPECT_EQ(RGB(0, 0, 0), canvas.Pixel(w / 2, 0));
    EXPECT_EQ(RGB(255, 255, 255), canvas.Pixel(1, 1));
    EXPECT_EQ(RGB(255, 255, 255), canvas.Pixel(5, h / 2));   // left of the right-aligned text
    EXPECT_EQ(0, canvas.Count(CRect(0, 0, w, h), RGB(0, 0, 255)));
    int left = w, right = -1, reds = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (canvas.Pixel(x, y) == RGB(255, 0, 0)) {
                ++reds;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_GT(reds, 0);
    EXPECT_GE(left, w / 2);
    EXPECT_LE(right, w - 3);
    EXPECT_GE(right, w - 8);
}

TEST_F(BalloonTest, FocusGoesBackToTheOwner)
{
    balloon.SetFocus();
    EXPECT_EQ(owner.m_hWnd, ::GetFocus());
}

TEST_F(BalloonTest, AnotherApplicationsWindowInFrontHides)
{
    owner.SetCapture();
    Show("前", CPoint(10, 40), 0);
    ASSERT_TRUE(balloon.IsWindowVisible());
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 100, 200, 100, nullptr, nullptr));
    other.SetForegroundWindow();
    ASSERT_EQ(other.m_hWnd, ::GetForegroundWindow());
    owner.SetCapture();
    balloon.ShowBalloon("前", CPoint(10, 40), 0);
    EXPECT_FALSE(balloon.IsWindowVisible());
    // A window owned by the owner's frame counts as the balloon's own.
    CWnd owned;
    ASSERT_TRUE(owned.CreateEx(0, nullptr, "owned", WS_POPUP | WS_VISIBLE, 600, 300, 100, 100, owner.m_hWnd, nullptr));
    owner.SetCapture();
    Show("前", CPoint(10, 40), 0, &owned);
    EXPECT_TRUE(balloon.IsWindowVisible());
    owned.DestroyWindow();
    other.DestroyWindow();
}

TEST_F(BalloonTest, WindowAndClass)
{
    char title[32] = "";
    balloon.GetWindowText(title, sizeof title);
    EXPECT_STREQ("PIMBalloon", title);
    EXPECT_EQ(owner.m_hWnd, ::GetWindow(balloon.m_hWnd, GW_OWNER));
    EXPECT_EQ(static_cast<DWORD>(WS_POPUP), balloon.GetStyle() & (WS_POPUP | WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(static_cast<ULONG_PTR>(CS_BYTEALIGNCLIENT | CS_DBLCLKS), GetClassLongPtrA(balloon.m_hWnd, GCL_STYLE));
    EXPECT_EQ(0, GetClassLongPtrA(balloon.m_hWnd, GCLP_HBRBACKGROUND));
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(LoadCursorA(nullptr, IDC_ARROW)), GetClassLongPtrA(balloon.m_hWnd, GCLP_HCURSOR));
    EXPECT_TRUE(balloon.IsKindOf(RUNTIME_CLASS(CPIMBalloon)));
    // Without a window nothing happens.
    CPIMBalloon none;
    none.ShowBalloon("x", CPoint(0, 0), 0);
    EXPECT_EQ(nullptr, none.GetSafeHwnd());
}

}  // namespace
