// CPIMPopCal: a date field for dialogs, a drop-down list combo that shows one date (or
// nothing). A click on its button square opens a one-month calendar (CPIMSingleCal, kind 2)
// under it to pick a day, clear the date or cancel; a click on the text part lays an edit
// (CPIMPopEditDate) over it for typing the date as year/month/day.
//
// Every change is reported to the parent as WM_COMMAND with CBN_SELCHANGE (also a cancel
// of the calendar); a typed text that is no date, even completed to year/1/1 or
// year/month/1, leaves no date set, an empty field, and is reported as MsgId[26].
//
// Messages between the parts (all sent, on the thread of the combo): the edit sends the
// combo MsgId[24] (lParam the address of a CString with its text) and MsgId[25] (end of
// typing); the calendar posts MsgId[21] (its choice) to the combo.
#pragma once

#include <windows.h>

#include "CButton.h"
#include "CPIMTime.h"
#include "CRect.h"
#include "CString.h"
#include "PartsApi.h"

class CPIMSingleCal;
class CPIMPopEditDate;
class CWEXAObj;

class PARTS_API CPIMPopCal : public CComboBox {
    DECLARE_DYNAMIC(CPIMPopCal)
public:
    CPIMPopCal();
    ~CPIMPopCal() override;

    // A drop-down list combo without owner drawing, whatever the style asks.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void PreSubclassWindow() override;

    int InitCalendar(long dbId, CWEXAObj* db);          // for the calendar's holidays; 1
    void SetDate(CPIMTime* date);                       // NULL: no date
    CPIMTime* GetDate();                                // &date while a date is set, else NULL
    int CheckPopCalDate();                              // 1 while a date is set
    CPIMTime GetPopCalDate();
    void SetClearBtnState(int enabled);                 // the calendar's clear button
    int GetClearBtnState();
    int GetDroppedState();                              // 1 while the calendar is open
    void ShowDropDown(int show);

    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg LRESULT SetPopCalDateEdit(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT EndPopCalDateEdit(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCalSelectDate(WPARAM wParam, LPARAM lParam);

    CString typedText;            // the edit's last text
    int clearEnabled;
    CPIMTime date;
    CPIMTime* dateSet;            // &date while a date is set
    long dbId;
    CWEXAObj* db;
    CPIMSingleCal* dropDown;      // the open calendar (owned), NULL when closed
    int buttonRectKnown;
    RECT buttonRect;              // the button square, known from the first erase
    CPIMPopEditDate* edit;        // the typing edit (owned)

protected:
    DECLARE_MESSAGE_MAP()

private:
    void ShowDate(bool select);   // the list's one string: the date, or empty without one
    void NotifyChange();
    void PlaceEdit();
    CRect ButtonSquare();
};

// The typing edit of the date combo: digits and "/" only, at most ten characters.
class PARTS_API CPIMPopEditDate : public CEdit {
    DECLARE_DYNAMIC(CPIMPopEditDate)
public:
    CPIMPopEditDate();
    ~CPIMPopEditDate() override;

    // Ends the typing: hands the text to the combo (MsgId[24], then MsgId[25]) and hides.
    void KillPopCalEdit();
    // Takes the font of the combo's parent and shows the combo's date, all selected.
    void SetCalEditDate();

    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);

    int editing[2];               // set together while the user types

protected:
    DECLARE_MESSAGE_MAP()

private:
    void SendText(UINT message);
};
