// Message boxes through the one replaceable entry, the data-access error messages and the
// Edit commands on the controls of a window.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CButton.h"
#include "CWinApp.h"
#include "ModuleState.h"
#include "PIMCommon.h"
#include "PartsDll.h"
#include "PartsResource.h"
#include "PartsTestHost.h"
#include "PartsWindowTest.h"

namespace {

// Reads one entry of the library's string table. The buffer starts empty, so an id the table lacks
// gives an empty string, and a text longer than 1023 bytes is cut. Expected texts elsewhere come
// through here, so they follow the table; StringTableHoldsTheTexts pins four of them to literals.
std::string LibraryText(UINT id)
{
    char text[1024] = "";
    LoadStringA(GetModuleHandleA("VEMOParts.dll"), id, text, sizeof text);
    return text;
}

// Puts n in place of the first "%d" only: with 759 and 30105 the line about the error number ends
// up showing 30105. A text that has no "%d" comes back unchanged, so a wrong id does not fail here
// but in the comparison.
std::string WithNumber(UINT id, long n)
{
    std::string t = LibraryText(id);
    size_t at = t.find("%d");
    return at == std::string::npos ? t : t.substr(0, at) + std::to_string(n) + t.substr(at + 2);
}

// Two separate top windows, so that the owner of a box (other) and the window disabled during it
// (main) can be told apart.
class PIMCommonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, but TearDown still runs.
        ASSERT_NE(-1, FirstInitPartsDLL());
        ASSERT_TRUE(main.CreateTop("main"));
        ASSERT_TRUE(other.CreateTop("other"));
        AfxGetApp()->m_pMainWnd = &main;
    }
    void TearDown() override
    {
        // The application lets go of the main window before it is destroyed, so its pointer never
        // outlives the window. One test has already set it to null by then, which does no harm.
        AfxGetApp()->m_pMainWnd = nullptr;
        other.DestroyWindow();
        main.DestroyWindow();
        // Drops the temporary wrappers that MFC otherwise clears in idle time.
        AfxDeleteTempMaps();
    }
    CRecordingWnd main, other;
};

TEST_F(PIMCommonTest, StringTableHoldsTheTexts)
{
    EXPECT_EQ("データがありません。", LibraryText(771));
    EXPECT_EQ("これ以上登録できません。\n途中中断します。", LibraryText(722));
    EXPECT_EQ("読み取り専用なので登録できません。", LibraryText(881));
    EXPECT_EQ("アプリケーションでは、回避できないエラーが発生しました。\n以下の情報を控えておいて下さい。\n\n"
              "情報：\nエラー番号は　%d です。",
              LibraryText(759));
}

// Each form of box: its style, caption, text and answer; the main window disabled while it
// is open and the library reporting the box meanwhile.
TEST_F(PIMCommonTest, BoxesCarryTheCaptionTheirStyleAndTheText)
{
    // The recorder is handed the library's two status functions so that it can ask them while a
    // box is open; after the call they are back at 0.
    MessageBoxRecorder rec(&GetMessageBoxStatus, &GetMessageBoxStyle);
    CPIMCommon common(&other);
    HINSTANCE before = AfxGetResourceHandle();
    struct Case {
        const char* what;
        int answer;
        // The call is held back in a lambda because the recorder must be given its answer before
        // the box opens.
        std::function<int()> call;
        // The expected style shows who decides what: the method sets the icon, the caller the
        // buttons. Warning with MB_YESNO | MB_ICONSTOP gives 0x30 + 0x4 = 0x34, the caller's stop
        // icon being lost; error with MB_OKCANCEL | MB_ICONQUESTION gives 0x10 + 0x1 = 0x11.
        UINT style;
        std::string text;
    } cases[] = {
        {"warn yes/no stop", IDYES, [&] { return common.WarnMessageBox(771, MB_YESNO | MB_ICONSTOP); }, 0x34, LibraryText(771)},
        {"error ok/cancel question", IDCANCEL,
         [&] { return common.ErrorMessageBox(771, MB_OKCANCEL | MB_ICONQUESTION); }, 0x11, LibraryText(771)},
        {"info", IDOK, [&] { return common.InfoMessageBox(722); }, 0x40, LibraryText(722)},
        {"system modal dropped", IDOK, [&] { return common.PimMessageBox(771, MB_OK | MB_SYSTEMMODAL | MB_ICONSTOP); },
         0x10, LibraryText(771)},
        {"high bits kept", IDOK, [&] { return common.WarnMessageBox(771, MB_DEFBUTTON2 | MB_OKCANCEL); },
         MB_DEFBUTTON2 | 0x31, LibraryText(771)},
        {"two inserts", IDNO, [&] { return common.TmpWarnMessageBox("「%1」を%2へ", MB_YESNO, "予定", "箱"); }, 0x34,
         "「予定」を箱へ"},
        // Only the place holders that have an insert are replaced.
        {"one insert", IDOK, [&] { return common.TmpInfoMessageBox("%1 と %2", "予定"); }, 0x40, "予定 と %2"},
        {"no inserts", IDOK, [&] { return common.TmpErrorMessageBox("%1 100%", MB_OK); }, 0x10, "%1 100%"},
    };
    for (const Case& c : cases) {
        rec.Answer(c.answer);
        EXPECT_EQ(c.answer, c.call()) << c.what;
        // Stops before back() is called on an empty list, which would be undefined.
        ASSERT_FALSE(rec.boxes.empty());
        const MessageBoxRecorder::Box& b = rec.boxes.back();
        EXPECT_EQ("Solvandra", b.caption) << c.what;
        EXPECT_EQ(c.style, b.style) << c.what;
        EXPECT_EQ(c.text, b.text) << c.what;
        EXPECT_EQ(other.m_hWnd, b.owner) << c.what;
        EXPECT_FALSE(b.mainEnabled) << c.what;
        EXPECT_EQ(1, b.reportedStatus) << c.what;
        EXPECT_EQ(c.style, b.reportedStyle) << c.what;
        // The library's texts are loaded with its own resources first, then the handle is
        // back to what it was before the box opens.
        EXPECT_EQ(before, b.resourceHandle) << c.what;
        EXPECT_TRUE(IsWindowEnabled(main.m_hWnd)) << c.what;
        EXPECT_EQ(0, GetMessageBoxStatus());
        EXPECT_EQ(0u, GetMessageBoxStyle());
    }
    EXPECT_EQ(before, AfxGetResourceHandle());
}

TEST_F(PIMCommonTest, MainWindowStateAroundTheBox)
{
    MessageBoxRecorder rec(&GetMessageBoxStatus, &GetMessageBoxStyle);
    // An already disabled main window stays disabled.
    main.EnableWindow(FALSE);
    CPIMCommon(&other).InfoMessageBox(771);
    EXPECT_FALSE(IsWindowEnabled(main.m_hWnd));
    // Enabled again by hand, since the box left it as it found it; otherwise the next check of
    // mainEnabled would see this leftover state and not what the box did.
    main.EnableWindow(TRUE);
    // The box of the main window itself does not disable its owner.
    CPIMCommon(&main).InfoMessageBox(771);
    EXPECT_TRUE(rec.boxes.back().mainEnabled);
    EXPECT_EQ(main.m_hWnd, rec.boxes.back().owner);
    // Without a served window the box has no owner; without a main window nothing is
    // disabled.
    CPIMCommon().InfoMessageBox(771);
    EXPECT_EQ(nullptr, rec.boxes.back().owner);
    // The main window is disabled here although the box has no owner: only a box owned by the main
    // window itself leaves it enabled.
    EXPECT_FALSE(rec.boxes.back().mainEnabled);
    AfxGetApp()->m_pMainWnd = nullptr;
    CPIMCommon().InfoMessageBox(771);
    EXPECT_EQ(nullptr, rec.boxes.back().owner);
    EXPECT_TRUE(IsWindowEnabled(main.m_hWnd));
}

// The error message of each data-access code: its text and the number it shows.
TEST_F(PIMCommonTest, DataAccessErrorMessages)
{
    MessageBoxRecorder rec(&GetMessageBoxStatus, &GetMessageBoxStyle);
    CPIMCommon common(&other);
    struct Case {
        // The three arguments of WexaErrMsgDisp. In the rows with code 0 the id picks the text,
        // and the value 3 appears nowhere in the result: 759 shows 30000. Otherwise the code picks
        // the text and, where there is a number, the base added to it: 108 gives 10000 + 108 =
        // 10108, 103 gives 20103, 105 gives 30105, and -4 gives 30000 - 4 = 29996.
        int code, id, value;
        std::string text;
    } cases[] = {
        {105, 0, 0, WithNumber(759, 30105)},
        {0, 759, 3, WithNumber(759, 30000)},
        {0, 771, 3, LibraryText(771)},
        {108, 0, 0, WithNumber(765, 10108)},
        {110, 0, 0, LibraryText(881)},
        {102, 0, 0, LibraryText(782)},
        {109, 0, 0, LibraryText(782)},
        {103, 0, 0, WithNumber(763, 20103)},
        {3005, 0, 0, WithNumber(763, 23005)},
        {104, 0, 0, WithNumber(759, 20104)},
        {3006, 0, 0, WithNumber(759, 23006)},
        {111, 0, 0, WithNumber(759, 10111)},
        {3002, 0, 0, WithNumber(759, 13002)},
        {107, 0, 0, LibraryText(770)},
        {114, 0, 0, LibraryText(749)},
        {115, 0, 0, LibraryText(891)},
        {711, 0, 0, LibraryText(891)},
        {301, 0, 0, LibraryText(771)},
        {707, 0, 0, LibraryText(771)},
        {705, 0, 0, LibraryText(722)},
        {708, 0, 0, LibraryText(756)},
        {3001, 0, 0, LibraryText(756)},
        {-4, 0, 0, WithNumber(759, 29996)},
    };
    for (const Case& c : cases) {
        common.WexaErrMsgDisp(c.code, c.id, c.value);
        ASSERT_FALSE(rec.boxes.empty());
        EXPECT_EQ(c.text, rec.boxes.back().text) << c.code;
        EXPECT_EQ(static_cast<UINT>(MB_ICONSTOP), rec.boxes.back().style) << c.code;
    }
    // The last row uses text 759, which has a place holder, so this shows that none is left in the
    // finished message.
    EXPECT_EQ(std::string::npos, rec.boxes.back().text.find("%d"));
    // A text without a number is shown as it stands.
    common.ErrorMessageBoxDec(881, MB_OKCANCEL, 5);
    EXPECT_EQ(LibraryText(881), rec.boxes.back().text);
    EXPECT_EQ(0x11u, rec.boxes.back().style);
}

// ---- Edit commands ----------------------------------------------------------------------

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

// One host window with a control of each kind, and a second window whose edit has the same
// identifier as the host's, so that a match by identifier alone would be noticed.
class EditCommandTest : public ::testing::Test {
protected:
    enum { ID_EDIT = 10, ID_COMBO, ID_LIST, ID_VIEW, ID_PIMLIST, ID_BUTTON, ID_SINGLELIST, ID_SINGLEVIEW };

    void SetUp() override
    {
        // A window class can be registered only once per process under a name, while SetUp runs
        // for each test. The static keeps the first result, and each test asserts it.
        static const bool registered = [] {
            WNDCLASSA wc = {};
            wc.lpfnWndProc = PlainProc;
            wc.hInstance = GetModuleHandleA(nullptr);
            // This window has only default behaviour, so the tests can tell how a suite list is
            // recognised and answered, not what such a list then does.
            wc.lpszClassName = "PIMBaseList";
            INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_LISTVIEW_CLASSES};
            InitCommonControlsEx(&icc);
            return RegisterClassA(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        ASSERT_TRUE(host.CreateTop("edit host", 500, 400, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
        ASSERT_TRUE(outside.CreateTop("outside"));
        edit = Make("Edit", "abc", ES_AUTOHSCROLL, ID_EDIT, host.m_hWnd);
        combo = Make("ComboBox", "", CBS_DROPDOWN, ID_COMBO, host.m_hWnd, 100);
        list = Make("ListBox", "", LBS_MULTIPLESEL, ID_LIST, host.m_hWnd, 60);
        singleList = Make("ListBox", "", 0, ID_SINGLELIST, host.m_hWnd, 60);
        view = Make(WC_LISTVIEWA, "", LVS_REPORT, ID_VIEW, host.m_hWnd, 60);
        singleView = Make(WC_LISTVIEWA, "", LVS_REPORT | LVS_SINGLESEL, ID_SINGLEVIEW, host.m_hWnd, 60);
        pimList = Make("PIMBaseList", "", 0, ID_PIMLIST, host.m_hWnd);
        button = Make("Button", "ok", BS_PUSHBUTTON, ID_BUTTON, host.m_hWnd);
        outsideEdit = Make("Edit", "zz", 0, ID_EDIT, outside.m_hWnd);
        // A CBS_DROPDOWN combo has its edit as a child window. It takes the focus and holds the
        // text, so the tests address it directly.
        comboEdit = GetWindow(combo, GW_CHILD);
        ASSERT_TRUE(comboEdit);
        SetWindowTextA(comboEdit, "combo");
        for (const char* s : {"a", "b", "c"}) {
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
            SendMessageA(singleList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        }
        for (HWND v : {view, singleView}) {
            // A report view shows its rows under columns, so the column goes in before the two
            // rows.
            LVCOLUMNA col = {};
            col.mask = LVCF_WIDTH;
            col.cx = 50;
            SendMessageA(v, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&col));
            for (int i = 0; i < 2; ++i) {
                LVITEMA item = {};
                item.mask = LVIF_TEXT;
                item.iItem = i;
                // The structure wants a non-const pointer, but inserting an item only reads the
                // text.
                item.pszText = const_cast<char*>("row");
                SendMessageA(v, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
            }
        }
    }
    void TearDown() override
    {
        outside.DestroyWindow();
        host.DestroyWindow();
        AfxDeleteTempMaps();
    }
    HWND Make(const char* cls, const char* text, DWORD style, int id, HWND parent, int height = 20)
    {
        // The position carries on from one call and one test to the next, in steps of 25 from 25
        // to 275 and then 0. A control 60 high therefore reaches over the next two places.
        static int y = 0;
        y = (y + 25) % 300;
        return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | WS_BORDER | style, 10, y, 120, height, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
    }
    std::string Text(HWND h)
    {
        char buf[64] = "";
        GetWindowTextA(h, buf, sizeof buf);
        return buf;
    }
    // The Edit commands take no control and act on the focused one, so this must come before them.
    // A failed assertion leaves only this helper; the calling test goes on.
    void Focus(HWND h)
    {
        SetForegroundWindow(host.m_hWnd);
        SetFocus(h);
        ASSERT_EQ(h, GetFocus());
    }
    // The wrapper may be a temporary one that lives until AfxDeleteTempMaps, so use it within the
    // statement and do not store it.
    static CWnd* W(HWND h) { return CWnd::FromHandle(h); }

    CRecordingWnd host, outside;
    HWND edit, combo, comboEdit, list, singleList, view, singleView, pimList, button, outsideEdit;
};

TEST_F(EditCommandTest, KindOfEachControl)
{
    CPIMCommon common(&host);
    struct Case { HWND h; int kind; const char* what; } cases[] = {
        {edit, 1, "edit"},
        {comboEdit, 2, "edit of a combo"},
        {combo, 3, "combo"},
        {list, 4, "list box"},
        {view, 5, "list view"},
        {pimList, 6, "suite list"},
        {button, 0, "button"},
        {outsideEdit, 0, "edit of another window"},
        {host.m_hWnd, 0, "the window itself"},
        {nullptr, 0, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.kind, common.FindEditMap(W(c.h))) << c.what;
    EXPECT_EQ(0, CPIMCommon().FindEditMap(W(edit)));
    // Listed identifiers are left alone; the combo's identifier decides for its edit.
    EXPECT_TRUE(common.ModifyEditMap(ID_COMBO, FALSE));
    EXPECT_FALSE(common.ModifyEditMap(ID_COMBO, FALSE));
    EXPECT_EQ(0, common.FindEditMap(W(comboEdit)));
    EXPECT_EQ(0, common.FindEditMap(W(combo)));
    EXPECT_EQ(1, common.FindEditMap(W(edit)));
    EXPECT_TRUE(common.ModifyEditMap(ID_COMBO, TRUE));
    EXPECT_FALSE(common.ModifyEditMap(ID_COMBO, TRUE));
    EXPECT_EQ(2, common.FindEditMap(W(comboEdit)));
    common.ModifyEditMap(ID_EDIT, FALSE);
    common.ModifyEditMap(ID_LIST, FALSE);
    EXPECT_EQ(0, common.FindEditMap(W(edit)));
    // Empties the whole list: the edit and the list box, both listed just above, have their kinds
    // back.
    common.InitEditMap();
    EXPECT_EQ(1, common.FindEditMap(W(edit)));
    EXPECT_EQ(4, common.FindEditMap(W(list)));
}

TEST_F(EditCommandTest, CommandsGoToTheFocusedControlUnlessListed)
{
    CPIMCommon common(&host);
    Focus(edit);
    common.ModifyEditMap(ID_EDIT, FALSE);
    // Everything is selected, so a cut that got through would empty the edit; the unchanged text
    // proves that it was stopped. The selection is still there for the second cut, which succeeds.
    SendMessageA(edit, EM_SETSEL, 0, -1);
    common.EditCut();
    EXPECT_EQ("abc", Text(edit));
    common.InitEditMap();
    common.EditCut();
    EXPECT_EQ("", Text(edit));
    EXPECT_NE(0, common.EditUndo());
    EXPECT_EQ("abc", Text(edit));
    // Copy and paste through the clipboard.
    EXPECT_EQ(1, common.EditSelectAll());
    DWORD s = 0, e = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    EXPECT_EQ(0u, s);
    EXPECT_EQ(3u, e);
    common.EditCopy();
    // Moves the caret to the end with nothing selected, so the paste appends and gives "abcabc".
    // With the selection still in place it would replace "abc" by itself and prove nothing.
    SendMessageA(edit, EM_SETSEL, 3, 3);
    common.EditPaste();
    EXPECT_EQ("abcabc", Text(edit));
    // The combo's edit: its combo's identifier in the map stops the command.
    Focus(comboEdit);
    common.ModifyEditMap(ID_COMBO, FALSE);
    SendMessageA(comboEdit, EM_SETSEL, 0, -1);
    common.EditCut();
    EXPECT_EQ("combo", Text(comboEdit));
    EXPECT_EQ(0, common.EditSelectAll());
    EXPECT_EQ(0, common.EditUndo());
    common.InitEditMap();
    common.EditCut();
    EXPECT_EQ("", Text(comboEdit));
}

TEST_F(EditCommandTest, SelectAllByKind)
{
    CPIMCommon common(&host);
    Focus(list);
    EXPECT_EQ(1, common.EditSelectAll());
    EXPECT_EQ(3, SendMessageA(list, LB_GETSELCOUNT, 0, 0));
    Focus(view);
    EXPECT_EQ(1, common.EditSelectAll());
    EXPECT_EQ(2, SendMessageA(view, LVM_GETSELECTEDCOUNT, 0, 0));
    Focus(singleView);
    // With single selection the command answers 0 and leaves the selection empty rather than
    // picking one row.
    EXPECT_EQ(0, common.EditSelectAll());
    EXPECT_EQ(0, SendMessageA(singleView, LVM_GETSELECTEDCOUNT, 0, 0));
    Focus(pimList);
    // The suite list has an answer of its own, neither the 1 of a completed selection nor the 0 of
    // a refused one.
    EXPECT_EQ(-1, common.EditSelectAll());
    Focus(button);
    EXPECT_EQ(0, common.EditSelectAll());
}

// The CanEdit questions answer non-zero when the command is not available.
TEST_F(EditCommandTest, AvailabilityOfTheCommands)
{
    CPIMCommon common(&host);
    // Equal start and end mean a caret without a selection, so there is nothing to cut or copy.
    SendMessageA(edit, EM_SETSEL, 1, 1);
    EXPECT_NE(0, common.CanEditCut(W(edit), 1));
    EXPECT_NE(0, common.CanEditCopy(W(edit), 1));
    SendMessageA(edit, EM_SETSEL, 0, 2);
    EXPECT_EQ(0, common.CanEditCut(W(edit), 1));
    EXPECT_EQ(0, common.CanEditCopy(W(edit), 2));
    // The edit still has "ab" selected, so the refusal comes from the kind passed in, not from the
    // control's state.
    EXPECT_NE(0, common.CanEditCut(W(edit), 3));
    EXPECT_NE(0, common.CanEditCopy(W(list), 4));
    // Paste follows the clipboard's text.
    ASSERT_TRUE(OpenClipboard(host.m_hWnd));
    // Emptying the clipboard first makes the refusal independent of whatever earlier tests or
    // programs left there.
    EmptyClipboard();
    CloseClipboard();
    EXPECT_NE(0, common.CanEditPaste(W(edit), 1));
    ASSERT_TRUE(OpenClipboard(host.m_hWnd));
    // The clipboard takes movable memory only. Four bytes hold "xy" and its terminator, and once
    // SetClipboardData succeeds the system owns the block, so it is not freed here.
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, 4);
    lstrcpyA(static_cast<char*>(GlobalLock(g)), "xy");
    GlobalUnlock(g);
    SetClipboardData(CF_TEXT, g);
    CloseClipboard();
    EXPECT_EQ(0, common.CanEditPaste(W(edit), 1));
    EXPECT_NE(0, common.CanEditPaste(W(combo), 3));
    // Undo follows the edit's own undo buffer.
    SendMessageA(edit, EM_EMPTYUNDOBUFFER, 0, 0);
    EXPECT_NE(0, common.CanEditUndo(W(edit), 1));
    SendMessageA(edit, EM_SETSEL, 0, 1);
    // TRUE makes the replacement undoable; with FALSE the undo buffer would stay empty and the
    // next check would fail. The text is now "qbc".
    SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("q"));
    EXPECT_EQ(0, common.CanEditUndo(W(edit), 1));
    // Select all, kind by kind.
    struct Case { HWND h; int kind; bool unavailable; const char* what; } cases[] = {
        {edit, 1, false, "edit with text"},
        {list, 4, false, "multiple-selection list"},
        {singleList, 4, true, "single-selection list"},
        {view, 5, false, "list view"},
        {singleView, 5, true, "single-selection view"},
        {pimList, 6, false, "suite list"},
        {nullptr, 6, true, "no suite list"},
        {combo, 3, true, "combo"},
        {button, 0, true, "button"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.unavailable, common.CanEditSelectAll(W(c.h), c.kind) != 0) << c.what;
    // Select all also depends on content: the same edit and list that passed above are refused
    // once they are empty.
    SetWindowTextA(edit, "");
    EXPECT_NE(0, common.CanEditSelectAll(W(edit), 1));
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    EXPECT_NE(0, common.CanEditSelectAll(W(list), 4));
}

TEST_F(EditCommandTest, EditMenuOverTheControl)
{
    CPIMCommon common(&host);
    RECT r;
    GetWindowRect(edit, &r);
    // Both points are in screen coordinates, as GetWindowRect gives them. The second is at the
    // same height but 5 pixels past the right edge, so only the horizontal position differs in
    // effect.
    CPoint inside(r.left + 2, r.top + 2), beyond(r.right + 5, r.top + 2);
    EXPECT_TRUE(common.CanEditMenu(W(edit), inside));
    EXPECT_FALSE(common.CanEditMenu(W(edit), beyond));
    GetWindowRect(combo, &r);
    EXPECT_FALSE(common.CanEditMenu(W(combo), CPoint(r.left + 2, r.top + 2)));   // kind 3
    GetWindowRect(button, &r);
    EXPECT_FALSE(common.CanEditMenu(W(button), CPoint(r.left + 2, r.top + 2)));
    GetWindowRect(pimList, &r);
    // The menu is allowed over the suite list as over an edit, while the combo itself is refused
    // although it has a kind.
    EXPECT_TRUE(common.CanEditMenu(W(pimList), CPoint(r.left + 2, r.top + 2)));
    EXPECT_FALSE(common.CanEditMenu(nullptr, inside));
}

TEST_F(EditCommandTest, PaletteAnswersWithoutAPaletteDisplay)
{
    CPIMCommon common(&host);
    // Null windows must be answered with FALSE before anything is asked of them.
    EXPECT_FALSE(common.QueryNewPalette(nullptr));
    EXPECT_FALSE(common.PaletteChanged(&host, nullptr));
    // The test display has more than 8 bits: nothing to realise.
    EXPECT_FALSE(common.QueryNewPalette(&host));
    EXPECT_FALSE(common.PaletteChanged(&outside, &host));
    EXPECT_FALSE(common.PaletteChanged(&host, &host));
}

}  // namespace
