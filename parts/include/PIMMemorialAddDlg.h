// CPIMMemorialAddDlg: the modeless dialog (template 707) in which the user enters a new
// anniversary or changes one: a fixed month and day, or a month, week 1-5 and weekday, a
// name, and whether the day is a holiday.
//
// It stores nothing itself. For each accepted entry the window given to the constructor
// gets MsgId[19] by SendMessage: wParam the entry number given to Create plus 1 (0 for a new
// anniversary), lParam the address of the record (a MemorialData of PIMDColor.h: year 0,
// month, day or week, weekday 0 for a fixed date or 1-7 with 1 = Sunday, name, holiday 0 or
// 1), valid during the call. When the dialog ends, that window gets MsgId[18] by
// PostMessage: wParam MAKEWPARAM(707, entry number + 1), lParam the dialog; it then
// destroys the dialog (DestroyWindow, then delete).
//
// The library's own resources are current only while the dialog loads them (its template
// when it is made, its texts in message boxes), never in between, so the host's resources
// stay its own while the dialog is open. Runs on the host's user-interface thread.
#pragma once

#include <windows.h>

#include "CButton.h"
#include "CDialog.h"
#include "CString.h"
#include "PartsApi.h"

struct MemorialData;

enum { PIM_MEMORIAL_DIALOG = 707 };   // its template, and the low word of MsgId[18]

class PARTS_API CPIMMemorialAddDlg : public CDialog {
    DECLARE_DYNAMIC(CPIMMemorialAddDlg)
public:
    explicit CPIMMemorialAddDlg(CWnd* parent);
    ~CPIMMemorialAddDlg() override;

    // Makes the dialog for a record (taken over: deleted with the dialog; NULL: a new,
    // empty one) and its entry number (-1: a new anniversary). TRUE when it was made.
    BOOL Create(MemorialData* record, int recordId);

    BOOL OnInitDialog() override;
    void SetMemorialData();       // the controls from the record
    int GetMemorialData();        // the values from the controls; 1 when complete
    int ChkMemorialData();        // 1 when they make a date
    void SendMemorialData();
    int ChkModify();              // 1 when anything was edited
    void MemorialAddDlgClose();
    void EnableMonthAndDayMode();
    void EnableMonthAndWeekMode();
    CString ChangeIntToChar(int value);
    // The value of a text of one or two digits; 0 for an empty text, -1 for anything else.
    int ChangeCharToInt(char* text);

protected:
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnMemradio1();
    afx_msg void OnMemradio2();
    afx_msg void OnPaint();
    afx_msg void OnNumberSetFocus(UINT id);
    afx_msg void OnClose();
    afx_msg void OnChanged();
    afx_msg void OnNameSetFocus();
    afx_msg void OnNameKillFocus();
    DECLARE_MESSAGE_MAP()

public:
    CWnd* parentWnd;
    CButton dayModeRadio;         // 1001
    CButton weekModeRadio;        // 1003
    CEdit monthEdit;              // 1005
    CEdit dayEdit;                // 1006
    CEdit weekMonthEdit;          // 1007
    CEdit weekEdit;               // 1008
    CComboBox weekdayCombo;       // 1009
    CEdit nameEdit;               // 1010
    CButton holidayCheck;         // 1011
    int recordId;                 // -1: a new anniversary
    CString name;
    int month;
    int day;                      // or the week
    int weekday;                  // 0: a fixed date
    int holiday;
    CString loadedName;           // as the record came
    int loadedMonth, loadedDay, loadedWeekday, loadedHoliday;
    int changed;                  // the holiday box or the weekday was changed
    HINSTANCE savedResource;      // the host's resources when the dialog was made
    MemorialData* record;         // owned

private:
    // An information box of the library's text id, with the parent disabled meanwhile; the
    // focus then goes to control focusId. 0, for the callers' results.
    int Refuse(UINT textId, int focusId);
    int ParentedBox(UINT textId, UINT style, bool warning);
    // false for an empty edit; else value is its number, -1 when it is not one or two
    // digits.
    bool NumberIn(CEdit& edit, int* value);
};
