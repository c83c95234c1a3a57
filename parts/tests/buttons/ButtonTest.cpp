// The buttons on real windows, driven by input posted as a user's arrives.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PIMButton.h"
#include "PartsDll.h"
#include "PartsTestHost.h"
#include "PartsWindowTest.h"

namespace {

// Records how the button draws itself: each DrawItem's action and state.
template <class Base>
class CDrawRecording : public Base {
public:
    std::vector<std::string> draws;
    std::vector<WPARAM> setStates;
    void DrawItem(LPDRAWITEMSTRUCT d) override
    {
        std::string s = (d->itemAction & ODA_DRAWENTIRE) ? "entire" : (d->itemAction & ODA_SELECT) ? "select" : "focus";
        if (d->itemState & ODS_SELECTED)
            s += "+selected";
        draws.push_back(s);
        Base::DrawItem(d);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == BM_SETSTATE)
            setStates.push_back(wParam);
        return Base::WindowProc(message, wParam, lParam);
    }
};

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(-1, FirstInitPartsDLL());
        ASSERT_TRUE(parent.CreateTop("buttons", 400, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
        parent.SetForegroundWindow();
        parent.Watch(static_cast<UINT>(MsgId[16]), "tab-right");
        parent.Watch(static_cast<UINT>(MsgId[17]), "tab-left");
        parent.Watch(static_cast<UINT>(MsgId[20]), "hover");
        parent.Watch(WM_COMMAND, "command");
    }
    void TearDown() override
    {
        ReleaseCapture();
        parent.DestroyWindow();
        AfxDeleteTempMaps();
    }
    // Posts the messages to the control's window as the system queues a user's input, then
    // handles the queue.
    struct Input {
        UINT message;
        UINT flags;
        int x, y;
    };
    static void Post(CWnd& control, const std::vector<Input>& inputs)
    {
        for (const Input& i : inputs)
            control.PostMessage(i.message, i.flags, MAKELPARAM(i.x, i.y));
        PumpMessages(30);
    }
    CRecordingWnd parent;
};

// The mouse-over report of the push, bitmap and tab buttons: after the control's own
// handling, unless the only key down is exactly one mouse button.
TEST_F(ButtonTest, HoverReportUnlessOneMouseButtonAloneIsDown)
{
    CAPButton push;
    CPIMButton bitmap;
    CPIMTabButton tab;
    CPIMCalButton cal;
    ASSERT_TRUE(push.Create("押す", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 90, 40), &parent, 101));
    ASSERT_TRUE(bitmap.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(100, 10, 130, 40), &parent, 102));
    ASSERT_TRUE(bitmap.LoadBitmaps(9001));
    ASSERT_TRUE(tab.Create("タブ", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(140, 10, 220, 40), &parent, 103));
    ASSERT_TRUE(cal.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(230, 10, 260, 40), &parent, 104));
    struct Case { UINT flags; bool reported; } cases[] = {
        {0, true}, {MK_LBUTTON, false}, {MK_RBUTTON, false}, {MK_MBUTTON, false},
        {MK_LBUTTON | MK_SHIFT, true}, {MK_SHIFT, true}, {MK_CONTROL, true},
        {MK_LBUTTON | MK_RBUTTON, true}, {MK_RBUTTON | MK_CONTROL, true},
    };
    CWnd* buttons[] = {&push, &bitmap, &tab};
    for (CWnd* b : buttons) {
        for (const Case& c : cases) {
            parent.log.clear();
            Post(*b, {{WM_MOUSEMOVE, c.flags, 5, 5}});
            std::vector<RecordedMessage> want;
            if (c.reported)
                want.push_back({"hover", 0, reinterpret_cast<LPARAM>(b)});
            EXPECT_EQ(want, parent.log) << b->GetDlgCtrlID() << " flags " << c.flags;
        }
    }
    // The calendar button does not report.
    parent.log.clear();
    Post(cal, {{WM_MOUSEMOVE, 0, 5, 5}});
    EXPECT_TRUE(parent.log.empty());
}

// The tab button's clicks: a right press and release on it gives MsgId[16] only, a left
// release on it MsgId[17] only; never BN_CLICKED.
TEST_F(ButtonTest, TabButtonClickSequences)
{
    CDrawRecording<CPIMTabButton> tab;
    ASSERT_TRUE(tab.Create("予定", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(20, 20, 120, 50), &parent, 110));
    const LPARAM h = reinterpret_cast<LPARAM>(tab.m_hWnd);
    const RecordedMessage right = {"tab-right", 110, h}, left = {"tab-left", 110, h};
    struct Case {
        const char* what;
        std::vector<Input> input;
        std::vector<RecordedMessage> expected;
    } cases[] = {
        {"right click", {{WM_RBUTTONDOWN, MK_RBUTTON, 5, 5}, {WM_RBUTTONUP, 0, 5, 5}}, {right}},
        {"left click", {{WM_LBUTTONDOWN, MK_LBUTTON, 5, 5}, {WM_LBUTTONUP, 0, 5, 5}}, {left}},
        {"left released outside", {{WM_LBUTTONDOWN, MK_LBUTTON, 5, 5}, {WM_LBUTTONUP, 0, 300, 5}}, {}},
        {"left release with shift", {{WM_LBUTTONDOWN, MK_LBUTTON, 5, 5}, {WM_LBUTTONUP, MK_SHIFT, 5, 5}}, {}},
        {"right press with shift", {{WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, 5, 5}, {WM_RBUTTONUP, 0, 5, 5}}, {}},
        {"right release with a key", {{WM_RBUTTONDOWN, MK_RBUTTON, 5, 5}, {WM_RBUTTONUP, MK_CONTROL, 5, 5}}, {}},
        {"right press, left release", {{WM_RBUTTONDOWN, MK_RBUTTON, 5, 5}, {WM_LBUTTONUP, 0, 5, 5}}, {}},
        {"after that a left click again", {{WM_LBUTTONDOWN, MK_LBUTTON, 5, 5}, {WM_LBUTTONUP, 0, 5, 5}}, {left}},
        {"right click released elsewhere", {{WM_RBUTTONDOWN, MK_RBUTTON, 5, 5}, {WM_RBUTTONUP, 0, 300, 5}}, {right}},
    };
    for (const Case& c : cases) {
        parent.log.clear();
        Post(tab, c.input);
        EXPECT_EQ(c.expected, parent.log) << c.what;
        EXPECT_FALSE(tab.m_bRightPress) << c.what;
        EXPECT_NE(tab.m_hWnd, ::GetCapture()) << c.what;
    }
    // While the right button is down the tab holds the capture and the focus and is drawn
    // raised at once.
    tab.draws.clear();
    Post(tab, {{WM_RBUTTONDOWN, MK_RBUTTON, 5, 5}});
    EXPECT_EQ(tab.m_hWnd, ::GetCapture());
    EXPECT_EQ(tab.m_hWnd, ::GetFocus());
    EXPECT_TRUE(tab.m_bRightPress);
    EXPECT_FALSE(tab.draws.empty());
    Post(tab, {{WM_RBUTTONUP, 0, 5, 5}});
    EXPECT_EQ(nullptr, ::GetCapture());
}

// SetState shows a change through BM_SETSTATE, first with the opposite state; the same
// state again sends nothing.
TEST_F(ButtonTest, TabButtonStateChanges)
{
    CDrawRecording<CPIMTabButton> tab;
    ASSERT_TRUE(tab.Create("メモ", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(20, 20, 120, 50), &parent, 111));
    struct Case { int state; std::vector<WPARAM> sent; } cases[] = {
        {0, {}}, {1, {0, 1}}, {1, {}}, {0, {1, 0}}, {2, {0, 2}}, {2, {}},
    };
    for (const Case& c : cases) {
        tab.setStates.clear();
        tab.SetState(c.state);
        EXPECT_EQ(c.sent, tab.setStates) << c.state;
        EXPECT_EQ(c.state, tab.GetState());
    }
}

// The tab's picture: etched on the left, right and bottom; raised when chosen, right-pressed
// or selected; the face inside; the text in the middle.
TEST_F(ButtonTest, TabButtonDrawing)
{
    CPIMTabButton tab;
    ASSERT_TRUE(tab.Create("WW", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(20, 20, 100, 44), &parent, 112));
    struct Case { int state; BOOL right; UINT itemState; bool raised; } cases[] = {
        {0, FALSE, 0, false}, {1, FALSE, 0, true}, {0, TRUE, 0, true}, {0, FALSE, ODS_SELECTED, true},
    };
    for (const Case& c : cases) {
        DibCanvas canvas(80, 24, RGB(1, 2, 3));
        tab.m_nTabState = c.state;
        tab.m_bRightPress = c.right;
        DRAWITEMSTRUCT d = DrawRequest(ODT_BUTTON, tab.m_hWnd, canvas.dc.m_hDC, CRect(0, 0, 80, 24), ODA_DRAWENTIRE, c.itemState);
        tab.DrawItem(&d);
        // The bottom row: the etched edge's light outer line, the raised edge's dark one.
        EXPECT_EQ(c.raised ? SysColor(COLOR_3DDKSHADOW) : SysColor(COLOR_3DHILIGHT), canvas.Pixel(40, 23)) << c.state << c.right;
        EXPECT_EQ(c.raised ? SysColor(COLOR_3DLIGHT) : SysColor(COLOR_3DSHADOW), canvas.Pixel(0, 12)) << c.state << c.right;
        EXPECT_EQ(SysColor(COLOR_BTNFACE), canvas.Pixel(4, 0)) << "no top edge";
        EXPECT_EQ(SysColor(COLOR_BTNFACE), canvas.Pixel(4, 20));
        EXPECT_GT(canvas.Count(CRect(25, 4, 55, 20), SysColor(COLOR_BTNTEXT)), 0) << "text in the middle";
        EXPECT_EQ(0, canvas.Count(CRect(2, 0, 20, 22), SysColor(COLOR_BTNTEXT)));
    }
    tab.m_nTabState = 0;
    tab.m_bRightPress = FALSE;
    EXPECT_EQ(1, tab.SendMessage(WM_ERASEBKGND, 0));
}

// A bitmap button's press and release: drawn through the parent's WM_DRAWITEM reflected to
// the button's own DrawItem, then BN_CLICKED at the parent.
TEST_F(ButtonTest, BitmapButtonPressReleaseAndReflection)
{
    CDrawRecording<CPIMButton> button;
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(20, 20, 26, 26), &parent, 120));
    ASSERT_TRUE(button.LoadBitmaps(9001, 9002));
    PumpMessages(20);
    button.draws.clear();
    parent.log.clear();
    Post(button, {{WM_LBUTTONDOWN, MK_LBUTTON, 2, 2}});
    std::vector<std::string> pressed = button.draws;
    ASSERT_FALSE(pressed.empty());
    EXPECT_EQ("select+selected", pressed.back());
    EXPECT_TRUE(parent.log.empty());
    button.draws.clear();
    Post(button, {{WM_LBUTTONUP, 0, 2, 2}});
    ASSERT_FALSE(button.draws.empty());
    EXPECT_EQ("select", button.draws.front());
    EXPECT_EQ((std::vector<RecordedMessage>{{"command", MAKEWPARAM(120, BN_CLICKED), reinterpret_cast<LPARAM>(button.m_hWnd)}}),
              parent.log);
    // The selected picture while pressed, the normal one otherwise.
    DibCanvas canvas(6, 6);
    DRAWITEMSTRUCT d = DrawRequest(ODT_BUTTON, button.m_hWnd, canvas.dc.m_hDC, CRect(0, 0, 6, 6), ODA_SELECT, ODS_SELECTED);
    button.DrawItem(&d);
    EXPECT_EQ(SysColor(COLOR_BTNSHADOW), canvas.Pixel(3, 3));
    d.itemState = 0;
    button.DrawItem(&d);
    EXPECT_EQ(SysColor(COLOR_BTNFACE), canvas.Pixel(3, 3));
    EXPECT_EQ(1, button.SendMessage(WM_ERASEBKGND, 0));
}

// The pictures in the system colours, pixel by pixel; black on the outer ring becomes the
// window frame colour only when the picture came by reference.
TEST_F(ButtonTest, BitmapButtonPicturesFollowTheSystemColours)
{
    ASSERT_NE(SysColor(COLOR_WINDOWFRAME), SysColor(COLOR_BTNTEXT)) << "the prefix's colours cannot tell the ring";
    struct Pixel { int x, y; int sysColor; COLORREF fixed; };
    auto check = [](HBITMAP b, COLORREF ring, const char* what) {
        const Pixel pixels[] = {
            {1, 1, COLOR_BTNSHADOW, 0}, {2, 1, COLOR_BTNFACE, 0}, {3, 1, COLOR_BTNHIGHLIGHT, 0},
            {4, 1, -1, RGB(255, 0, 0)}, {1, 2, COLOR_BTNTEXT, 0}, {3, 3, COLOR_BTNFACE, 0},
        };
        for (const Pixel& p : pixels)
            EXPECT_EQ(p.sysColor >= 0 ? SysColor(p.sysColor) : p.fixed, BitmapPixel(b, p.x, p.y)) << what << " " << p.x << "," << p.y;
        for (POINT at : {POINT{0, 0}, POINT{5, 5}, POINT{3, 0}, POINT{0, 3}, POINT{5, 2}})
            EXPECT_EQ(ring, BitmapPixel(b, at.x, at.y)) << what << " ring " << at.x << "," << at.y;
    };
    CPIMButton byId, byName;
    ASSERT_TRUE(byId.Create("", WS_CHILD | BS_OWNERDRAW, CRect(0, 0, 6, 6), &parent, 130));
    ASSERT_TRUE(byName.Create("", WS_CHILD | BS_OWNERDRAW, CRect(0, 0, 6, 6), &parent, 131));
    ASSERT_TRUE(byId.LoadBitmaps(9001, 9002));
    check(static_cast<HBITMAP>(byId.m_bitmap.GetSafeHandle()), SysColor(COLOR_WINDOWFRAME), "by id");
    EXPECT_EQ(SysColor(COLOR_BTNSHADOW), BitmapPixel(static_cast<HBITMAP>(byId.m_bitmapSel.GetSafeHandle()), 3, 3));
    ASSERT_TRUE(byName.LoadBitmaps("REMAP"));
    EXPECT_STREQ("REMAP", byName.m_lpszNormal);
    check(static_cast<HBITMAP>(byName.m_bitmap.GetSafeHandle()), SysColor(COLOR_WINDOWFRAME), "by name");
    EXPECT_FALSE(byName.LoadBitmaps("NO_SUCH_PICTURE"));
    // The caller's picture: a copy, the normal picture and the button's image (seen by a
    // picture button); without a reference the ring stays button text.
    CPIMButton given;
    ASSERT_TRUE(given.Create("", WS_CHILD | BS_PUSHBUTTON | BS_BITMAP, CRect(0, 0, 6, 6), &parent, 132));
    HBITMAP mine = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(9001));
    EXPECT_EQ(nullptr, given.SetBitmap(mine));
    EXPECT_EQ(mine, given.GetBitmap());
    EXPECT_EQ(RGB(128, 128, 128), BitmapPixel(mine, 1, 1));   // the caller's own is untouched
    HBITMAP shown = reinterpret_cast<HBITMAP>(given.SendMessage(BM_GETIMAGE, IMAGE_BITMAP));
    EXPECT_EQ(static_cast<HBITMAP>(given.m_bitmap.GetSafeHandle()), shown);
    EXPECT_NE(mine, shown);
    check(shown, SysColor(COLOR_BTNTEXT), "caller's");
    // A change of the system colours loads and copies again; the old pictures go.
    HBITMAP oldLoaded = static_cast<HBITMAP>(byId.m_bitmap.GetSafeHandle());
    byId.SendMessage(WM_SYSCOLORCHANGE);
    EXPECT_NE(oldLoaded, static_cast<HBITMAP>(byId.m_bitmap.GetSafeHandle()));
    EXPECT_EQ(0u, GetObjectType(oldLoaded));
    check(static_cast<HBITMAP>(byId.m_bitmap.GetSafeHandle()), SysColor(COLOR_WINDOWFRAME), "reloaded");
    given.SendMessage(WM_SYSCOLORCHANGE);
    HBITMAP again = reinterpret_cast<HBITMAP>(given.SendMessage(BM_GETIMAGE, IMAGE_BITMAP));
    EXPECT_NE(shown, again);
    EXPECT_EQ(0u, GetObjectType(shown));
    check(again, SysColor(COLOR_BTNTEXT), "copied again");
    EXPECT_EQ(mine, given.SetBitmap(nullptr));
    DeleteObject(mine);
}

// The calendar button hands the capture and the focus to its parent after a left release
// when its capture mode is set.
TEST_F(ButtonTest, CalendarButtonHandsTheCaptureBack)
{
    CPIMCalButton cal;
    ASSERT_TRUE(cal.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(20, 20, 40, 40), &parent, 140));
    ASSERT_TRUE(cal.LoadBitmaps(9001, 9002));
    EXPECT_EQ(0, cal.GetCaptureMode());
    Post(cal, {{WM_LBUTTONDOWN, MK_LBUTTON, 3, 3}, {WM_LBUTTONUP, 0, 3, 3}});
    EXPECT_NE(parent.m_hWnd, ::GetCapture());
    EXPECT_EQ(0, cal.SetCaptureMode(1));
    EXPECT_EQ(1, cal.GetCaptureMode());
    parent.log.clear();
    Post(cal, {{WM_LBUTTONDOWN, MK_LBUTTON, 3, 3}, {WM_LBUTTONUP, 0, 3, 3}});
    EXPECT_EQ(parent.m_hWnd, ::GetCapture());
    EXPECT_EQ(parent.m_hWnd, ::GetFocus());
    // The button's own release ran: its click reached the parent.
    EXPECT_EQ((std::vector<RecordedMessage>{{"command", MAKEWPARAM(140, BN_CLICKED), reinterpret_cast<LPARAM>(cal.m_hWnd)}}),
              parent.log);
    EXPECT_EQ(1, cal.SetCaptureMode(0));
}

}  // namespace
