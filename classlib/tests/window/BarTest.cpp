/*
 * Checks tool bars and status bars on real windows: their items and texts, the tips they answer
 * with, and where they end up. The BarTest cases share a plain window as parent and lay out a
 * single bar by calling its own RecalcLayout. The stacking test uses a real frame window, whose
 * RecalcLayout places the bars and the pane together. Expected ids and texts must agree with the
 * tool bar and strings in the test program's resources. Positions are turned from screen into
 * client coordinates before they are compared.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "ClassLib.h"

namespace {

class BarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr));
    }
    void TearDown() override
    {
        frame.DestroyWindow();
        // Temporary window wrappers are normally freed in a message loop's idle time. These tests
        // run no such loop, so it is done by hand.
        AfxDeleteTempMaps();
    }
    CWnd frame;
};

TEST_F(BarTest, ToolBarFromItsResource)
{
    CToolBar bar;
    // The bar is a local object, so it is gone before TearDown destroys its parent.
    ASSERT_TRUE(bar.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS));
    EXPECT_EQ(static_cast<int>(AFX_IDW_TOOLBAR), bar.GetDlgCtrlID());
    // A missing resource makes the call fail, but the bar can still be loaded afterwards.
    EXPECT_FALSE(bar.LoadToolBar(999));
    ASSERT_TRUE(bar.LoadToolBar(130));
    ASSERT_EQ(4, bar.GetCount());
    // A separator takes up an index like a button, so the last command is at 3, not 2.
    struct Case { int index; UINT id; } cases[] = {{0, 32787}, {1, 32781}, {2, ID_SEPARATOR}, {3, 57634}};
    for (const Case& c : cases)
        EXPECT_EQ(c.id, bar.GetItemID(c.index)) << c.index;
    EXPECT_EQ(3, bar.CommandToIndex(57634));
    EXPECT_EQ(-1, bar.CommandToIndex(1));
    CRect first, second;
    bar.GetItemRect(0, &first);
    bar.GetItemRect(1, &second);
    EXPECT_FALSE(first.IsRectEmpty());
    // Right edges are exclusive, so a button may end at the very coordinate where the next begins.
    EXPECT_LE(first.right, second.left);
    EXPECT_TRUE(first.PtInRect(first.CenterPoint()));
    EXPECT_FALSE(second.PtInRect(first.CenterPoint()));
    CRect none;
    bar.GetItemRect(9, &none);
    // An index past the last item gives an empty rectangle.
    EXPECT_TRUE(none.IsRectEmpty());
    // Along the top edge, the parent's width.
    int height = bar.RecalcLayout();
    CRect r, client;
    bar.GetWindowRect(&r);
    frame.ScreenToClient(&r);
    frame.GetClientRect(&client);
    EXPECT_EQ(0, r.top);
    EXPECT_EQ(client.Width(), r.Width());
    // RecalcLayout returns the height the bar took up.
    EXPECT_EQ(height, r.Height());
}

TEST_F(BarTest, StatusBarPanes)
{
    CStatusBar bar;
    ASSERT_TRUE(bar.Create(&frame));
    // An id names both the pane and the string resource it first shows, so pane 1 starts with the
    // text of 5000.
    const UINT ids[] = {ID_SEPARATOR, 5000};
    ASSERT_TRUE(bar.SetIndicators(ids, 2));
    EXPECT_EQ(2, bar.GetCount());
    EXPECT_STREQ("モード", bar.GetPaneText(1));
    EXPECT_TRUE(bar.SetPaneText(0, "範囲を選んでください"));
    EXPECT_STREQ("範囲を選んでください", bar.GetPaneText(0));
    // With two panes the valid indexes are 0 and 1: setting pane 2 fails, and reading pane -1
    // gives an empty text.
    EXPECT_FALSE(bar.SetPaneText(2, "x"));
    EXPECT_STREQ("", bar.GetPaneText(-1));
    EXPECT_EQ(1, bar.CommandToIndex(5000));
    EXPECT_EQ(5000u, bar.GetItemID(1));
    bar.RecalcLayout();
    CRect r, client;
    bar.GetWindowRect(&r);
    frame.ScreenToClient(&r);
    frame.GetClientRect(&client);
    EXPECT_EQ(client.bottom, r.bottom);
}

}  // namespace

// Tips asked for after the bar was made: one tool per button, the text after "\n" of the
// command's string, nothing for a string without one.
TEST_F(BarTest, ToolTipStyleTakesEffectAfterCreation)
{
    CToolBar bar;
    ASSERT_TRUE(bar.Create(&frame));
    ASSERT_TRUE(bar.LoadToolBar(130));
    EXPECT_EQ(nullptr, reinterpret_cast<HWND>(bar.SendMessage(TB_GETTOOLTIPS)));
    // The new flags are added to the current style, so the edge the bar lies on is kept.
    bar.SetBarStyle(bar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY);
    EXPECT_TRUE(bar.GetBarStyle() & CBRS_TOOLTIPS);
    HWND tips = reinterpret_cast<HWND>(bar.SendMessage(TB_GETTOOLTIPS));
    ASSERT_NE(nullptr, tips);
    // Four items but three tools: the separator has no tip.
    EXPECT_EQ(3, ::SendMessageA(tips, TTM_GETTOOLCOUNT, 0, 0));
    struct Case { UINT code; UINT id; const char* text; } cases[] = {
        {TTN_GETDISPINFOA, 32787, "表示"},
        {TTN_GETDISPINFOA, 32781, ""},
        {TTN_GETDISPINFOW, 32787, "表示"},
        {TTN_GETDISPINFOA, 57634, ""},
    };
    for (const Case& c : cases) {
        // Built by hand in the form the tip control sends when it needs a text. The structure
        // starts zeroed, so a text pointer that is not null proves that the bar answered, even
        // where the tip is empty.
        NMTTDISPINFOA info = {};
        info.hdr.hwndFrom = tips;
        info.hdr.idFrom = c.id;
        info.hdr.code = c.code;
        bar.SendMessage(WM_NOTIFY, c.id, reinterpret_cast<LPARAM>(&info));
        ASSERT_NE(nullptr, info.lpszText) << c.id;
        char text[80] = "";
        if (c.code == TTN_GETDISPINFOW)
            WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(info.lpszText), -1, text, sizeof text, nullptr, nullptr);
        else
            lstrcpynA(text, info.lpszText, sizeof text);
        // For the wide request the pointer leads to UTF-16 text, converted above so that both
        // forms are compared with the same expected string.
        EXPECT_STREQ(c.text, text) << c.id << " " << c.code;
    }
    // Switched off again, the control stays and goes quiet.
    bar.SetBarStyle(bar.GetBarStyle() & ~CBRS_TOOLTIPS);
    // The handle is the one from before: clearing the style does not destroy or replace the tip
    // control.
    EXPECT_EQ(tips, reinterpret_cast<HWND>(bar.SendMessage(TB_GETTOOLTIPS)));
}

// Two bars on the top edge lie one below the other, the bottom bar on the bottom edge, the
// view in what is left.
TEST(FrameBarTest, BarsOnOneEdgeStack)
{
    // On the heap because a frame window deletes itself when its window is destroyed.
    CFrameWnd* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "bars", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
    CToolBar first, second;
    CStatusBar status;
    ASSERT_TRUE(first.Create(frame));
    ASSERT_TRUE(first.LoadToolBar(130));
    // The second bar needs an id of its own, as the first already has the default one.
    ASSERT_TRUE(second.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_TOOLBAR + 1));
    ASSERT_TRUE(second.LoadToolBar(130));
    ASSERT_TRUE(status.Create(frame));
    CWnd pane;
    // This id marks the child that gets the space the bars leave over; the 10 by 10 size is only a
    // start and is replaced by the layout.
    ASSERT_TRUE(pane.Create(nullptr, "pane", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame, AFX_IDW_PANE_FIRST));
    frame->RecalcLayout();
    auto place = [&](CWnd& w) {
        CRect r;
        w.GetWindowRect(&r);
        frame->ScreenToClient(&r);
        return r;
    };
    CRect client, a = place(first), b = place(second), s = place(status), v = place(pane);
    frame->GetClientRect(&client);
    // Which of the two bars comes first is left open, so they are sorted by their top edge before
    // the checks.
    CRect upper = a.top < b.top ? a : b, lower = a.top < b.top ? b : a;
    EXPECT_EQ(0, upper.top);
    EXPECT_EQ(upper.bottom, lower.top);
    EXPECT_EQ(client.bottom, s.bottom);
    EXPECT_EQ(lower.bottom, v.top);
    // Shared edges are compared for equality, which rules out both gaps and overlaps from the top
    // bars down to the status bar.
    EXPECT_EQ(s.top, v.bottom);
    EXPECT_EQ(client.Width(), lower.Width());
    // The bars and the pane are locals declared in this test, so their objects are still there
    // while the frame takes their windows down.
    frame->DestroyWindow();
    AfxDeleteTempMaps();
}
