// The date combo in a dialog: its styles and edit, dates set and typed, the characters the
// edit takes, and the drop-down calendar opened and answered with posted mouse input.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CDialog.h"
#include "CalendarTestCells.h"
#include "ObjectLayout.h"
#include "PIMPopCal.h"
#include "PIMSingleCal.h"
#include "PIMTimeFormat.h"
#include "PartsDll.h"
#include "PartsTestHost.h"
#include "PartsWindowTest.h"

namespace {

const UINT kComboId = 500;

// An empty modeless dialog that records the notifications of its controls.
class CRecordingDialog : public CDialog {
public:
    BOOL Make()
    {
        struct alignas(4) Template {
            DLGTEMPLATE head;
            WORD menu, windowClass, title;
        };
        static const Template tpl = {{WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 0, 220, 160}, 0, 0, 0};
        return CreateIndirect(&tpl.head, nullptr);
    }
    std::vector<RecordedMessage> log;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE)
            log.push_back({"selchange", wParam, lParam});
        else if (message == static_cast<UINT>(MsgId[26]))
            log.push_back({"nodate", wParam, lParam});
        return CDialog::WindowProc(message, wParam, lParam);
    }
};

class PopCalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dialog.Make());
        combo.reset(new CPIMPopCal);
        ASSERT_TRUE(combo->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_OWNERDRAWFIXED | CBS_DROPDOWN,
                                  CRect(20, 20, 180, 140), &dialog, kComboId));
        PumpMessages();
    }
    void TearDown() override
    {
        combo.reset();
        dialog.DestroyWindow();
        PumpMessages();
    }
    std::string Shown()
    {
        CString text;
        combo->GetWindowText(text);
        return text.GetString();
    }
    // What the user typed, handed over as the edit does when the typing ends.
    void Type(const char* text)
    {
        CString typed(text);
        combo->SendMessage(static_cast<UINT>(MsgId[24]), 0, reinterpret_cast<LPARAM>(&typed));
        combo->SendMessage(static_cast<UINT>(MsgId[25]), 0, 0);
    }
    // A click as the system delivers it: the release goes to the window that has taken
    // the capture meanwhile, in its own coordinates.
    void Click(CWnd* w, CPoint at)
    {
        w->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        PumpMessages();
        HWND target = ::GetCapture() ? ::GetCapture() : w->GetSafeHwnd();
        CPoint p = at;
        ::MapWindowPoints(w->GetSafeHwnd(), target, &p, 1);
        ::PostMessageA(target, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        PumpMessages(50);
    }
    CPoint ButtonSquareCentre()
    {
        CRect client;
        combo->GetClientRect(&client);
        return CPoint(client.right - client.Height() / 2, client.Height() / 2);
    }
    RecordedMessage SelChange() const
    {
        return {"selchange", MAKEWPARAM(kComboId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->GetSafeHwnd())};
    }

    CRecordingDialog dialog;
    std::unique_ptr<CPIMPopCal> combo;
};


std::string LongDate(int y, int m, int d)
{
    return PIMTimeFormat("%#PIMDATE", CPIMTime(y, m, d, 0, 0, 0)).GetString();
}

}  // namespace

TEST_F(PopCalTest, StylesAndTheTypingEdit)
{
    EXPECT_EQ(static_cast<DWORD>(CBS_DROPDOWNLIST), combo->GetStyle() & 0x33);
    ASSERT_NE(nullptr, combo->edit);
    ASSERT_NE(nullptr, combo->edit->GetSafeHwnd());
    EXPECT_EQ(1012, combo->edit->GetDlgCtrlID());
    EXPECT_EQ(static_cast<DWORD>(ES_MULTILINE | ES_AUTOHSCROLL), combo->edit->GetStyle() & 0xFF);
    EXPECT_FALSE(combo->edit->IsWindowVisible());
    EXPECT_TRUE(combo->IsKindOf(RUNTIME_CLASS(CPIMPopCal)));
    EXPECT_EQ(0, combo->GetDroppedState());
    EXPECT_EQ(0, combo->CheckPopCalDate());
    EXPECT_EQ(0, combo->GetClearBtnState());
    combo->SetClearBtnState(1);
    EXPECT_EQ(1, combo->GetClearBtnState());
}

TEST_F(PopCalTest, SettingAndClearingTheDate)
{
    CPIMTime d(1999, 3, 5, 15, 0, 0);
    combo->SetDate(&d);
    EXPECT_EQ("1999年 3月 5日(金)", Shown());
    ASSERT_NE(nullptr, combo->GetDate());
    EXPECT_EQ(d, *combo->GetDate());
    EXPECT_EQ(1, combo->CheckPopCalDate());
    EXPECT_EQ(d, combo->GetPopCalDate());
    combo->SetDate(nullptr);
    EXPECT_EQ("", Shown());
    EXPECT_EQ(1, combo->GetCount());
    EXPECT_EQ(0, combo->GetCurSel());
    EXPECT_EQ(nullptr, combo->GetDate());
    EXPECT_TRUE(combo->GetPopCalDate().IsEmpty());
}

// Typed texts, each after the date 2001-02-03 was set: what the combo then holds and
// shows, and what its parent hears.
TEST_F(PopCalTest, TypedDates)
{
    struct Case {
        const char* typed;
        bool parsed;
        int y, m, d;
    } cases[] = {
        {"2024/05/09", true, 2024, 5, 9},
        {"2024/5/9", true, 2024, 5, 9},
        {"2099/12/31", true, 2099, 12, 31},
        {"2024", true, 2024, 1, 1},          // completed to 2024/1/1
        {"2024/5", true, 2024, 5, 1},        // completed to 2024/5/1
        {"2024/10", true, 2024, 10, 1},      // completed to 2024/10/1
        {"2024/010", true, 2024, 10, 3},     // long enough to be read: the day of the date set
        {"24/5", false, 0, 0, 0},            // completed, still too short
        {"", false, 0, 0, 0},                // "/1/1" is no date
        {"2024/13/1", false, 0, 0, 0},
        {"2024/2/30", false, 0, 0, 0},
        {"1900/12/31", false, 0, 0, 0},
        {"2100/1/1", false, 0, 0, 0},
        {"2024/5/9/1", false, 0, 0, 0},
        {"12345/1/1", false, 0, 0, 0},
        {"2024/5/", false, 0, 0, 0},
        {"2024//9", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CPIMTime before(2001, 2, 3, 0, 0, 0);
        combo->SetDate(&before);
        dialog.log.clear();
        Type(c.typed);
        if (c.parsed) {
            ASSERT_NE(nullptr, combo->GetDate()) << c.typed;
            EXPECT_EQ(CPIMTime(c.y, c.m, c.d, 0, 0, 0), *combo->GetDate()) << c.typed;
            EXPECT_EQ(LongDate(c.y, c.m, c.d), Shown()) << c.typed;
            EXPECT_EQ(std::vector<RecordedMessage>{SelChange()}, dialog.log) << c.typed;
        } else {
            EXPECT_EQ(nullptr, combo->GetDate()) << c.typed;
            EXPECT_EQ(before, combo->GetPopCalDate()) << c.typed << ": the old date stays behind";
            EXPECT_EQ("", Shown()) << c.typed << ": no date set, none shown";
            EXPECT_EQ((std::vector<RecordedMessage>{{"nodate", 0, 0}}), dialog.log) << c.typed;
        }
    }
}

// Digits and "/" only, ten at the most; control characters go through.
TEST_F(PopCalTest, CharactersTheEditTakes)
{
    CPIMPopEditDate* edit = combo->edit;
    edit->ShowWindow(SW_SHOW);
    const char* typed = "2024a/05x/09/12";
    for (const char* p = typed; *p; ++p)
        edit->SendMessage(WM_CHAR, static_cast<unsigned char>(*p), 1);
    CString text;
    edit->GetWindowText(text);
    EXPECT_STREQ("2024/05/09", text);
    edit->SendMessage(WM_CHAR, VK_BACK, 1);
    edit->SendMessage(WM_CHAR, '8', 1);
    edit->GetWindowText(text);
    EXPECT_STREQ("2024/05/08", text);
    edit->SendMessage(WM_CHAR, 0x82, 1);   // the lead byte of a full-width digit
    edit->GetWindowText(text);
    EXPECT_STREQ("2024/05/08", text);
}

// A click on the text part shows the edit with the date; the end of the typing hands the
// text to the combo.
TEST_F(PopCalTest, ClickOnTheTextTypesADate)
{
    CPIMTime d(2010, 7, 4, 0, 0, 0);
    combo->SetDate(&d);
    dialog.log.clear();
    Click(combo.get(), CPoint(10, 8));
    CPIMPopEditDate* edit = combo->edit;
    ASSERT_TRUE(edit->IsWindowVisible());
    EXPECT_EQ(edit->GetSafeHwnd(), ::GetFocus());
    EXPECT_EQ(1, edit->editing[0]);
    CString text;
    edit->GetWindowText(text);
    EXPECT_STREQ("2010/07/04", text);
    EXPECT_EQ(0, edit->GetSel() & 0xFFFF);
    EXPECT_EQ(10, static_cast<int>(HIWORD(edit->GetSel())));
    for (const char* p = "2011/8/9"; *p; ++p)
        edit->SendMessage(WM_CHAR, static_cast<unsigned char>(*p), 1);
    edit->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    PumpMessages();
    EXPECT_FALSE(edit->IsWindowVisible());
    ASSERT_NE(nullptr, combo->GetDate());
    EXPECT_EQ(CPIMTime(2011, 8, 9, 0, 0, 0), *combo->GetDate());
    EXPECT_EQ(LongDate(2011, 8, 9), Shown());
    ASSERT_FALSE(dialog.log.empty());
    EXPECT_EQ(SelChange(), dialog.log.back());
}

// The dialog's user opens the calendar with a click on the button square and picks a day:
// the calendar closes, the combo shows the day and tells its parent.
TEST_F(PopCalTest, PickingADayInTheDropDownCalendar)
{
    CPIMTime d(2024, 5, 9, 0, 0, 0);
    combo->SetDate(&d);
    dialog.log.clear();
    Click(combo.get(), ButtonSquareCentre());
    ASSERT_EQ(1, combo->GetDroppedState());
    CPIMSingleCal* cal = combo->dropDown;
    ASSERT_NE(nullptr, cal->GetSafeHwnd());
    EXPECT_EQ(cal->GetSafeHwnd(), ::FindWindowA(nullptr, "CalCtrl2"));
    EXPECT_TRUE(cal->IsWindowVisible());
    EXPECT_EQ(2024, cal->currentMonth.GetYear());
    EXPECT_EQ(5, cal->currentMonth.GetMonth());
    EXPECT_EQ(kComboId, cal->GetWindowID());

    Click(cal, CentreOfDay(*cal, 21));
    EXPECT_EQ(0, combo->GetDroppedState());
    EXPECT_EQ(nullptr, ::FindWindowA(nullptr, "CalCtrl2"));
    ASSERT_NE(nullptr, combo->GetDate());
    EXPECT_EQ(CPIMTime(2024, 5, 21, 0, 0, 0), *combo->GetDate());
    EXPECT_EQ(LongDate(2024, 5, 21), Shown());
    EXPECT_EQ(std::vector<RecordedMessage>{SelChange()}, dialog.log);
}

// Clearing and cancelling close the calendar and are reported as changes too; an answer
// that does not point at the open calendar's day changes nothing.
TEST_F(PopCalTest, ClearingCancellingAndForeignAnswers)
{
    CPIMTime d(2024, 5, 9, 0, 0, 0);
    combo->SetClearBtnState(1);
    combo->SetDate(&d);
    combo->ShowDropDown(1);
    ASSERT_NE(nullptr, combo->dropDown);
    EXPECT_EQ(1, combo->dropDown->clearEnabled);
    dialog.log.clear();
    combo->dropDown->SendMessage(WM_COMMAND, PIMCAL_CMD_CLEAR, 0);
    PumpMessages();
    EXPECT_EQ(0, combo->GetDroppedState());
    EXPECT_EQ(nullptr, combo->GetDate());
    EXPECT_EQ("", Shown());
    EXPECT_EQ(std::vector<RecordedMessage>{SelChange()}, dialog.log);

    combo->SetDate(&d);
    combo->ShowDropDown(1);
    dialog.log.clear();
    CPIMTime elsewhere(2030, 1, 1, 0, 0, 0);
    combo->PostMessage(static_cast<UINT>(MsgId[21]), kComboId << 16, reinterpret_cast<LPARAM>(&elsewhere));
    PumpMessages();
    EXPECT_EQ(0, combo->GetDroppedState());
    EXPECT_EQ(d, *combo->GetDate());
    EXPECT_EQ(std::vector<RecordedMessage>{SelChange()}, dialog.log);

    combo->ShowDropDown(1);
    dialog.log.clear();
    Click(combo->dropDown, CPoint(-40, 10));   // released outside: cancelled
    EXPECT_EQ(0, combo->GetDroppedState());
    EXPECT_EQ(d, *combo->GetDate());
    EXPECT_EQ(std::vector<RecordedMessage>{SelChange()}, dialog.log);
    // Answers with no calendar open are let go.
    dialog.log.clear();
    combo->SendMessage(static_cast<UINT>(MsgId[21]), 0, 0);
    EXPECT_TRUE(dialog.log.empty());
    EXPECT_EQ(d, *combo->GetDate());
}

// A combo narrower than the calendar gets one of at least 140 x 120 centred under it.
TEST_F(PopCalTest, CalendarCentredUnderANarrowCombo)
{
    CPIMPopCal narrow;
    ASSERT_TRUE(narrow.Create(WS_CHILD | WS_VISIBLE, CRect(60, 60, 140, 160), &dialog, 501));
    narrow.ShowDropDown(1);
    ASSERT_NE(nullptr, narrow.dropDown);
    CRect cal, box;
    narrow.dropDown->GetWindowRect(&cal);
    narrow.GetWindowRect(&box);
    EXPECT_EQ(140, cal.Width());
    EXPECT_LE(120, cal.Height());
    CRect client;
    narrow.GetClientRect(&client);
    CPoint below(client.Width() / 2 - 70, client.bottom);
    narrow.ClientToScreen(&below);
    EXPECT_EQ(below, cal.TopLeft());
    narrow.ShowDropDown(0);
    EXPECT_EQ(nullptr, narrow.dropDown);
}

// Hosts make these objects by the members they know of (a calendar of their own, a combo
// in a dialog): no member of the library's own may follow the last of them.
TEST(CalendarObjectsTest, NothingFollowsTheLastMember)
{
    std::unique_ptr<COneMonthCalCtrl> core(new COneMonthCalCtrl);
    std::unique_ptr<CPIMSingleCal> single(new CPIMSingleCal);
    std::unique_ptr<CPIMPopCal> combo(new CPIMPopCal);
    std::unique_ptr<CPIMPopEditDate> edit(new CPIMPopEditDate);
    EXPECT_EQ(sizeof(COneMonthCalCtrl), SizeEndingAt(core.get(), &core->db + 1));
    EXPECT_EQ(sizeof(CPIMSingleCal), SizeEndingAt(single.get(), &single->hotRect + 1));
    EXPECT_EQ(sizeof(CPIMPopCal), SizeEndingAt(combo.get(), &combo->edit + 1));
    EXPECT_EQ(sizeof(CPIMPopEditDate), SizeEndingAt(edit.get(), &edit->editing[2]));
}
