/*
 * Checks wrappers for common controls, image lists and files against the real system. Each control
 * test makes its control as a child of a top-level window which the fixture creates before the
 * test and destroys after it. Values are set through the wrapper and read back through it, so
 * text, item data and object lookups are exercised both ways. The owner-draw test instead sends a
 * message to the parent and watches it arrive at the button. The file test needs no window and
 * works on one file in the temp directory.
 */
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "ClassLib.h"

namespace {

// Records its draw calls instead of painting, so a test can see that a WM_DRAWITEM sent to the
// parent ended in this very object, and with which state.
class COwnerButton : public CButton {
public:
    int draws = 0;
    UINT lastItemState = 0;
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        ++draws;
        lastItemState = dis->itemState;
    }
};

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without WS_VISIBLE the parent stays hidden. A failed assertion in SetUp makes gtest skip
        // the test body.
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr));
    }
    void TearDown() override
    {
        // The control objects local to a test body are already destructed here, so the parent
        // window goes after them.
        parent.DestroyWindow();
        AfxDeleteTempMaps();
    }
    CWnd parent;
};

TEST_F(ControlTest, ReportListItemsTextDataAndSelection)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &parent, 500));
    EXPECT_EQ(0, list.InsertColumn(0, "名前", LVCFMT_LEFT, 80));
    EXPECT_EQ(1, list.InsertColumn(1, "Memo", LVCFMT_LEFT, 120));
    CHeaderCtrl* header = list.GetHeaderCtrl();
    ASSERT_NE(nullptr, header);
    EXPECT_TRUE(header->IsKindOf(RUNTIME_CLASS(CHeaderCtrl))) << "a temporary of its own class";
    EXPECT_EQ(header, list.GetHeaderCtrl());
    {
        // The header belongs to the list and is used again below, so this object has to let go of
        // it before the scope ends.
        CHeaderCtrl own;
        ASSERT_TRUE(own.SubclassWindow(header->m_hWnd));
        EXPECT_EQ(&own, list.GetHeaderCtrl()) << "the permanent object once there is one";
        own.UnsubclassWindow();
    }
    EXPECT_EQ(2, header->GetItemCount());
    EXPECT_EQ(80, list.GetColumnWidth(0));
    for (int i = 0; i < 4; ++i) {
        CString name;
        name.Format("item%d", i);
        ASSERT_EQ(i, list.InsertItem(i, name));
        // The data marks the row itself, so that later checks can tell a row that moved from one
        // that stayed.
        list.SetItemData(i, static_cast<DWORD_PTR>(0x3000 + i));
    }
    // Long enough that a small fixed buffer would cut it; GetItemText has to return all 1000
    // characters.
    CString longText('m', 1000);
    EXPECT_TRUE(list.SetItemText(2, 1, longText));
    EXPECT_EQ(1000, list.GetItemText(2, 1).GetLength());
    EXPECT_STREQ("item3", list.GetItemText(3, 0));
    EXPECT_STREQ("", list.GetItemText(0, 1));
    EXPECT_EQ(4, list.GetItemCount());
    EXPECT_EQ(0x3002u, list.GetItemData(2));
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(2u, list.GetSelectedCount());
    std::string rows;
    // GetNextSelectedItem returns the current index and moves pos on, to null after the last one.
    // Rows 1 and 3 give "1" and then "3", so "13" checks the order as well.
    POSITION pos = list.GetFirstSelectedItemPosition();
    while (pos)
        rows += std::to_string(list.GetNextSelectedItem(pos));
    EXPECT_EQ("13", rows);
    EXPECT_TRUE(list.DeleteItem(1));
    // The row that was at index 2 has moved up and brought its data along.
    EXPECT_EQ(0x3002u, list.GetItemData(1));
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(nullptr, list.GetFirstSelectedItemPosition());
}

TEST_F(ControlTest, ImageListsAddReplaceRemove)
{
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 4));
    CDC screen;
    // The screen context only lends its colour format: bitmaps made compatible with a fresh memory
    // context would be monochrome.
    screen.Attach(GetDC(nullptr));
    CBitmap a, b;
    ASSERT_TRUE(a.CreateCompatibleBitmap(&screen, 32, 16));   // two images wide
    ASSERT_TRUE(b.CreateCompatibleBitmap(&screen, 16, 16));
    // A context from GetDC goes back through ReleaseDC, so the wrapper gives up the handle first.
    ReleaseDC(nullptr, screen.Detach());
    // Add returns the index of the first new image. The bitmap is 32 pixels wide and an image 16,
    // so it fills indices 0 and 1, and the next Add returns 2.
    EXPECT_EQ(0, images.Add(&a, RGB(0, 128, 128)));
    EXPECT_EQ(2, images.GetImageCount());
    EXPECT_EQ(2, images.Add(&b, RGB(0, 128, 128)));
    EXPECT_TRUE(images.Remove(0));
    EXPECT_EQ(2, images.GetImageCount());
    EXPECT_EQ(&images, CImageList::FromHandle(images.m_hImageList));
    // Kept as a plain value: after the second Create it serves for comparison and lookup, not as a
    // live list.
    HIMAGELIST first = images.m_hImageList;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 4));
    EXPECT_NE(first, images.m_hImageList);
    EXPECT_EQ(nullptr, CImageList::FromHandlePermanent(first)) << "the first list went with its handle";
    EXPECT_EQ(0, images.GetImageCount());
    EXPECT_EQ(0, images.Add(&b, RGB(0, 128, 128)));
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 100, 100), &parent, 501));
    EXPECT_EQ(nullptr, list.SetImageList(&images, LVSIL_SMALL));
    EXPECT_EQ(&images, list.GetImageList(LVSIL_SMALL));
    // A list view without LVS_SHAREIMAGELISTS destroys the image lists it still holds, so this one
    // is taken off while images still owns it.
    list.SetImageList(nullptr, LVSIL_SMALL);
}

TEST_F(ControlTest, OwnerDrawnButtonDrawsInItsOwnObject)
{
    COwnerButton button;
    ASSERT_TRUE(button.Create("b", WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 50, 20), &parent, 600));
    // Built by hand, as the system would send it to the parent. The parent has to find the
    // button's object from this data and pass the call on.
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = 600;
    dis.hwndItem = button.m_hWnd;
    dis.itemState = ODS_SELECTED;
    dis.hDC = GetDC(button.m_hWnd);
    EXPECT_EQ(TRUE, parent.SendMessage(WM_DRAWITEM, 600, reinterpret_cast<LPARAM>(&dis)));
    ReleaseDC(button.m_hWnd, dis.hDC);
    // At least one, which leaves room for draws the system requests by itself.
    EXPECT_GE(button.draws, 1);
    EXPECT_EQ(static_cast<UINT>(ODS_SELECTED), button.lastItemState);
}

TEST_F(ControlTest, ComboAndEdit)
{
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 100, 100), &parent, 700));
    // The style has no CBS_SORT, so strings are appended and the indices follow the order of the
    // calls.
    EXPECT_EQ(0, combo.AddString("一"));
    EXPECT_EQ(1, combo.AddString("two"));
    combo.SetItemData(1, 77);
    EXPECT_EQ(1, combo.SetCurSel(1));
    CString text;
    combo.GetLBText(0, text);
    EXPECT_STREQ("一", text);
    // There is no item 5. The string still holds the text of item 0, so finding it empty shows
    // that a failed read clears it.
    combo.GetLBText(5, text);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(77u, combo.GetItemData(combo.GetCurSel()));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | ES_AUTOHSCROLL, CRect(0, 0, 100, 20), &parent, 701));
    edit.SetWindowText("hello world");
    // The end is exclusive: 6 to 11 covers "world" in "hello world", which ReplaceSel then swaps
    // for "there".
    edit.SetSel(6, 11);
    int a = 0, b = 0;
    edit.GetSel(a, b);
    EXPECT_EQ(6, a);
    EXPECT_EQ(11, b);
    edit.ReplaceSel("there");
    edit.GetWindowText(text);
    EXPECT_STREQ("hello there", text);
}

TEST(FileTest, ReadWriteAndStatus)
{
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    CString path = CString(dir) + "classlib_file_test.bin";
    // A file left by an interrupted run would make the first status check succeed. The result is
    // ignored, since usually there is nothing to remove.
    CFile::Remove(path);
    CFileStatus st;
    EXPECT_FALSE(CFile::GetStatus(path, st));
    EXPECT_FALSE(CFile::GetStatus("", st));
    {
        CFile f;
        ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite));
        EXPECT_TRUE(f.Write("abcdef", 6));
        EXPECT_EQ(6u, f.GetLength());
    }
    // Five seconds of slack, because the file was written before this line and file times can be
    // coarser than the clock.
    CTime before = CTime::GetCurrentTime() - CTimeSpan(0, 0, 5, 0);
    ASSERT_TRUE(CFile::GetStatus(path, st));
    EXPECT_EQ(6, st.m_size);
    EXPECT_GE(st.m_mtime, before);
    EXPECT_NE(nullptr, strstr(st.m_szFullName, "classlib_file_test.bin"));
    CFile f(path, CFile::modeRead | CFile::shareDenyNone);
    ASSERT_NE(CFile::hFileNull, f.m_hFile);
    // Zeroed and larger than the data: the four bytes from offset 2 are followed by zeros, which
    // end the string for the comparison.
    char buf[8] = {0};
    EXPECT_EQ(2, f.Seek(2, CFile::begin));
    EXPECT_EQ(4u, f.Read(buf, sizeof buf));
    EXPECT_STREQ("cdef", buf);
    EXPECT_EQ(0u, f.Read(buf, sizeof buf));
    EXPECT_STREQ("classlib_file_test.bin", f.GetFileName());
    // Windows refuses to delete a file while a handle without delete sharing is open on it.
    f.Close();
    EXPECT_TRUE(CFile::Remove(path));
    CFile missing;
    EXPECT_FALSE(missing.Open(path, CFile::modeRead));
}

}  // namespace
