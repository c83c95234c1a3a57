// The self-painting calendar: its two window kinds, layout, month commands, the day chosen
// with posted mouse input and the posted answers.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CalendarTestCells.h"
#include "PIMButton.h"
#include "PIMDC.h"
#include "PIMSingleCal.h"
#include "PartsDll.h"
#include "PartsTestHost.h"
#include "PartsWindowTest.h"

namespace {


class SingleCalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearHostProfile();
        ASSERT_TRUE(host.CreateTop("single calendar host", 500, 400));
        host.Watch(static_cast<UINT>(MsgId[21]), "select");
    }
    void TearDown() override
    {
        cal.reset();
        host.DestroyWindow();
        ClearHostProfile();
    }
    void Make(UINT kind, const CRect& rect = CRect(10, 10, 178, 150))
    {
        cal.reset(new CPIMSingleCal);
        ASSERT_TRUE(cal->Create(rect, &host, 321, kind));
        cal->SetDisplayDate(CPIMTime(2024, 5, 20, 0, 0, 0));
        PumpMessages();
        host.log.clear();
    }
    void Post(UINT message, WPARAM flags, CPoint at)
    {
        cal->PostMessage(message, flags, MAKELPARAM(at.x, at.y));
        PumpMessages();
    }

    CRecordingWnd host;
    std::unique_ptr<CPIMSingleCal> cal;
};

}  // namespace

TEST_F(SingleCalTest, KindsOfWindow)
{
    for (UINT bad : {0u, 3u, 7u}) {
        CPIMSingleCal none;
        EXPECT_FALSE(none.Create(CRect(0, 0, 100, 100), &host, 5, bad)) << bad;
        EXPECT_EQ(nullptr, none.GetSafeHwnd());
    }
    Make(1);
    EXPECT_EQ(0x56810000u, cal->GetStyle());
    CString name;
    cal->GetWindowText(name);
    EXPECT_STREQ("CalCtrl1", name);
    EXPECT_EQ(host.GetSafeHwnd(), ::GetParent(cal->GetSafeHwnd()));
    EXPECT_EQ(321u, cal->GetWindowID());
    EXPECT_EQ(1, cal->kind);
    EXPECT_EQ(1, cal->mode);
    EXPECT_EQ(0x5000000Bu, cal->buttonStyle);
    EXPECT_EQ(0xC0C0C0u, cal->titleColour);
    EXPECT_EQ(nullptr, cal->GetDisplayDate());

    Make(2, CRect(20, 30, 160, 150));
    // The system adds WS_CLIPSIBLINGS to every top-level window.
    EXPECT_EQ(0x90800000u, cal->GetStyle() & ~static_cast<DWORD>(WS_CLIPSIBLINGS));
    cal->GetWindowText(name);
    EXPECT_STREQ("CalCtrl2", name);
    EXPECT_EQ(static_cast<ULONG_PTR>(CS_SAVEBITS | CS_BYTEALIGNCLIENT),
              GetClassLongPtrA(cal->GetSafeHwnd(), GCL_STYLE));
    EXPECT_EQ(host.GetSafeHwnd(), ::GetWindow(cal->GetSafeHwnd(), GW_OWNER));
    CRect screen;
    cal->GetWindowRect(&screen);
    CPoint origin(20, 30);
    host.ClientToScreen(&origin);
    EXPECT_EQ(origin, screen.TopLeft());
    EXPECT_EQ(140, screen.Width());
}

// The title, header and day areas for the window's size, and the first day of the week
// from the host's setting (a value out of range gives Sunday).
TEST_F(SingleCalTest, LayoutAndFirstDayOfTheWeek)
{
    Make(1, CRect(0, 0, 210, 170));
    CRect client;
    cal->GetClientRect(&client);
    const int unit = (client.Height() - 5) / 7;
    EXPECT_EQ(CRect(10, unit, client.Width(), 2 * unit), CRect(cal->headerRect));
    EXPECT_EQ(CRect(10, 2 * unit, client.Width() - 10, client.Height() - 5), CRect(cal->daysRect));
    EXPECT_EQ(CRect(25, 3, client.Width() - 25, 15), CRect(cal->titleRect));
    EXPECT_EQ(0, cal->startDayOfWeek);
    Make(2);
    cal->GetClientRect(&client);
    EXPECT_EQ(CRect(40, 3, client.Width() - 25, 15), CRect(cal->titleRect));

    const struct {
        const char* setting;
        int start;
    } cases[] = {{"2", 1}, {"7", 6}, {"1", 0}, {"0", 0}, {"8", 0}, {"-3", 0}};
    for (const auto& c : cases) {
        WriteHostProfile("Main", "StartDayOfWeek", c.setting);
        Make(1);
        EXPECT_EQ(c.start, cal->startDayOfWeek) << c.setting;
    }
}

TEST_F(SingleCalTest, MonthButtonsStopAtTheRange)
{
    Make(1);
    cal->SetDisplayDate(CPIMTime(2024, 1, 31, 0, 0, 0));
    cal->SendMessage(WM_COMMAND, PIMCAL_CMD_NEXT, 0);
    EXPECT_EQ(CPIMTime(2024, 2, 29, 0, 0, 0), cal->currentMonth);   // the day cut to February's
    EXPECT_EQ(&cal->currentMonth, cal->GetDisplayDate());
    EXPECT_EQ(1, cal->monthChanged);
    cal->SendMessage(WM_COMMAND, PIMCAL_CMD_PREV, 0);
    cal->SendMessage(WM_COMMAND, PIMCAL_CMD_PREV, 0);
    EXPECT_EQ(CPIMTime(2023, 12, 29, 0, 0, 0), cal->currentMonth);

    cal->SetDisplayDate(CPIMTime(1901, 1, 15, 0, 0, 0));
    cal->SendMessage(WM_COMMAND, PIMCAL_CMD_PREV, 0);
    EXPECT_EQ(CPIMTime(1901, 1, 15, 0, 0, 0), cal->currentMonth);
    cal->SetDisplayDate(CPIMTime(2099, 12, 15, 0, 0, 0));
    cal->SendMessage(WM_COMMAND, PIMCAL_CMD_NEXT, 0);
    EXPECT_EQ(CPIMTime(2099, 12, 15, 0, 0, 0), cal->currentMonth);

    cal->CheckCalMonth(CPIMTime(2099, 12, 3, 0, 0, 0));
    EXPECT_EQ(0, cal->monthChanged);
    EXPECT_EQ(CPIMTime(2099, 12, 15, 0, 0, 0), cal->currentMonth);
    EXPECT_EQ(CPIMTime(2099, 11, 15, 0, 0, 0), cal->GetPrevMonth(cal->currentMonth));
}

// Press on one day, move to another, release: the day of the release is chosen and posted
// with the window identifier in the high word.
TEST_F(SingleCalTest, ChoosingADayWithTheMouse)
{
    Make(1);
    const CPoint on12 = CentreOfDay(*cal, 12), on14 = CentreOfDay(*cal, 14);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, on12);
    EXPECT_EQ(cal->GetSafeHwnd(), ::GetCapture());
    EXPECT_EQ(1, cal->tracking);
    EXPECT_EQ(CPIMTime(2024, 5, 12, 0, 0, 0), cal->hotDate);
    Post(WM_MOUSEMOVE, MK_LBUTTON, on14);
    EXPECT_EQ(CPIMTime(2024, 5, 14, 0, 0, 0), cal->hotDate);
    EXPECT_TRUE(CRect(cal->hotRect).PtInRect(on14));
    EXPECT_EQ(1, CPIMSingleCal::m_bHotShown);
    Post(WM_MOUSEMOVE, MK_LBUTTON, CPoint(2, 2));   // off the days
    EXPECT_EQ(0, CPIMSingleCal::m_bHotShown);
    Post(WM_MOUSEMOVE, MK_LBUTTON, on14);
    Post(WM_LBUTTONUP, 0, on14);
    EXPECT_EQ(nullptr, ::GetCapture());
    EXPECT_EQ(0, cal->tracking);
    EXPECT_EQ(CPIMTime(2024, 5, 14, 0, 0, 0), cal->selectedDate);
    ASSERT_EQ(1u, host.log.size());
    EXPECT_EQ((RecordedMessage{"select", 321u << 16, reinterpret_cast<LPARAM>(&cal->selectedDate)}), host.log[0]);
}

TEST_F(SingleCalTest, ReleaseOutsideAndClearing)
{
    Make(2, CRect(20, 30, 160, 150));
    Post(WM_LBUTTONDOWN, MK_LBUTTON, CentreOfDay(*cal, 9));
    Post(WM_LBUTTONUP, 0, CPoint(-30, 50));
    ASSERT_FALSE(host.log.empty());
    EXPECT_EQ((RecordedMessage{"select", 321u << 16, -1}), host.log[0]);
    EXPECT_EQ(nullptr, ::GetCapture());
    host.log.clear();
    cal->SendMessage(WM_COMMAND, PIMCAL_CMD_CLEAR, 0);
    PumpMessages();
    ASSERT_EQ(1u, host.log.size());
    EXPECT_EQ((RecordedMessage{"select", 321u << 16, 0}), host.log[0]);
    EXPECT_EQ(nullptr, cal->GetDisplayDate());
}

// A drop-down that loses the focus to a window that is not one of its own posts -1.
TEST_F(SingleCalTest, LosingTheFocusCancels)
{
    Make(2, CRect(20, 30, 160, 150));
    cal->SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(host.GetSafeHwnd()), 0);
    PumpMessages();
    ASSERT_FALSE(host.log.empty());
    for (const RecordedMessage& m : host.log)
        EXPECT_EQ((RecordedMessage{"select", 321u << 16, -1}), m);
}

// The title in its grey panel with the month, the days below it, drawn into a memory canvas.
TEST_F(SingleCalTest, TitleAndDaysDrawn)
{
    Make(1, CRect(0, 0, 210, 170));
    DibCanvas canvas(210, 170);
    {
        CPIMDC dc(&canvas.dc);
        cal->DrawCalTitle(&dc);
        cal->DrawBaseCalender(&dc);
    }
    const CRect title(cal->titleRect);
    EXPECT_EQ(RGB(0xC0, 0xC0, 0xC0), canvas.Pixel(title.left + 2, title.top + 2));
    EXPECT_EQ(RGB(0, 0, 0), canvas.Pixel(title.right - 1, title.bottom - 1));   // the frame's dark side
    int inked = 0;
    for (int x = title.left + 1; x < title.right - 1; ++x)
        for (int y = title.top + 1; y < title.bottom - 1; ++y)
            inked += canvas.Pixel(x, y) != RGB(0xC0, 0xC0, 0xC0);
    EXPECT_GT(inked, 5) << "the month's text";
    EXPECT_EQ(RGB(255, 255, 255), canvas.Pixel(cal->daysRect.left + 1, cal->daysRect.top + 1));
}

// The month buttons and, on a drop-down, the clear button: commands, places, sizes of their
// pictures, and the clear button disabled unless the combo enables it.
TEST_F(SingleCalTest, ButtonsOfBothKinds)
{
    Make(1, CRect(0, 0, 210, 170));
    CRect client;
    cal->GetClientRect(&client);
    struct Case {
        CWnd* button;
        int id, left;
    } child[] = {{cal->prevButton, PIMCAL_CMD_PREV, 10},
                 {cal->nextButton, PIMCAL_CMD_NEXT, client.right - 22}};
    for (const Case& c : child) {
        ASSERT_NE(nullptr, c.button);
        ASSERT_NE(nullptr, c.button->GetSafeHwnd());
        EXPECT_EQ(c.id, c.button->GetDlgCtrlID());
        EXPECT_EQ(0x5000000Bu, c.button->GetStyle() & 0xFFFF00FF);
        CRect r;
        c.button->GetWindowRect(&r);
        cal->ScreenToClient(&r);
        EXPECT_EQ(CRect(c.left, 3, c.left + 12, 15), r) << c.id;
    }
    EXPECT_EQ(nullptr, cal->clearButton);

    Make(2, CRect(20, 30, 180, 170));
    ASSERT_NE(nullptr, cal->clearButton);
    CWnd* clear = cal->clearButton;
    EXPECT_EQ(PIMCAL_CMD_CLEAR, clear->GetDlgCtrlID());
    EXPECT_FALSE(clear->IsWindowEnabled());   // no combo enabled it
    CRect r;
    clear->GetWindowRect(&r);
    cal->ScreenToClient(&r);
    EXPECT_EQ(CRect(25, 3, 37, 15), r);

    // A click on the next-month button as the user makes it.
    CWnd* next = cal->nextButton;
    next->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    next->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    PumpMessages(50);
    EXPECT_EQ(6, cal->currentMonth.GetMonth());
    EXPECT_EQ(&cal->currentMonth, cal->GetDisplayDate());
}
