// Scenes of the calendars: the one-month calendar on a month with weekly holidays, dated
// holidays and anniversaries, from Sunday and from Monday, the bare calendar core with its
// grey header, and the date combo with its calendar open.
#include "CWEXAObj.h"
#include "ClassLib.h"
#include "OneMonthCalCtrl.h"
#include "PIMDC.h"
#include "PIMPopCal.h"
#include "PIMSingleCal.h"
#include "PartsDll.h"
#include "PictureCanvas.h"
#include "PictureHost.h"

namespace {

// A database of May 2024: Saturdays and Sundays weekly holidays, dated holidays on Friday
// the 3rd and on Saturday the 4th (which makes it a working day), the second Monday and the
// 5th as holiday anniversaries, and an anniversary that is no holiday on the 22nd.
struct SceneData {
    CWEXAObj obj;
    long db;

    SceneData() : db(obj.CreateDB("pictures"))
    {
        obj.EstFileWriteLong(db, "Main", "HolidayOfWeek7", 1);
        Holiday(3);
        Holiday(4);
        Anniversary(nullptr, 5, 1);
        Anniversary("050202", 0, 1);
        Anniversary(nullptr, 22, 0);
    }
    void Holiday(int day)
    {
        obj.FukuroLockOpen(db, 0x3007);
        obj.ClearTip();
        obj.SetTipFlag(0x203);
        obj.SetDate(CPIMTime(2024, 5, day, 0, 0, 0));
        long id = 0;
        obj.PutTip(db, 0x3007, &id);
        obj.FukuroClose(db, 0x3007);
    }
    void Anniversary(const char* rule, int day, int holiday)
    {
        obj.FukuroLockOpen(db, 0x3008);
        obj.ClearTip();
        obj.SetTipFlag(0x204);
        obj.SetMemo("記念日");
        obj.SetHoliday(holiday);
        if (rule)
            obj.SetDayofWeek(rule);
        else
            obj.SetDate(CPIMTime(1990, 5, day, 0, 0, 0));
        long id = 0;
        obj.PutTip(db, 0x3008, &id);
        obj.FukuroClose(db, 0x3008);
    }
};

SceneData& Data()
{
    static SceneData data;
    InitPartsDLL();
    CPIMTime::FixTickCount(CPIMTime(2024, 5, 9, 10, 0, 0));
    InitGetHolidayOfMonthCash(data.db, &data.obj);
    return data;
}

CRect CalendarScene(const char* title, int startDay)
{
    SceneData& data = Data();
    CWnd* frame = PictureFrame(title, 240, 220);
    if (!frame)
        return CRect();
    auto* cal = new CPIMSingleCal;   // lives as long as the scene's program
    if (!cal->Create(CRect(10, 10, 218, 180), frame, 100, 1))
        return CRect();
    cal->InitCalendar(data.db, &data.obj);
    cal->SetStartDayOfWeek(startDay);
    cal->SetDisplayDate(CPIMTime(2024, 5, 9, 0, 0, 0));
    cal->Invalidate(TRUE);
    PicturePump(150);
    return PictureRectOf(frame);
}

}  // namespace

PICTURE_SCENE(calendar_single_from_sunday,
              "CPIMSingleCal, May 2024 from Sunday: weekly holidays (Sat, Sun), dated holidays on the 3rd "
              "and on Saturday the 4th (a working day then), holiday anniversaries on the 5th and the second "
              "Monday (13th); today the 9th")
{
    return CalendarScene("カレンダー（日曜始まり）", 0);
}

PICTURE_SCENE(calendar_single_from_monday, "CPIMSingleCal, the same month from Monday")
{
    return CalendarScene("カレンダー（月曜始まり）", 1);
}

PICTURE_SCENE(calendar_core_grey_header,
              "COneMonthCalCtrl painted by its host: header mode 6 (grey, the month of today), a date colour "
              "of the host's own on the 15th")
{
    SceneData& data = Data();
    CWnd* frame = PictureFrame("COneMonthCalCtrl", 300, 240);
    if (!frame)
        return CRect();
    auto* cal = new COneMonthCalCtrl;
    if (!cal->Create(nullptr, "", WS_CHILD, CRect(0, 0, 280, 210), frame, 101))
        return CRect();
    cal->InitCalendar(data.db, &data.obj);
    cal->mode = 6;
    cal->headerRect = CRect(0, 0, 280, 30);
    cal->daysRect = CRect(0, 30, 280, 210);
    MemorialData own = {2024, 5, 15, 0, "", 0};
    cal->SetDateColor(own, RGB(0, 128, 0), 0);
    cal->SetCurrentMonth(CPIMTime(2024, 5, 1, 0, 0, 0));
    auto* canvas = new CPictureCanvas([cal](CDC& dc, const CRect& r) {
        dc.FillSolidRect(&r, RGB(255, 255, 255));
        CPIMDC pim(&dc);
        cal->DrawBaseCalender(&pim);
    });
    if (!canvas->CreateIn(frame))
        return CRect();
    PicturePump(150);
    return PictureRectOf(frame);
}

PICTURE_SCENE(popcal_open, "CPIMPopCal with its calendar open under it (clear button enabled)")
{
    SceneData& data = Data();
    CWnd* frame = PictureFrame("日付", 260, 90);
    if (!frame)
        return CRect();
    auto* combo = new CPIMPopCal;
    if (!combo->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(40, 14, 210, 140), frame, 102))
        return CRect();
    combo->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    combo->InitCalendar(data.db, &data.obj);
    combo->SetClearBtnState(1);
    CPIMTime day(2024, 5, 9, 0, 0, 0);
    combo->SetDate(&day);
    PicturePump(100);
    combo->ShowDropDown(1);
    PicturePump(200);
    CRect all = PictureRectOf(frame);
    if (combo->dropDown) {
        const CRect cal = PictureRectOf(combo->dropDown);
        ::UnionRect(&all, &all, &cal);
    }
    all.InflateRect(4, 4);
    return all;
}
