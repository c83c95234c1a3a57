// Scenes of the time bar: a day with overlapping schedules and the current tip, and the
// current tip's end being dragged with its time tip.
#include <cstdlib>

#include "CPIMDayScheduleData.h"
#include "CWEXAObj.h"
#include "ClassLib.h"
#include "PIMTimeBarWindow.h"
#include "PartsDll.h"
#include "PictureHost.h"
#include "ScheduleTips.h"

namespace {

void Button(DWORD flag)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flag;
    SendInput(1, &in, sizeof in);
}

CPIMTime At(int hour, int minute = 0, int day = 10) { return CPIMTime(2024, 5, day, hour, minute, 0); }

// 10 May 2024: a morning of four overlapping schedules (two of them in column 3, their
// overlap red), an afternoon meeting, and an evening that runs past midnight.
struct TimeBarDay {
    CWEXAObj obj;
    long db;
    TimeBarDay() : db(obj.CreateDB("pictures"))
    {
        PutSchedule(obj, db, 0x202, At(9), At(12), 1);
        PutSchedule(obj, db, 0x202, At(10), At(12), 2);
        PutSchedule(obj, db, 0x202, At(10, 30), At(13), 3);
        PutSchedule(obj, db, 0x202, At(11), At(14));
        PutSchedule(obj, db, 0x202, At(10, 45), At(13, 30));
        PutSchedule(obj, db, 0x202, At(14, 30), At(15, 30), 2);
        PutSchedule(obj, db, 0x202, At(18, 30), At(1, 0, 11), 4);
    }
};

// A bar in its own frame with the day loaded and the tip 16:00-17:30 set.
CPIMTimeBarWindow* DayBar(const char* title, CWnd** frame)
{
    static TimeBarDay day;
    InitPartsDLL();
    *frame = PictureFrame(title, 130, 460);
    if (!*frame)
        return nullptr;
    auto* bar = new CPIMTimeBarWindow(day.db, &day.obj, 0, 8, 20);
    if (!bar->Create(nullptr, "bar", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 110, 418), *frame, 100))
        return nullptr;
    bar->SetWEXADBID(day.db, At(0));
    CPIMTime start = At(16), end = At(17, 30);
    bar->SetCurrentTip(1000, &start, &end, 0x2FF0000);
    (*frame)->SetForegroundWindow();
    return bar;
}

}  // namespace

PICTURE_SCENE(timebar_day, "CPIMTimeBarWindow: a day 8-20 with overlapping schedules (the overlap in column 3 red), one past midnight, and the current tip framed")
{
    CWnd* frame = nullptr;
    if (!DayBar("時間バー", &frame))
        return CRect();
    PicturePump(200);
    return PictureRectOf(frame);
}

PICTURE_SCENE(timebar_drag, "CPIMTimeBarWindow: the current tip's end dragged from 17:30 to 19:00, its time tip following")
{
    CWnd* frame = nullptr;
    CPIMTimeBarWindow* bar = DayBar("ドラッグ中", &frame);
    if (!bar)
        return CRect();
    PicturePump(200);
    // The user presses the end edge and drags it down to 19:00; the button is let go when
    // the program ends, after the picture.
    CPoint edge(bar->BarOffset(bar->tipLane).x, bar->CalculateTimeToPosition(17, 30).y);
    CPoint to(edge.x, bar->CalculateTimeToPosition(19, 0).y);
    bar->ClientToScreen(&edge);
    bar->ClientToScreen(&to);
    PictureMoveMouse(edge);
    Button(MOUSEEVENTF_LEFTDOWN);
    std::atexit([] { Button(MOUSEEVENTF_LEFTUP); });
    PicturePump(100);
    PictureMoveMouse(to);
    PicturePump(200);
    return PictureRectOf(frame);
}
