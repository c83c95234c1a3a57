// CPIMTimeBarWindow: a narrow vertical window showing one day from a first to a last hour:
// an hour scale on the left, a morning and an afternoon background, the day's timed
// schedules as thin coloured bars in up to four columns, and the item being edited (the
// current tip) framed on top.
//
// The day's items come from the schedule-data library (CPIMDayScheduleData); the bar keeps
// its own copies in five lanes (PIMTimeBarItem.h): columns 0-2 for items that do not
// overlap one another, column 3 for the rest, and the overlaps among column 3's items drawn
// over them in the overlap colour.
//
// With the mouse the user scrolls the hours (dragging the hour scale), moves an edge of the
// current tip or the whole tip, or draws a new range on empty ground; a time tip (a
// balloon) follows the mouse, and Escape cancels. At the end of a drag the parent gets
// MsgId[2] by SendMessage: wParam the address of a pair {earlier time pointer, later time
// pointer} into this window's own anchorTime and movingTime (valid while the window
// lives), lParam 0. A double click on the bars sends MsgId[2] with the time at the point
// and an empty time, both valid during the call only.
//
// Everything runs on the host's user-interface thread.
#pragma once

#include <windows.h>

#include "CArray.h"
#include "CGdiObject.h"
#include "CPIMTime.h"
#include "CRect.h"
#include "CWnd.h"
#include "PIMTimeBarItem.h"
#include "PartsApi.h"

class CPIMBalloon;
class CPIMDayScheduleData;
class CWEXAObj;
class TimeBarLanes;

// The steps of the drag state machine; 2, 3 and 4 are also the drag states.
enum DRAG_TIME_ID {
    DRAG_TIME_HOVER = 0,
    DRAG_TIME_PRESS = 1,
    DRAG_TIME_SCROLL = 2,     // dragging the hour scale
    DRAG_TIME_RANGE = 3,      // an edge of the tip, or a new range
    DRAG_TIME_SHIFT = 4,      // the whole tip
    DRAG_TIME_RELEASE = 5,
    DRAG_TIME_CANCEL = 6,     // also the state after a cancel, until the release
};

class PARTS_API CPIMTimeBarWindow : public CWnd {
    DECLARE_DYNAMIC(CPIMTimeBarWindow)
public:
    // A range the bar cannot show (0 <= first < last <= 24) starts as 8-20.
    CPIMTimeBarWindow(long dbId, CWEXAObj* db, int filterMode, int firstHour, int lastHour);
    ~CPIMTimeBarWindow() override;

    // A range the bar cannot show is refused: the hours stay as they are.
    void SetTimeRange(int first, int last);
    void SetCurrentDate(CPIMTime date);                 // the day, at 00:00
    // The day's items from data, or, without data, read from the database for that day.
    // 1 when every item was placed.
    int InitData(CPIMTime date, CPIMDayScheduleData* data);
    // Another database: the range 8-20, the day, no current tip, its items read.
    int SetWEXADBID(long dbId, CPIMTime date);
    // Mode not 0: the filter mode (1: hidden items left out) and the items again from data;
    // mode 0 only repaints.
    int ChangeMode(int mode, CPIMDayScheduleData* data);
    // The lanes rebuilt from data's timed records of the current day (NULL: no items).
    // 1 when every item was placed, 0 when one could not be allocated.
    int LoadData(CPIMDayScheduleData* data);
    void DeleteData(int invalidate);
    // Places one item; 1 when placed, 0 out of memory. Its column through lane when given.
    int AddData(CPIMTime start, CPIMTime end, DWORD colour, long tipId, int* lane = nullptr);
    // The item being edited: start or end NULL when absent. The hours shown follow it.
    void SetCurrentTip(long tipId, CPIMTime* start, CPIMTime* end, DWORD colour);
    // The current tip's id (0 when none) and pointers to its times (NULL when absent).
    long GetCurrentTip(CPIMTime** start, CPIMTime** end, DWORD* colour);

    void CalculateObjectLocation();
    CPoint CalculateTimeToPosition(CPIMTime time);          // (0, y)
    CPoint CalculateTimeToPosition(int hour, int minute);
    CPIMTime CalculatePositionToTime(CPoint point);         // quarter hours
    CRect TimebarRect(CPIMTime a, CPIMTime b, int column);  // top <= bottom
    CPoint BarOffset(int column);                           // (x of the column, 0)
    CPoint BalloonPosition(CPIMTime time);                  // x of the drag column, y of the time
    // One hour later (delta >= 1) or earlier (delta < 0); 1.
    int wheelScroll(short delta);

    void DragTimeBar(DRAG_TIME_ID id, CPoint point);

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
    afx_msg BOOL OnQueryNewPalette();
    afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);

    CPIMTime currentDate;
    CWEXAObj* db;
    long dbId;
    int filterMode;
    CRect clientRect, scaleRect, barRect;
    int firstHour, lastHour;
    int savedFirstHour, savedLastHour;
    COLORREF amColour, pmColour, overlapColour;
    int pixelsPerHour, scaleWidth, topMargin;
    CPtrArray lanes[5];           // of CPIMTimeBarItem, owned
    CPIMTime noTime;              // 2099-12-31 23:59:59: no time
    int hasTip;
    long tipId;
    CPIMTime tipStart, tipEnd;
    DWORD tipColour;
    int tipLane;
    int dragState;                // 0 idle, 2, 3, 4 as DRAG_TIME_ID, 6 cancelled
    CPIMTime anchorTime, movingTime;
    DWORD dragColour;
    int dragLane;
    POINT pressPoint;
    int moved;                    // the drag changed something
    int buttonDown;
    CPIMBalloon* balloon;         // owned
    int cursorZone;               // 0, 708 over the hour scale, 710 dragging it
    HCURSOR scaleCursor;          // 712
    HCURSOR dragCursor;           // 714
    CPIMTime tipFirstStart, tipFirstEnd;   // 1901-01-01 until read

protected:
    DECLARE_MESSAGE_MAP()

    // The whole bar into dc, as OnPaint draws it.
    void DrawTimeBar(CDC* pDC);

private:
    bool UsableTip() const;
    bool TipSpansDays() const;
    void ShowTip(const CString& text, CPoint point);
    void HideTip();
    CString TimeText(const CPIMTime& time) const;
    CString RangeText(const CPIMTime& start, const CPIMTime& end) const;
    CFont* BarFont();
    // The rectangle of a bar clipped to the client and one pixel larger all round.
    CRect DirtyRect(const CPIMTime& a, const CPIMTime& b, int column);
    // Scrolls the hours to keep the earlier to the later time shown; the hours moved.
    int KeepRangeVisible(const CPIMTime& a, const CPIMTime& b, bool preferLater);
    void Hover(CPoint point);
    void Press(CPoint point);
    void ScrollMove(CPoint point);
    void RangeMove(CPoint point);
    void ShiftMove(CPoint point);
    void Cancel();
    void Release();
    void PutPointer(CPoint point);
    // The index of the lanes, kept beside the window: hosts make the bar by its members.
    TimeBarLanes& Lanes() const;
};
