// The anniversary dialog on real windows: its modes, its fields checked as a table, what
// its parent gets, the questions on leaving with edits, the input method of its fields,
// and the host's resources left current.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PIMDColor.h"
#include "PIMIme.h"
#include "PIMMemorialAddDlg.h"
#include "PartsDll.h"
#include "PartsTestHost.h"
#include "PartsWindowTest.h"

namespace {

// The dialog's parent: copies every record it is sent, and notes the closing message.
class CMemorialParent : public CWnd {
public:
    // The record is held by value, so the checks can read it after the dialog that sent it has
    // closed or been deleted.
    struct Sent {
        WPARAM entry;
        MemorialData record;
    };
    std::vector<Sent> sent;
    std::vector<RecordedMessage> closed;

protected:
    // Both messages are answered here with 0 and go no further; the rest falls through to CWnd.
    // Nothing here deletes the dialog, so its object stays with the fixture even after the closing
    // message.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == static_cast<UINT>(MsgId[19])) {
            sent.push_back({wParam, *reinterpret_cast<MemorialData*>(lParam)});
            return 0;
        }
        if (message == static_cast<UINT>(MsgId[18])) {
            closed.push_back({"closed", wParam, lParam});
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The input method as the dialog leaves it.
BOOL g_imeOpen = FALSE;
// The handle is only a non-null marker: none of the fakes below look at it. A null window gets a
// null context.
HIMC WINAPI FakeContext(HWND h) { return h ? reinterpret_cast<HIMC>(0x1234) : nullptr; }
BOOL WINAPI FakeRelease(HWND, HIMC) { return TRUE; }
BOOL WINAPI FakeGetOpen(HIMC) { return g_imeOpen; }
// The only fake that changes anything. The tests read g_imeOpen after a focus change to see what
// the dialog last asked for.
BOOL WINAPI FakeSetOpen(HIMC, BOOL open)
{
    g_imeOpen = open;
    return TRUE;
}
BOOL WINAPI FakeGetConversion(HIMC, LPDWORD c, LPDWORD s)
{
    *c = *s = 0;
    return TRUE;
}
BOOL WINAPI FakeSetConversion(HIMC, DWORD, DWORD) { return TRUE; }
BOOL WINAPI FakeWindow(HIMC, LPCOMPOSITIONFORM) { return TRUE; }
LONG WINAPI FakeString(HIMC, DWORD, LPVOID, DWORD) { return 0; }
// The entries are positional and must keep the order of PIMImeFunctions. FakeWindow stands in two
// neighbouring places because both take a COMPOSITIONFORM and the tests look at neither.
const PIMImeFunctions kFakeIme = {FakeContext, FakeRelease,      FakeGetOpen, FakeSetOpen, FakeGetConversion,
                                  FakeSetConversion, FakeWindow, FakeWindow,  FakeString};

// The fixture owns the dialog through dlg. A test that deletes it midway must null the pointer or
// call Open again, or TearDown would delete it a second time.
class MemorialDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(-1, FirstInitPartsDLL());
        // Swapped before any dialog exists, so that even the first focus change on opening reaches
        // the fakes; the old table is kept for TearDown.
        previousIme = PimSetImeFunctions(&kFakeIme);
        // A visible window brought to the foreground, because the tests compare ::GetFocus() with
        // real controls.
        ASSERT_TRUE(parent.CreateEx(WS_EX_TOPMOST, nullptr, "anniversaries", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                    400, 300, nullptr, nullptr));
        parent.SetForegroundWindow();
    }
    void TearDown() override
    {
        // The dialog goes before its parent, since destroying a window takes its children and
        // owned windows with it. The input method table is put back only when both are gone, as
        // closing windows can still move the focus.
        delete dlg;
        parent.DestroyWindow();
        PimSetImeFunctions(&previousIme);
        // GetDlgItem hands out temporary CWnd objects, which MFC normally frees in idle time; no
        // idle loop runs here, so they are freed by hand.
        AfxDeleteTempMaps();
    }
    // An id of -1 with no record opens a new entry; an id of 0 or more comes with a record to
    // change. The pointer is simply overwritten, so a caller must delete an earlier dialog first.
    // A failed ASSERT leaves only this helper, not the calling test.
    void Open(MemorialData* record, int id)
    {
        dlg = new CPIMMemorialAddDlg(&parent);
        ASSERT_TRUE(dlg->Create(record, id));
        ASSERT_NE(nullptr, dlg->GetSafeHwnd());
    }
    // Ids used throughout: 1001 and 1003 choose the month-and-day and the week mode, 1005 and 1006
    // are month and day, 1007 and 1008 month and week, 1009 the weekday list, 1010 the name, 1011
    // the holiday box.
    CWnd* Item(int id) { return dlg->GetDlgItem(id); }
    std::string Text(int id)
    {
        CString s;
        Item(id)->GetWindowText(s);
        return s.GetString();
    }
    // BM_CLICK runs the button's own press, so its check state changes and the dialog is notified
    // as by a mouse click.
    void Click(int id)
    {
        Item(id)->SendMessage(BM_CLICK);
        PumpMessages();
    }
    // Sends the notification straight to the dialog, leaving the button out. The focus is not
    // moved to the button, so where it ends up is the dialog's doing.
    void Command(int id)
    {
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)->GetSafeHwnd()));
        PumpMessages();
    }
    // Types text into an edit as the user's keys would leave it.
    void Type(int id, const char* text)
    {
        // The cast is good enough for a temporary CWnd because SetSel and ReplaceSel only send
        // messages to its handle. Selecting everything first makes the text replace the old one
        // instead of joining it.
        CEdit* edit = static_cast<CEdit*>(Item(id));
        edit->SetSel(0, -1);
        edit->ReplaceSel(text, TRUE);
    }
    bool Enabled(int id) { return Item(id)->IsWindowEnabled() != FALSE; }
    int ComboCount() { return static_cast<int>(Item(1009)->SendMessage(CB_GETCOUNT)); }
    int ComboSelection() { return static_cast<int>(Item(1009)->SendMessage(CB_GETCURSEL)); }

    CMemorialParent parent;
    CPIMMemorialAddDlg* dlg = nullptr;
    PIMImeFunctions previousIme;
};

}  // namespace

// A new anniversary opens in the month-and-day mode with the week fields disabled and the
// weekday list showing a blank eighth item, disabled; the host's resources stay current.
TEST_F(MemorialDlgTest, NewOpensInDayMode)
{
    // Read before the dialog opens, to be compared once its template and strings have been loaded.
    const HINSTANCE host = AfxGetResourceHandle();
    Open(nullptr, -1);
    EXPECT_EQ(host, AfxGetResourceHandle());
    CString caption;
    dlg->GetWindowText(caption);
    EXPECT_STREQ("記念日新規追加", caption.GetString());
    EXPECT_EQ(BST_CHECKED, dlg->IsDlgButtonChecked(1001));
    EXPECT_EQ(BST_UNCHECKED, dlg->IsDlgButtonChecked(1003));
    EXPECT_TRUE(Enabled(1005));
    EXPECT_TRUE(Enabled(1006));
    EXPECT_FALSE(Enabled(1007));
    EXPECT_FALSE(Enabled(1008));
    EXPECT_FALSE(Enabled(1009));
    EXPECT_EQ(8, ComboCount());
    // Indices 0 to 6 are the weekdays from Sunday on, so 7 is the blank item. Week mode drops it,
    // which brings the count to 7.
    EXPECT_EQ(7, ComboSelection());
    CString item;
    static_cast<CComboBox*>(Item(1009))->GetLBText(0, item);
    EXPECT_STREQ("日", item.GetString());
    EXPECT_EQ(Item(1005)->GetSafeHwnd(), ::GetFocus());
    EXPECT_FALSE(g_imeOpen);   // closed on a number field

    // The week mode and back, by the radio buttons.
    Click(1003);
    EXPECT_EQ(BST_UNCHECKED, dlg->IsDlgButtonChecked(1001));
    EXPECT_TRUE(Enabled(1007));
    EXPECT_FALSE(Enabled(1005));
    EXPECT_TRUE(Enabled(1009));
    EXPECT_EQ(7, ComboCount());
    EXPECT_EQ(Item(1007)->GetSafeHwnd(), ::GetFocus());
    Click(1001);
    EXPECT_EQ(BST_UNCHECKED, dlg->IsDlgButtonChecked(1003));
    EXPECT_EQ(8, ComboCount());
    EXPECT_EQ(Item(1005)->GetSafeHwnd(), ::GetFocus());

    // The name field opens the input method, leaving it closes it.
    Item(1010)->SetFocus();
    EXPECT_TRUE(g_imeOpen);
    Item(1006)->SetFocus();
    EXPECT_FALSE(g_imeOpen);
}

// The fields as a table: what is sent, or which text refuses it and where the focus goes.
TEST_F(MemorialDlgTest, FieldsChecked)
{
    struct Case {
        bool weekMode;
        const char* month;
        const char* day;      // or the week
        int weekday;          // list selection + 1, 0 for none
        const char* name;
        const char* refusal;  // nullptr: accepted
        // The control that must hold the focus after a refusal; accepted rows leave it 0 and it is
        // not looked at.
        int focus;
        // sentDay carries the day or, in week mode, the week; a sentWeekday of 0 marks a
        // month-and-day entry. So 5, 2, 2 is the second Monday of May. No year is involved, which
        // is why February 29 is accepted.
        int sentMonth, sentDay, sentWeekday;
    } cases[] = {
        {false, "2", "29", 0, "閏日", nullptr, 0, 2, 29, 0},
        {false, "12", "31", 0, "大晦日", nullptr, 0, 12, 31, 0},
        {false, "4", "31", 0, "a", "正しい日付ではありません。", 1006, 0, 0, 0},
        {false, "13", "1", 0, "a", "正しい日付ではありません。", 1005, 0, 0, 0},
        {false, "0", "1", 0, "a", "正しい日付ではありません。", 1005, 0, 0, 0},
        {false, "1a", "1", 0, "a", "正しい日付ではありません。", 1005, 0, 0, 0},
        {false, "123", "1", 0, "a", "正しい日付ではありません。", 1005, 0, 0, 0},   // past the field's limit
        {false, "", "5", 0, "a", "日付がありません。登録には日付の指定が必要です。", 1005, 0, 0, 0},
        {false, "5", "", 0, "a", "日付がありません。登録には日付の指定が必要です。", 1006, 0, 0, 0},
        {false, "5", "5", 0, "", "名称がありません。登録には名称が必要です。", 1010, 0, 0, 0},
        {true, "5", "2", 2, "母の日", nullptr, 0, 5, 2, 2},
        {true, "11", "5", 7, "a", nullptr, 0, 11, 5, 7},
        {true, "5", "6", 1, "a", "正しい日付ではありません。", 1008, 0, 0, 0},
        {true, "5", "0", 1, "a", "正しい日付ではありません。", 1008, 0, 0, 0},
        {true, "13", "2", 1, "a", "正しい日付ではありません。", 1007, 0, 0, 0},
        {true, "", "2", 1, "a", "日付がありません。登録には日付の指定が必要です。", 1007, 0, 0, 0},
        {true, "5", "", 1, "a", "日付がありません。登録には日付の指定が必要です。", 1008, 0, 0, 0},
        {true, "5", "2", 0, "a", "日付がありません。登録には日付の指定が必要です。", 1009, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.month) + " " + c.day + " " + c.name);
        // Made anew for each row, so the count of boxes starts from nothing every time.
        MessageBoxRecorder boxes(GetMessageBoxStatus, GetMessageBoxStyle);
        Open(nullptr, -1);
        if (c.weekMode)
            Click(1003);
        // Set as a paste past the fields' limit of two would leave them.
        Item(c.weekMode ? 1007 : 1005)->SetWindowText(c.month);
        Item(c.weekMode ? 1008 : 1006)->SetWindowText(c.day);
        // With 0 the list is left as the switch to week mode made it, and that must count as no
        // weekday chosen.
        if (c.weekday)
            Item(1009)->SendMessage(CB_SETCURSEL, c.weekday - 1);
        Type(1010, c.name);
        Command(IDOK);
        if (c.refusal) {
            // Fatal, because the next lines index the first box. The test then ends with dlg still
            // set, and TearDown deletes it.
            ASSERT_EQ(1u, boxes.boxes.size());
            EXPECT_EQ(c.refusal, boxes.boxes[0].text);
            EXPECT_EQ("Solvandra", boxes.boxes[0].caption);
            EXPECT_EQ(static_cast<UINT>(MB_ICONINFORMATION), boxes.boxes[0].style & MB_ICONMASK);
            EXPECT_EQ(Item(c.focus)->GetSafeHwnd(), ::GetFocus());
            EXPECT_TRUE(parent.sent.empty());
            EXPECT_TRUE(parent.closed.empty());
            EXPECT_TRUE(dlg->IsWindowVisible());
        } else {
            EXPECT_TRUE(boxes.boxes.empty());
            ASSERT_EQ(1u, parent.sent.size());
            const MemorialData& r = parent.sent[0].record;
            // The entry number is the id given to Open plus one: -1 gives 0 here, and 3 gives 4 in
            // LeavingWithEdits.
            EXPECT_EQ(0u, parent.sent[0].entry);
            EXPECT_EQ(0, r.year);
            EXPECT_EQ(c.sentMonth, r.month);
            EXPECT_EQ(c.sentDay, r.day);
            EXPECT_EQ(c.sentWeekday, r.weekday);
            EXPECT_STREQ(c.name, r.name.GetString());
            EXPECT_EQ(0, r.holiday);
            ASSERT_EQ(1u, parent.closed.size());
            // The low word is 707 and the high word the same entry number as above, 0 for a new
            // one.
            EXPECT_EQ(static_cast<WPARAM>(MAKEWPARAM(707, 0)), parent.closed[0].wParam);
            EXPECT_EQ(reinterpret_cast<LPARAM>(dlg), parent.closed[0].lParam);
        }
        parent.sent.clear();
        parent.closed.clear();
        delete dlg;
        dlg = nullptr;
    }
}

// A name longer than 49 bytes is cut, never inside a double-byte character; the holiday box
// is sent.
TEST_F(MemorialDlgTest, LongNamesAndTheHoliday)
{
    Open(nullptr, -1);
    std::string wide;
    for (int i = 0; i < 30; ++i)
        wide += "あ";
    // One byte and thirty double-byte characters make 61 bytes. The 49 that fit are the "a" and 24
    // whole characters, 1 + 48. SetWindowText is not held back by the edit's own text limit.
    Item(1010)->SetWindowText(("a" + wide).c_str());
    Item(1005)->SetWindowText("3");
    Item(1006)->SetWindowText("3");
    Click(1011);
    Command(IDOK);
    ASSERT_EQ(1u, parent.sent.size());
    EXPECT_EQ("a" + wide.substr(0, 48), std::string(parent.sent[0].record.name.GetString()));
    EXPECT_EQ(1, parent.sent[0].record.holiday);
}

// A change opens with the record's values; leaving it unedited asks nothing; edited, the
// dialog asks 851, and Yes sends the entry; No closes without sending; Cancel stays.
TEST_F(MemorialDlgTest, LeavingWithEdits)
{
    // Year 0, month 5, week 2, weekday 2 (Monday), name, holiday. The weekday being set is what
    // brings the dialog up in week mode, with list index 2 - 1 = 1 selected.
    Open(new MemorialData{0, 5, 2, 2, "母の日", 1}, 3);
    CString caption;
    dlg->GetWindowText(caption);
    EXPECT_STREQ("記念日変更", caption.GetString());
    EXPECT_EQ(BST_CHECKED, dlg->IsDlgButtonChecked(1003));
    EXPECT_EQ("5", Text(1007));
    EXPECT_EQ("2", Text(1008));
    EXPECT_EQ(1, ComboSelection());
    EXPECT_EQ("母の日", Text(1010));
    EXPECT_EQ(BST_CHECKED, dlg->IsDlgButtonChecked(1011));
    // Filling the fields from the record must not count as an edit, or every untouched dialog
    // would ask on leaving.
    EXPECT_EQ(0, dlg->ChkModify());
    {
        // The block ends this recorder before the rows below make their own.
        MessageBoxRecorder boxes(GetMessageBoxStatus, GetMessageBoxStyle);
        dlg->SendMessage(WM_CLOSE);
        PumpMessages();
        EXPECT_TRUE(boxes.boxes.empty());
        ASSERT_EQ(1u, parent.closed.size());
        EXPECT_EQ(static_cast<WPARAM>(MAKEWPARAM(707, 4)), parent.closed[0].wParam);
        EXPECT_TRUE(parent.sent.empty());
    }

    struct Case {
        int answer;
        bool sent, closed;
    } cases[] = {{IDCANCEL, false, false}, {IDNO, false, true}, {IDYES, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The dialog of the previous round is still held here, since Open does not free it.
        delete dlg;
        parent.closed.clear();
        parent.sent.clear();
        Open(new MemorialData{0, 5, 2, 2, "母の日", 1}, 3);
        Item(1009)->SendMessage(CB_SETCURSEL, 0);
        // CB_SETCURSEL does not notify the parent, so the message a user's choice would cause is
        // sent by hand.
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(1009, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(1009)->GetSafeHwnd()));
        EXPECT_EQ(1, dlg->ChkModify());
        MessageBoxRecorder boxes(GetMessageBoxStatus, GetMessageBoxStyle);
        // The answer must be set before the command, as the question is asked while the command is
        // being handled.
        boxes.Answer(c.answer);
        Command(IDCANCEL);
        ASSERT_EQ(1u, boxes.boxes.size());
        EXPECT_EQ("修正の途中です。このまま登録しますか？", boxes.boxes[0].text);
        EXPECT_EQ(563u, boxes.boxes[0].style);
        EXPECT_EQ(c.sent, !parent.sent.empty());
        EXPECT_EQ(c.closed, !parent.closed.empty());
        if (c.sent) {
            EXPECT_EQ(4u, parent.sent[0].entry);
            EXPECT_EQ(1, parent.sent[0].record.weekday);   // Sunday now
            // The month was not touched and must come back from the loaded record unchanged.
            EXPECT_EQ(5, parent.sent[0].record.month);
        }
    }

    // A new one, typed into: 850.
    delete dlg;
    Open(nullptr, -1);
    Type(1005, "7");
    MessageBoxRecorder boxes(GetMessageBoxStatus, GetMessageBoxStyle);
    boxes.Answer(IDCANCEL);
    Command(IDCANCEL);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ("入力の途中です。このまま登録しますか？", boxes.boxes[0].text);
    EXPECT_TRUE(dlg->IsWindowVisible());
}

// Empty text gives 0 and anything but one or two plain digits gives -1: a third digit, a letter, a
// blank, a sign, or a full-width digit. A leading zero is allowed, so "07" is 7.
TEST_F(MemorialDlgTest, NumberTexts)
{
    Open(nullptr, -1);
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"", 0}, {"7", 7}, {"07", 7}, {"31", 31}, {"123", -1}, {"1a", -1}, {" 1", -1}, {"-1", -1}, {"１", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.value, dlg->ChangeCharToInt(const_cast<char*>(c.text))) << c.text;
    EXPECT_STREQ("12", dlg->ChangeIntToChar(12).GetString());
}

// Hosts make the dialog in room its members add up to: nothing of the library's own may lie
// among them.
namespace {

// Repeats the dialog's members by type and order; the names are free to differ, since only types
// and order decide the layout. A member added to the dialog must be added here too, and hosts'
// allocations depend on the size.
struct MemorialByMembers : CDialog {
    CWnd* parent;
    CButton dayMode, weekMode;
    CEdit month, day, weekMonth, week;
    CComboBox weekday;
    CEdit name;
    CButton holiday;
    int recordId;
    CString enteredName;
    int enteredMonth, enteredDay, enteredWeekday, enteredHoliday;
    CString loadedName;
    int loadedMonth, loadedDay, loadedWeekday, loadedHoliday;
    int changed;
    HINSTANCE savedResource;
    MemorialData* record;
};

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
TEST(MemorialObjects, LaidOutByTheirMembers)
{
    EXPECT_EQ(sizeof(MemorialByMembers), sizeof(CPIMMemorialAddDlg));
    EXPECT_EQ(offsetof(MemorialByMembers, parent), offsetof(CPIMMemorialAddDlg, parentWnd));
    EXPECT_EQ(offsetof(MemorialByMembers, recordId), offsetof(CPIMMemorialAddDlg, recordId));
    EXPECT_EQ(offsetof(MemorialByMembers, record), offsetof(CPIMMemorialAddDlg, record));
}
#pragma GCC diagnostic pop
