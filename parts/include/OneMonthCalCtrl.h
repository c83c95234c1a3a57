// COneMonthCalCtrl: one month as a grid of six weeks under a row of weekday names.
//
// The drawing and hit-testing core that a host places and paints itself (DrawBaseCalender
// into its own context, after setting mode, headerRect and daysRect). Days are numbered in
// red when the month's holiday mask (GetHolidayOfMonthBit of the database given to
// InitCalendar) marks them, in black otherwise, or in the colour of a date colour entry;
// today's cell is filled light blue; weekday names of weekly holidays are red.
//
// Cells: column width = daysRect width / 7, row height = daysRect height / 6. The first
// column shows weekday index startDayOfWeek (0 = Sunday); a month that fits in five rows (or
// four) starts in the second row.
//
// A left click is reported to the parent before the default handling: MsgId[0] with wParam
// the control (COneMonthCalCtrl*) and lParam the address of the click point in client
// coordinates, valid during the call.
#pragma once

#include <windows.h>

#include "CArray.h"
#include "CPIMTime.h"
#include "CRect.h"
#include "CWnd.h"
#include "PIMDColor.h"
#include "PartsApi.h"

class CDC;
class CFont;
class CPIMDC;
class CWEXAObj;

class PARTS_API COneMonthCalCtrl : public CWnd {
    DECLARE_DYNAMIC(COneMonthCalCtrl)
public:
    COneMonthCalCtrl();
    ~COneMonthCalCtrl() override;

    // The weekday names "日" to "土", index 0 = Sunday, refilled by every constructor.
    static char m_DayOfWeek[7][3];

    void InitCalendar(long dbId, CWEXAObj* db);
    void ChangeCalendar(long dbId);                  // and invalidates without erasing
    void SetCurrentMonth(CPIMTime month);            // and invalidates with erasing
    void SetStartDayOfWeek(int day);                 // 0-6; anything else stores 0

    // Days with a text colour of their own: yearly 0 on its year, month (1-12) and day;
    // yearly 1 with holiday 1 every year, on its month and day or, with a weekday, on its
    // week-number rule (day = the week 1-5). Entries are tried in order.
    void SetDateColor(MemorialData date, DWORD colour, int yearly);
    // Removes the first entry equal in year, month, day, weekday, holiday and yearly: 1, or
    // 0 when there is none.
    int UnSetDateColor(MemorialData date, int yearly);
    DWORD CheckColorDate(CPIMTime date);             // the entry's colour, 0 for none

    // The day font for a cell size, from the metrics of the font selected in dc.
    void CreateFitFont(CDC& dc, const CSize& cell, CFont* font);
    // The weekday row and the days of currentMonth (of the month of the data library's
    // time of that count for RedrawCalendar), text without background.
    void DrawBaseCalender(CPIMDC* dc);
    void RedrawCalendar(CPIMDC* dc, int value);
    void DrawDayOfWeek(CPIMDC* dc);
    void DrawAllDays(CPIMDC* dc, CPIMTime month);
    // 1 with the cell and date of the day under the point; 0 on an empty cell or outside.
    int GetPosOfRect(CPoint point, CRect* cell, CPIMTime* date);
    // Inverts the cells from the day of a to the day of b (either order) on the window.
    void InvertDayToDay(CPIMTime a, CPIMTime b);

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);

    // A date colour entry.
    struct DateColour {
        MemorialData date;
        COLORREF colour;
        int yearly;
    };

    int startDayOfWeek;
    CPIMTime today;
    RECT headerRect;
    CFont* font;                 // owned
    CPtrArray dateColours;       // DateColour*, owned
    RECT daysRect;
    int mode;                    // header look: 1 white, 6 grey, else no background
    CPIMTime currentMonth;
    long dbId;
    CWEXAObj* db;

protected:
    DECLARE_MESSAGE_MAP()
};
