// The report list and its header on real windows: check boxes, fields, selection, the
// messages to the parent (reflection of the list view's own notifications included), the
// header's clicks and hit tests, height snapping, record lifetime, and its rows drawn into a
// memory context and read back at computed coordinates.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CSelectTips.h"
#include "PIMListCtrl.h"
#include "PartsDll.h"
#include "PartsTestHost.h"
#include "PartsWindowTest.h"

namespace {

typedef CPIMListCtrl::CPIMListCtrlDataType Record;

// Counts only CountedRecord objects; a plain Record, such as the copy AddData makes from a
// reference, does not change it. The tests share it, which is why SetUp puts it back to 0.
int liveRecords = 0;

// A record that counts how many are alive.
class CountedRecord : public Record {
public:
    // The two leading empty texts make a text's index equal its column: name is texts[2] for
    // column 2, "memo" is texts[3] for column 3, and column 4 gets no text. Only this constructor
    // counts up while the destructor counts down, so a copy made as a CountedRecord would leave
    // the count one too low.
    CountedRecord(const char* name, int checkWord = 0, DWORD id = 0, COLORREF colour = RGB(255, 0, 0))
    {
        ++liveRecords;
        texts.Add("");   // the check box's column
        texts.Add("");   // the icon's column
        texts.Add(name);
        texts.Add("memo");
        check = checkWord;
        value = id;
        this->colour = colour;
    }
    ~CountedRecord() override { --liveRecords; }
};

const int kCheck = 0, kIcon = 1;

// Pixels of the rectangle close to a colour (text is drawn smoothed).
int Near(const DibCanvas& canvas, const RECT& r, COLORREF c)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            // A point outside the canvas reads as CLR_INVALID, whose three channels are all 255,
            // so it counts as white here.
            COLORREF p = canvas.Pixel(x, y);
            // Every channel must differ by less than 90. Against RGB(255, 0, 0), a smoothed pixel
            // (200, 60, 60) differs by 55, 60 and 60 and counts; white differs by 255 in green and
            // does not.
            n += abs(GetRValue(p) - GetRValue(c)) < 90 && abs(GetGValue(p) - GetGValue(c)) < 90 &&
                 abs(GetBValue(p) - GetBValue(c)) < 90;
        }
    return n;
}

// Each test makes its lists as locals under the one parent window, whose log collects the messages
// named in SetUp. The locals are destroyed when the test body ends, before TearDown counts the
// records.
class ReportListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes gtest skip the test body, but TearDown still runs.
        ASSERT_NE(-1, FirstInitPartsDLL());
        liveRecords = 0;
        ASSERT_TRUE(parent.CreateTop("report list", 500, 400, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
        for (int i = 40; i <= 47; ++i)
            parent.Watch(static_cast<UINT>(MsgId[i]), "msg" + std::to_string(i));
    }
    void TearDown() override
    {
        // A test may end with the mouse still captured after a button press, which would carry
        // over into the next one.
        ReleaseCapture();
        parent.DestroyWindow();
        AfxDeleteTempMaps();
        // The body's lists and its own records are gone by now, so anything above 0 is a record
        // that a list took over and never deleted.
        EXPECT_EQ(0, liveRecords) << "every record deleted with its list";
    }
    // A list with the check box in column 0, the icon in column 1 and three text columns.
    void Make(CPIMListCtrl& list, UINT option = 0, int iconColumn = kIcon, int checkColumn = kCheck)
    {
        // A failed ASSERT returns from Make only; the calling test carries on with a list that has
        // no window.
        ASSERT_TRUE(list.Create(CRect(10, 10, 460, 300), &parent, 200, WS_VISIBLE | LVS_REPORT, 0, option, iconColumn,
                                checkColumn));
        // The tests compute coordinates from these widths. The columns start at 0, 20, 40, 160 and
        // 280 and end at 360, so changing a width means changing the x values in the tests and the
        // 360-pixel row drawn below.
        list.InsertColumn(0, "", 20, LVCFMT_LEFT);
        list.InsertColumn(1, "", 20, LVCFMT_LEFT);
        list.InsertColumn(2, "名前", 120, LVCFMT_LEFT);
        list.InsertColumn(3, "メモ", 120, LVCFMT_LEFT);
        list.InsertColumn(4, "日付", 80, LVCFMT_LEFT);
    }
    CRect RowRect(CPIMListCtrl& list, int row)
    {
        CRect r;
        list.GetItemRect(row, &r, LVIR_BOUNDS);
        return r;
    }
    // x counts from the row's left edge, not from the window's, and y is the middle of the row.
    // The row must exist, as its rectangle comes from the list view.
    CPoint CellPoint(CPIMListCtrl& list, int row, int x)
    {
        CRect r = RowRect(list, row);
        return CPoint(r.left + x, (r.top + r.bottom) / 2);
    }
    // Gives the names in order of arrival and drops the parameters; tests that care about those
    // read parent.log directly.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const RecordedMessage& m : parent.log)
            names.push_back(m.name);
        return names;
    }

    CRecordingWnd parent;
};

}  // namespace

TEST_F(ReportListTest, ACheckBoxClickTogglesItAndPostsTheNewState)
{
    CPIMListCtrl list;
    Make(list);
    list.AddData(new CountedRecord("a", 1, 11));
    list.AddData(new CountedRecord("b", 5, 12));
    for (int row = 0; row < 2; ++row) {
        CPoint p = CellPoint(list, row, 10);
        list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        MSG msg;
        // The message is posted, so it waits in the queue and is not in parent.log. The filter
        // takes only this message for the parent, and PM_REMOVE keeps row 0's message from being
        // found again for row 1.
        ASSERT_TRUE(PeekMessageA(&msg, parent.m_hWnd, MsgId[41], MsgId[41], PM_REMOVE)) << row;
        Record out;
        ASSERT_EQ(row, list.GetData(row, &out));
        // Row 0 starts at 1 and becomes 0; row 1 starts at 5 and becomes 1, so a toggle that
        // merely tested for non-zero would fail on row 1.
        EXPECT_EQ(row == 0 ? 0 : 1, out.check) << "1 becomes 0, anything else 1";
        EXPECT_EQ(static_cast<WPARAM>(out.check), msg.wParam);
        EXPECT_EQ(static_cast<LPARAM>(row), msg.lParam);
    }
    EXPECT_EQ(0u, list.GetSelectedCount()) << "the selection is not changed";
    // Clicking right of the last column deselects everything.
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    // The columns end at 360, so x = 365 is level with row 0 but 5 pixels past its last cell.
    CPoint beyond = CellPoint(list, 0, 20 + 20 + 120 + 120 + 80 + 5);
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(beyond.x, beyond.y));
    list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(beyond.x, beyond.y));
    EXPECT_EQ(0u, list.GetSelectedCount());
}

TEST_F(ReportListTest, FieldsUnderAPoint)
{
    CPIMListCtrl list;
    Make(list);
    list.AddData(new CountedRecord("a"));
    list.AddData(new CountedRecord("b"));
    struct Case {
        const char* what;
        int row;
        int x;
        int result;
        int field;
    };
    const Case cases[] = {
        {"check box of row 0", 0, 5, 0, 1},
        {"icon of row 1", 1, 25, 1, 2},
        {"text of row 1", 1, 100, 1, 0},
    };
    for (const Case& c : cases) {
        // -7 is none of the expected fields 0, 1 and 2, so a call that leaves field unwritten is
        // noticed.
        int field = -7;
        EXPECT_EQ(c.result, list.CaluclatePositionToField(CellPoint(list, c.row, c.x), field)) << c.what;
        EXPECT_EQ(c.field, field) << c.what;
    }
    CRect last = RowRect(list, 1);
    int field = -7;
    // The x lies in the check box's column, so the -1 comes from the missing row alone.
    EXPECT_EQ(-1, list.CaluclatePositionToField(CPoint(5, last.bottom + 40), field)) << "below the rows";

    CPIMListCtrl plain;
    ASSERT_TRUE(plain.Create(CRect(10, 310, 460, 380), &parent, 201, WS_VISIBLE | LVS_REPORT, 0, 0, -1, -1));
    plain.InsertColumn(0, "名前", 100, LVCFMT_LEFT);
    plain.AddData(new CountedRecord("x", 1));
    // The point is on row 0, yet the answer is still -1: a caller cannot read -1 as "no row here"
    // without knowing that the list has a check column.
    EXPECT_EQ(-1, plain.CaluclatePositionToField(CellPoint(plain, 0, 5), field)) << "no check column";
    CPoint p = CellPoint(plain, 0, 5);
    plain.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    plain.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    Record out;
    plain.GetData(0, &out);
    EXPECT_EQ(1, out.check) << "a click never toggles";
}

TEST_F(ReportListTest, SelectionByValue)
{
    CPIMListCtrl list;
    Make(list);
    list.AddData(new CountedRecord("a", 0, 100));
    list.AddData(new CountedRecord("b", 0, 200));
    list.AddData(new CountedRecord("c", 0, 300));
    EXPECT_EQ(0, list.SetSelectItem(0));
    EXPECT_EQ(0u, list.GetSelectedCount());
    // A failed search gives 3 here, not -1, so a caller has to compare the result with the row
    // count before using it as an index.
    EXPECT_EQ(3, list.SetSelectItem(999)) << "no such row: the row count";
    EXPECT_EQ(2, list.SetSelectItem(300));
    CSelectTips ids;
    ids.Add(100);
    // Adds to the selection instead of replacing it: row 2 (value 300) was selected above and
    // stays so when 100 is added, which gives two rows.
    list.SetSelectItems(ids);
    CSelectTips selected;
    list.GetSelectItems(&selected);
    ASSERT_EQ(2, selected.GetCount());
    EXPECT_EQ(100, selected.GetAt(0));
    EXPECT_EQ(300, selected.GetAt(1));
    CDWordArray rows;
    // The overload decides what is returned: CSelectTips receives the record values 100 and 300,
    // CDWordArray the row indexes, so the second entry is 2.
    list.GetSelectItems(&rows);
    ASSERT_EQ(2, rows.GetSize());
    EXPECT_EQ(2u, rows[1]);
    list.AllSelectItem();
    EXPECT_EQ(3u, list.GetSelectedCount());
    list.AllSelectCancel();
    EXPECT_EQ(0u, list.GetSelectedCount());
    list.SetCurSel(1);
    EXPECT_EQ(1, list.GetCurSel());
    EXPECT_EQ(1u, list.GetSelectedCount());
}

// The log is compared without pumping the queue, so these messages have to reach the parent before
// the call that causes them returns. It is cleared between steps because the comparisons cover the
// whole log.
TEST_F(ReportListTest, KeysAndTheListViewsOwnNotificationsReachTheParent)
{
    CPIMListCtrl list;
    Make(list);
    list.AddData(new CountedRecord("a"));
    list.AddData(new CountedRecord("b"));
    list.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(std::vector<std::string>{}, Names()) << "nothing selected";
    // The list view notifies the parent of the change, CRecordingWnd passes it to
    // CWnd::WindowProc, which reflects it to the list, and the list then sends msg44.
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(std::vector<std::string>{"msg44"}, Names()) << "the reflected item change";
    parent.log.clear();
    list.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    ASSERT_EQ(std::vector<std::string>{"msg42"}, Names());
    // wParam carries the address of the list object, not its window handle.
    EXPECT_EQ(reinterpret_cast<WPARAM>(&list), parent.log[0].wParam);
    parent.log.clear();
    // A double click as the list view sees it makes it notify NM_DBLCLK, reflected to the list.
    CPoint p = CellPoint(list, 0, 100);
    list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    bool opened = false;
    // The two mouse messages can bring other entries as well, so msg45 is searched for instead of
    // comparing the whole log.
    for (const RecordedMessage& m : parent.log)
        opened = opened || m.name == "msg45";
    EXPECT_TRUE(opened);
    parent.log.clear();
    CPoint screen(50, 60);
    list.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list.m_hWnd), MAKELPARAM(screen.x, screen.y));
    ASSERT_EQ(std::vector<std::string>{"msg47"}, Names());
}

TEST_F(ReportListTest, HeaderClicksAndFixedColumns)
{
    CPIMListCtrl list;
    Make(list, 0x10);
    HWND header = list.GetHeaderHwnd();
    ASSERT_NE(nullptr, header);
    // FromHandlePermanent makes no temporary wrapper, so a non-null result means that a lasting
    // C++ object is attached to the header.
    CWnd* subclassed = CWnd::FromHandlePermanent(header);
    ASSERT_NE(nullptr, subclassed);
    EXPECT_TRUE(subclassed->IsKindOf(RUNTIME_CLASS(CPIMHeaderCtrl))) << "subclassed";
    EXPECT_GT(list.GetHeaderHeight(), 0);
    // Watched only from here on, so that notifications from creating the list and its columns stay
    // out of the log.
    parent.Watch(WM_NOTIFY, "notify");
    RECT item;
    Header_GetItemRect(header, 2, &item);
    CPoint inside((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inside.x, inside.y));
    SendMessageA(header, WM_LBUTTONUP, 0, MAKELPARAM(inside.x, inside.y));
    ASSERT_FALSE(parent.log.empty());
    EXPECT_EQ("msg40", parent.log[0].name);
    EXPECT_EQ(2, parent.log[0].lParam) << "the column";
    // A fixed column neither answers as an item nor takes a click.
    Header_GetItemRect(header, kCheck, &item);
    CPoint fixed((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    POINT screen = fixed;
    // WM_NCHITTEST takes screen coordinates while the button messages take client ones, so both
    // forms of the point are kept.
    ClientToScreen(header, &screen);
    EXPECT_EQ(HTMINBUTTON, SendMessageA(header, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)));
    parent.log.clear();
    // Sent straight to the header, past the hit test. A real press where the hit test gives
    // HTMINBUTTON would arrive as a non-client message, so this checks the header's own button
    // handling separately.
    SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(fixed.x, fixed.y));
    SendMessageA(header, WM_LBUTTONUP, 0, MAKELPARAM(fixed.x, fixed.y));
    EXPECT_EQ(std::vector<std::string>{"msg40"}, Names()) << "reported, but swallowed: no column click";
    parent.log.clear();
    SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inside.x, inside.y));
    SendMessageA(header, WM_LBUTTONUP, 0, MAKELPARAM(inside.x, inside.y));
    ASSERT_GE(Names().size(), 2u);
    EXPECT_EQ("msg40", Names()[0]);
    EXPECT_EQ("notify", Names()[1]) << "an ordinary column is clicked";

    CPIMListCtrl bare;
    ASSERT_TRUE(bare.Create(CRect(10, 310, 460, 380), &parent, 202, WS_VISIBLE | LVS_REPORT, 0, 0x01, -1, -1));
    EXPECT_EQ(nullptr, bare.GetHeaderHwnd());
    // Without a header the height is 0, so it can be subtracted from a window height without a
    // special case.
    EXPECT_EQ(0, bare.GetHeaderHeight());
}

TEST_F(ReportListTest, HeightsSnapToWholeRows)
{
    CPIMListCtrl list;
    Make(list);
    list.SetWindowPos(nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
    CRect r;
    list.GetWindowRect(&r);
    // The requested 100 pixels are cut down, while the 7 requested next are raised to 20.
    EXPECT_EQ(96, r.Height());
    list.SetWindowPos(nullptr, 0, 0, 200, 7, SWP_NOMOVE | SWP_NOZORDER);
    list.GetWindowRect(&r);
    EXPECT_EQ(20, r.Height()) << "never below one row";
    list.AddData(new CountedRecord("a"));
    // A row is needed before its height can be measured, hence the record added first.
    const int rowHeight = RowRect(list, 0).Height();
    EXPECT_EQ(19, rowHeight);
    // GetHeightAdjust gives the pixels left over after the header and the whole rows. With a
    // header 20 pixels high, for example, that is (100 - 20) % 19 = 4, and 100 - 4 = 96.
    EXPECT_EQ((100 - list.GetHeaderHeight()) % rowHeight, list.GetHeightAdjust(100));

    CPIMListCtrl free;
    ASSERT_TRUE(free.Create(CRect(10, 310, 460, 380), &parent, 203, WS_VISIBLE | LVS_REPORT, 0, 0x08, -1, -1));
    free.SetWindowPos(nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
    free.GetWindowRect(&r);
    EXPECT_EQ(100, r.Height());
}

// The pointer form of AddData hands the record to the list, which deletes it with its row; the
// reference form stores a copy and leaves the caller's record alone. The count therefore includes
// shown until the test ends.
TEST_F(ReportListTest, RecordsLiveExactlyAsLongAsTheirRows)
{
    CPIMListCtrl list;
    Make(list);
    for (const char* name : {"a", "b", "c", "d"})
        list.AddData(new CountedRecord(name));
    CountedRecord shown("e");
    shown.texts.RemoveAll();
    shown.texts.Add("");
    shown.texts.Add("");
    shown.texts.Add("only one text");   // fewer texts than columns
    EXPECT_EQ(1, list.AddData(shown));
    // Four records in the list plus shown make 5; the fifth row's copy is a plain Record and is
    // not counted.
    EXPECT_EQ(5, liveRecords) << "a copy (of the plain record type) was added";
    EXPECT_EQ(5, list.GetItemCount());
    Record out;
    ASSERT_EQ(4, list.GetData(4, &out));
    EXPECT_EQ(3, out.texts.GetSize());
    EXPECT_STREQ("", list.GetItemText(4, 3));
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
    list.DeleteSelectData();
    EXPECT_EQ(3, list.GetItemCount());
    // Rows 1 and 3 ("b" and "d") are gone, leaving "a", "c" and shown. Deleting row 0 next takes
    // "a" and leaves 2.
    EXPECT_EQ(3, liveRecords);
    EXPECT_TRUE(list.DeleteData(0));
    EXPECT_EQ(2, liveRecords);
    // Rows the caller made directly have no record: nothing breaks on them.
    list.InsertItem(list.GetItemCount(), "plain");
    // A row without a record gives -1, the same answer as a row that does not exist.
    EXPECT_EQ(-1, list.GetData(list.GetItemCount() - 1, &out));
    Record replacement;
    replacement.texts.Add("z");
    EXPECT_EQ(0, list.SetData(list.GetItemCount() - 1, replacement));
    EXPECT_EQ(0, list.SetData(99, replacement));
    EXPECT_EQ(-1, list.GetData(-1, &out));
    EXPECT_FALSE(list.DeleteData(99));
    // Row 0 is now "c". Its column 2 showed "c", but the replacement has a single text, so that
    // cell must be cleared and not keep the old one.
    EXPECT_EQ(1, list.SetData(0, replacement));
    EXPECT_STREQ("z", list.GetItemText(0, 0));
    EXPECT_STREQ("", list.GetItemText(0, 2)) << "the texts a record lacks are emptied";
    list.DestroyWindow();
    EXPECT_EQ(1, liveRecords) << "only the caller's own record is left";
}

TEST_F(ReportListTest, RowsAreDrawnWithTheirBoxesIconAndColours)
{
    CPIMListCtrl list;
    Make(list);
    list.AddData(new CountedRecord("選択", 1, 1, RGB(255, 0, 0)));
    list.AddData(new CountedRecord("普通", 0, 2, RGB(255, 0, 0)));
    CountedRecord* few = new CountedRecord("短い");
    // Emptied before AddData, so the list never sees this record's texts and drawing meets columns
    // with nothing behind them.
    few->texts.RemoveAll();
    list.AddData(few);   // no texts at all
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    DibCanvas canvas(400, 60);
    for (int row = 0; row < 3; ++row) {
        CRect r(0, row * 19, 360, row * 19 + 19);
        // The state passed is 0 even for the selected row 0, so the highlight expected below can
        // only come from the list's own item state.
        DRAWITEMSTRUCT d = DrawRequest(ODT_LISTVIEW, list.m_hWnd, canvas.dc.m_hDC, r, ODA_DRAWENTIRE, 0);
        // DrawRequest leaves itemID at 0; without this line all three rectangles would show row 0.
        d.itemID = static_cast<UINT>(row);
        list.DrawItem(&d);
    }
    // The check box of a ticked row carries its tick, an unticked one is white there; the
    // mask colour of the picture never shows.
    EXPECT_EQ(RGB(0, 0, 0), canvas.Pixel(7, 9));
    EXPECT_EQ(RGB(255, 255, 255), canvas.Pixel(7, 19 + 9));
    // Covers columns 0 and 1 of all three rows: 20 + 20 pixels wide and 3 * 19 = 57 high.
    EXPECT_EQ(0, canvas.Count(CRect(0, 0, 40, 57), RGB(0, 128, 128)));
    // The selected row's text cells lie on the highlight colour and show the inverted text
    // colour; the other rows on the window colour, in the record's colour.
    CRect selectedText(41, 1, 160, 18), plainText(41, 20, 160, 37), emptyText(41, 39, 160, 56);
    // The rectangle holds 119 * 17 = 2023 pixels, so 500 leaves ample room for the text drawn over
    // the background.
    EXPECT_GT(canvas.Count(selectedText, SysColor(COLOR_HIGHLIGHT)), 500);
    // The record's RGB(255, 0, 0) inverted is RGB(0, 255, 255).
    EXPECT_GT(Near(canvas, selectedText, RGB(0, 255, 255)), 0);
    EXPECT_GT(canvas.Count(plainText, SysColor(COLOR_WINDOW)), 500);
    EXPECT_GT(Near(canvas, plainText, RGB(255, 0, 0)), 0);
    EXPECT_EQ(0, Near(canvas, emptyText, RGB(255, 0, 0))) << "a row without texts draws empty cells";
    // The icon column shows the icon picture (its pixels, mask left out).
    HBITMAP icon = LoadBitmapA(GetModuleHandleA("VEMOParts.dll"), MAKEINTRESOURCEA(833));
    ASSERT_NE(nullptr, icon);
    int same = 0, painted = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            COLORREF c = BitmapPixel(icon, x, y);
            if (c == RGB(0, 128, 128))
                continue;
            ++painted;
            // Column 1 starts at x = 20 and row 1 at y = 19; row 1 is used because it is not
            // selected.
            same += canvas.Pixel(20 + x, 19 + y) == c;
        }
    DeleteObject(icon);
    // If every pixel had the mask colour, the comparison below would pass as 0 == 0.
    EXPECT_GT(painted, 0);
    EXPECT_EQ(painted, same);
}

// Hosts make lists (and derive their own) and rows by the members they know of: nothing of
// the library's own may lie among them, and a row's fields lie where a host reads them.
TEST(ReportListObjects, LaidOutByTheirMembers)
{
    // icon bitmap, widths, column count, report flag, three image lists, options, three
    // bitmaps, subclassed flag, icon and check columns, offset, header object and window,
    // current row
    EXPECT_EQ(sizeof(CListCtrl) + sizeof(UINT) + sizeof(CDWordArray) + sizeof(int) + sizeof(BOOL) +
                  3 * sizeof(CImageList) + sizeof(UINT) + 3 * sizeof(CBitmap) + sizeof(BOOL) + 3 * sizeof(int) +
                  sizeof(CPIMHeaderCtrl*) + sizeof(HWND) + sizeof(int),
              sizeof(CPIMListCtrl));
    // An added member in either class changes its size and fails here, even if it is private.
    EXPECT_EQ(sizeof(CHeaderCtrl) + 3 * sizeof(int) + sizeof(BOOL), sizeof(CPIMHeaderCtrl));
    Record r;
    auto at = [&](const void* field) { return static_cast<const char*>(field) - reinterpret_cast<const char*>(&r); };
    // Record has a virtual destructor, so a pointer to its virtual table comes before the first
    // field.
    const size_t vptr = sizeof(void*);
    EXPECT_EQ(vptr, static_cast<size_t>(at(&r.texts)));
    EXPECT_EQ(vptr + sizeof(CStringArray), static_cast<size_t>(at(&r.check)));
    EXPECT_EQ(vptr + sizeof(CStringArray) + 4, static_cast<size_t>(at(&r.value)));
    EXPECT_EQ(vptr + sizeof(CStringArray) + 8, static_cast<size_t>(at(&r.colour)));
    // The three 4-byte fields end the object with no padding. That fits 4-byte pointers; with
    // 8-byte alignment the size would be rounded up past this sum.
    EXPECT_EQ(vptr + sizeof(CStringArray) + 12, sizeof(Record));
}
