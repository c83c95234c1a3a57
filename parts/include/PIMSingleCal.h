// CPIMSingleCal: a complete one-month calendar that paints itself, with a title of the month,
// buttons for the previous and the next month and, as a drop-down, a clear button.
//
// Kind 1 is a child window ("CalCtrl1"); kind 2 a pop-up ("CalCtrl2") of a class of its own,
// owned by the window given to Create, which is the drop-down of a date combo. While the
// left button is held the day under the mouse is shown inverted; the choice is posted as
// MsgId[21] to the window given to Create (for a pop-up the system makes the top-level
// window its owner, so that window is kept for the purpose), else to the owner or the
// parent: wParam the window identifier in the high word, lParam the address of
// selectedDate for a chosen day, 0 for a clearing, -1 when the calendar closes without a
// choice (the button released outside it, the focus lost).
//
// Months run from January 1901 to December 2099; the month buttons do nothing past them.
#pragma once

#include <windows.h>

#include "CPIMTime.h"
#include "CRect.h"
#include "OneMonthCalCtrl.h"
#include "PartsApi.h"

class CDC;
class CFont;
class CPIMCalButton;
class CPIMDC;

// Commands of the calendar's buttons, also the identifiers of their bitmaps.
enum {
    PIMCAL_CMD_CLEAR = 709,      // bitmaps 709 (up), 711 (down); 835 when disabled
    PIMCAL_CMD_NEXT = 713,       // bitmaps 713, 715
    PIMCAL_CMD_PREV = 716,       // bitmaps 716, 717
};

class PARTS_API CPIMSingleCal : public COneMonthCalCtrl {
    DECLARE_DYNAMIC(CPIMSingleCal)
public:
    CPIMSingleCal();
    ~CPIMSingleCal() override;

    // kind 1: a child calendar, 2: a drop-down; any other kind makes no window (0).
    BOOL Create(const RECT& rect, CWnd* parent, UINT id, UINT kind);
    void SetDisplayDate(CPIMTime date);           // the month shown
    CPIMTime* GetDisplayDate();                   // &currentMonth after a month change, NULL after a clearing
    void SetWindowID(UINT id);
    UINT GetWindowID();
    CPIMTime GetPrevMonth(CPIMTime month);
    CPIMTime GetNextMonth(CPIMTime month);
    // Stores a month other than the one shown (monthChanged 1), else monthChanged 0.
    void CheckCalMonth(CPIMTime month);
    // Redraws after a month change, else blinks the calendar once.
    void UpdateCalendar();
    void PostMessageCalSelectDate(long value);
    BOOL CreateCalBtn(CPIMCalButton* button, CRect rect, UINT id, UINT pressedBitmap);
    void CreateCalTitleFont(CDC& dc, const CSize& size, CFont* target);
    void DrawCalTitle(CPIMDC* dc);
    BOOL PtInCalRect(CPoint screenPoint);         // within the window rectangle

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnClearDate();
    afx_msg void OnPrevMonth();
    afx_msg void OnNextMonth();
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);

    int kind;                     // 1 child, 2 drop-down
    UINT windowId;
    DWORD buttonStyle;            // visible owner-drawn child buttons
    int monthChanged;
    int tracking;                 // the left button is held
    int clearEnabled;
    CFont* titleFont;             // owned
    COLORREF titleColour;
    CPIMTime hotDate;             // the day under the mouse
    CPIMTime selectedDate;
    CPIMTime* displayDate;
    CPIMCalButton* prevButton;    // owned
    CPIMCalButton* nextButton;
    CPIMCalButton* clearButton;
    RECT titleRect;
    RECT hotRect;

    // Whether a hot cell is shown (one calendar tracks the mouse at a time).
    static int m_bHotShown;

protected:
    DECLARE_MESSAGE_MAP()

private:
    void RepaintCells(const RECT& a, const RECT* b);
};
