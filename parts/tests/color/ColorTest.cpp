// The colour picker and the colour dialog class.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "CDialog.h"
#include "PIMColor.h"
#include "PartsTestHost.h"
#include "PartsWindowTest.h"

namespace {

const COLORREF kSixteen[16] = {
    RGB(0, 0, 0),       RGB(0, 0, 255),     RGB(0, 255, 0),     RGB(0, 255, 255),
    RGB(255, 0, 0),     RGB(255, 0, 255),   RGB(255, 255, 0),   RGB(255, 255, 255),
    RGB(64, 64, 64),    RGB(128, 128, 255), RGB(128, 255, 128), RGB(128, 255, 255),
    RGB(255, 128, 128), RGB(255, 128, 255), RGB(255, 255, 128), RGB(0, 128, 255),
};

class CMeasuringColor : public CPIMColor {
public:
    int measures = 0;
    void MeasureItem(LPMEASUREITEMSTRUCT m) override
    {
        ++measures;
        CPIMColor::MeasureItem(m);
    }
};

void ExpectTheSixteen(CPIMColor& c, const char* what)
{
    ASSERT_EQ(16, c.GetCount()) << what;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(kSixteen[i], static_cast<COLORREF>(c.GetItemData(i))) << what << " item " << i;
    EXPECT_EQ(0, c.GetCurSel()) << what;
    // (The selection field's height, asked as item -1, comes back with the control's own
    // border added under Wine.)
    EXPECT_EQ(15, c.GetItemHeight(0)) << what;
}

class ColorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(-1, FirstInitPartsDLL());
        ASSERT_TRUE(parent.CreateTop("colour", 300, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
        parent.SetForegroundWindow();
    }
    void TearDown() override
    {
        parent.DestroyWindow();
        AfxDeleteTempMaps();
    }
    CRecordingWnd parent;
};

TEST_F(ColorTest, CreatedWithTheSixteenColours)
{
    CMeasuringColor color;
    // Any list style becomes the owner-drawn drop-down list.
    ASSERT_TRUE(color.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_OWNERDRAWVARIABLE, CRect(10, 10, 110, 200), &parent, 7));
    DWORD style = color.GetStyle();
    EXPECT_EQ(static_cast<DWORD>(CBS_DROPDOWNLIST), style & 3);
    EXPECT_TRUE(style & CBS_OWNERDRAWFIXED);
    EXPECT_FALSE(style & CBS_OWNERDRAWVARIABLE);
    EXPECT_FALSE(color.m_bFillOnSubclass);
    ExpectTheSixteen(color, "created");
    EXPECT_GT(color.measures, 0);   // the measure request reached the control's own object
    EXPECT_EQ(RGB(0, 0, 0), color.GetColor());
}

TEST_F(ColorTest, DialogControlFilledWhenSubclassed)
{
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(300, &parent));
    EXPECT_EQ(0, SendDlgItemMessageA(dlg.m_hWnd, 301, CB_GETCOUNT, 0, 0));
    CPIMColor color;
    EXPECT_TRUE(color.m_bFillOnSubclass);
    ASSERT_TRUE(color.SubclassDlgItem(301, &dlg));
    ExpectTheSixteen(color, "from the template");
    color.UnsubclassWindow();
    dlg.DestroyWindow();
}

// A colour of the list selects its item and leaves the other-colour item alone; any other
// colour goes to the last item.
TEST_F(ColorTest, SetColorAndGetColor)
{
    CPIMColor color;
    ASSERT_TRUE(color.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 200), &parent, 8));
    struct Case { COLORREF set; int selected; COLORREF last; } cases[] = {
        {RGB(0, 0, 255), 1, RGB(0, 128, 255)},
        {RGB(255, 255, 128), 14, RGB(0, 128, 255)},
        {RGB(0, 128, 255), 15, RGB(0, 128, 255)},       // the last item's own colour
        {RGB(12, 34, 56), 15, RGB(12, 34, 56)},
        {RGB(64, 64, 64), 8, RGB(12, 34, 56)},          // the other colour stays
        {0x02FF65FF, 15, 0x02FF65FF},                   // palette-relative: not a list colour
        {RGB(0, 128, 255), 15, RGB(0, 128, 255)},       // no longer in items 0 to 14
        {RGB(0, 0, 0), 0, RGB(0, 128, 255)},
    };
    for (const Case& c : cases) {
        color.SetColor(c.set);
        EXPECT_EQ(c.selected, color.GetCurSel()) << std::hex << c.set;
        EXPECT_EQ(c.last, static_cast<COLORREF>(color.GetItemData(15))) << std::hex << c.set;
        EXPECT_EQ(static_cast<COLORREF>(color.GetItemData(c.selected)), color.GetColor());
    }
}

// Each item: the swatch inset by 2 in its colour, framed black; "その他" in white over the
// last item while the list is down; a focus rectangle on the selected item, the window
// colour round one that loses the selection.
TEST_F(ColorTest, ItemDrawing)
{
    CPIMColor color;
    ASSERT_TRUE(color.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 200), &parent, 9));
    const COLORREF back = RGB(1, 2, 3);
    struct Case { int item; UINT action, state; BOOL dropped; bool swatch, text, focus, windowFrame; } cases[] = {
        {4, ODA_DRAWENTIRE, 0, FALSE, true, false, false, false},
        {4, ODA_DRAWENTIRE, ODS_SELECTED, FALSE, true, false, true, false},
        {15, ODA_DRAWENTIRE, 0, TRUE, true, true, false, false},
        {15, ODA_DRAWENTIRE, 0, FALSE, true, false, false, false},
        {4, ODA_SELECT, ODS_SELECTED, FALSE, false, false, true, false},
        {4, ODA_SELECT, 0, FALSE, false, false, false, true},
        {4, ODA_FOCUS, ODS_FOCUS, FALSE, false, false, false, false},
    };
    for (const Case& c : cases) {
        DibCanvas canvas(60, 15, back);
        color.m_bDroppedDown = c.dropped;
        DRAWITEMSTRUCT d = DrawRequest(ODT_COMBOBOX, color.m_hWnd, canvas.dc.m_hDC, CRect(0, 0, 60, 15), c.action, c.state);
        d.itemID = static_cast<UINT>(c.item);
        d.itemData = color.GetItemData(c.item);
        SelectObject(canvas.dc.m_hDC, GetStockObject(DEFAULT_GUI_FONT));
        color.DrawItem(&d);
        COLORREF swatch = static_cast<COLORREF>(d.itemData);
        const char* what = c.item == 15 ? "last" : "item";
        EXPECT_EQ(c.swatch ? RGB(0, 0, 0) : back, canvas.Pixel(2, 7)) << what << c.action;        // frame
        EXPECT_EQ(c.swatch ? RGB(0, 0, 0) : back, canvas.Pixel(30, 12)) << what << c.action;
        EXPECT_EQ(c.swatch ? swatch : back, canvas.Pixel(4, 4)) << what << c.action;              // fill
        int white = canvas.Count(CRect(3, 3, 57, 12), RGB(255, 255, 255));
        EXPECT_EQ(c.text, white > 0) << what << c.action << c.dropped;
        int rowZero = 60 - canvas.Count(CRect(0, 0, 60, 1), back);
        EXPECT_EQ(c.focus || c.windowFrame, rowZero > 0) << what << c.action << c.state;
        if (c.windowFrame)
            EXPECT_EQ(60, canvas.Count(CRect(0, 0, 60, 1), SysColor(COLOR_WINDOW)));
    }
    color.m_bDroppedDown = FALSE;
    MEASUREITEMSTRUCT m = {};
    m.itemHeight = 40;
    color.MeasureItem(&m);
    EXPECT_EQ(15u, m.itemHeight);
}

// The list goes down 122 pixels high; the flag follows the list, reflected from the
// control's own notifications.
TEST_F(ColorTest, DropDownList)
{
    CPIMColor color;
    ASSERT_TRUE(color.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 300), &parent, 10));
    parent.Watch(WM_COMMAND, "command");
    color.ShowDropDown(TRUE);
    PumpMessages(100);
    EXPECT_TRUE(color.GetDroppedState());
    EXPECT_TRUE(color.m_bDroppedDown);
    COMBOBOXINFO info = {sizeof info};
    ASSERT_TRUE(GetComboBoxInfo(color.m_hWnd, &info));
    RECT list;
    GetWindowRect(info.hwndList, &list);
    EXPECT_EQ(122, list.bottom - list.top);
    color.ShowDropDown(FALSE);
    PumpMessages(50);
    EXPECT_FALSE(color.m_bDroppedDown);
    // Both notifications came through the parent window, which handed them back to the
    // control (the flag above).
    bool down = false, up = false;
    for (const RecordedMessage& m : parent.log) {
        down = down || HIWORD(m.wParam) == CBN_DROPDOWN;
        up = up || HIWORD(m.wParam) == CBN_CLOSEUP;
    }
    EXPECT_TRUE(down && up);
}

TEST(ColorDialogTest, InitialColourAndFlags)
{
    CPIMColorDialog plain;
    EXPECT_EQ(0u, plain.GetColor());
    CPIMColorDialog dlg(RGB(10, 20, 30), CC_FULLOPEN, nullptr);
    EXPECT_EQ(RGB(10, 20, 30), dlg.m_cc.rgbResult);
    EXPECT_TRUE(dlg.m_cc.Flags & CC_FULLOPEN);
    EXPECT_TRUE(dlg.IsKindOf(RUNTIME_CLASS(CColorDialog)));
    EXPECT_STREQ("CPIMColorDialog", dlg.GetRuntimeClass()->m_lpszClassName);
}

}  // namespace
