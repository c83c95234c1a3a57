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
        AfxDeleteTempMaps();
    }
    CWnd frame;
};

TEST_F(BarTest, ToolBarFromItsResource)
{
    CToolBar bar;
    ASSERT_TRUE(bar.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS));
    EXPECT_EQ(static_cast<int>(AFX_IDW_TOOLBAR), bar.GetDlgCtrlID());
    EXPECT_FALSE(bar.LoadToolBar(999));
    ASSERT_TRUE(bar.LoadToolBar(130));
    ASSERT_EQ(4, bar.GetCount());
    struct Case { int index; UINT id; } cases[] = {{0, 32787}, {1, 32781}, {2, ID_SEPARATOR}, {3, 57634}};
    for (const Case& c : cases)
        EXPECT_EQ(c.id, bar.GetItemID(c.index)) << c.index;
    EXPECT_EQ(3, bar.CommandToIndex(57634));
    EXPECT_EQ(-1, bar.CommandToIndex(1));
    CRect first, second;
    bar.GetItemRect(0, &first);
    bar.GetItemRect(1, &second);
    EXPECT_FALSE(first.IsRectEmpty());
    EXPECT_LE(first.right, second.left);
    EXPECT_TRUE(first.PtInRect(first.CenterPoint()));
    EXPECT_FALSE(second.PtInRect(first.CenterPoint()));
    CRect none;
    bar.GetItemRect(9, &none);
    EXPECT_TRUE(none.IsRectEmpty());
    // Along the top edge, the parent's width.
    int height = bar.RecalcLayout();
    CRect r, client;
    bar.GetWindowRect(&r);
    frame.ScreenToClient(&r);
    frame.GetClientRect(&client);
    EXPECT_EQ(0, r.top);
    EXPECT_EQ(client.Width(), r.Width());
    EXPECT_EQ(height, r.Height());
}

TEST_F(BarTest, StatusBarPanes)
{
    CStatusBar bar;
    ASSERT_TRUE(bar.Create(&frame));
    const UINT ids[] = {ID_SEPARATOR, 5000};
    ASSERT_TRUE(bar.SetIndicators(ids, 2));
    EXPECT_EQ(2, bar.GetCount());
    EXPECT_STREQ("モード", bar.GetPaneText(1));
    EXPECT_TRUE(bar.SetPaneText(0, "範囲を選んでください"));
    EXPECT_STREQ("範囲を選んでください", bar.GetPaneText(0));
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
