// The anniversary dialog (see PIMMemorialAddDlg.h).
#include "PIMMemorialAddDlg.h"

#include "CDC.h"
#include "ModuleState.h"
#include "PIMCommon.h"
#include "PIMDColor.h"
#include "PIMIme.h"
#include "PartsDll.h"
#include "PartsGlobals.h"
#include "PartsResource.h"

namespace {

// Lets the user enter or change one anniversary, dated either by month and day or by a weekday in
// a numbered week of a month. Create takes over the record and opens the window; OnInitDialog
// attaches the controls and picks one of the two modes. OnOK reads the controls into members,
// checks them, copies them to the record and sends it to the parent, stopping at the first
// refusal. The weekday value tells the modes apart: 0 means month and day, while 1 to 7 means that
// day holds the week's number.
const int kDayRadio = 1001, kWeekRadio = 1003, kMonth = 1005, kDay = 1006, kWeekMonth = 1007, kWeek = 1008,
          kWeekday = 1009, kName = 1010, kHoliday = 1011;

// The longest name sent, in bytes.
const int kNameBytes = 49;

// The position plus one is the stored weekday: 月 at index 1 is kept as 2. Another order here would
// change the meaning of existing records.
const char* const kWeekdays[] = {"日", "月", "火", "水", "木", "金", "土"};

// Days of each month in any year: 29 February is an anniversary too.
const int kMonthDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// text cut to at most max bytes, never inside a double-byte character.
CString CutOnCharacter(const CString& text, int max)
{
    const char* p = text.GetString();
    int end = 0;
    for (int i = 0; p[i] && i < max;) {
        const int width = ::IsDBCSLeadByte(static_cast<BYTE>(p[i])) && p[i + 1] ? 2 : 1;
        // With 25 double-byte characters and max 49, i reaches 48 and the next character would end
        // at 50, so 48 bytes, 24 whole characters, are kept.
        if (i + width > max)
            break;
        i += width;
        end = i;
    }
    return text.Left(end);
}

}  // namespace

IMPLEMENT_DYNAMIC(CPIMMemorialAddDlg, CDialog)

BEGIN_MESSAGE_MAP(CPIMMemorialAddDlg, CDialog)
    ON_BN_CLICKED(1001, OnMemradio1)
    ON_BN_CLICKED(1003, OnMemradio2)
    ON_WM_PAINT()
    ON_CONTROL_RANGE(EN_SETFOCUS, 1005, 1008, OnNumberSetFocus)
    ON_WM_CLOSE()
    ON_BN_CLICKED(1011, OnChanged)
    ON_CBN_SELCHANGE(1009, OnChanged)
    ON_EN_SETFOCUS(1010, OnNameSetFocus)
    ON_EN_KILLFOCUS(1010, OnNameKillFocus)
END_MESSAGE_MAP()

CPIMMemorialAddDlg::CPIMMemorialAddDlg(CWnd* parent)
    : CDialog(PIM_MEMORIAL_DIALOG, parent), parentWnd(parent), recordId(-1), month(0), day(0), weekday(0),
      holiday(0), loadedMonth(0), loadedDay(0), loadedWeekday(0), loadedHoliday(0), changed(0),
      savedResource(AfxGetResourceHandle()), record(nullptr)
{
}

CPIMMemorialAddDlg::~CPIMMemorialAddDlg()
{
    // The window goes first, while the record and the control members attached to it still exist.
    if (m_hWnd)
        DestroyWindow();
    delete record;
}

BOOL CPIMMemorialAddDlg::Create(MemorialData* newRecord, int newRecordId)
{
    // The dialog owns its record. A repeated call with the same one must not free it; a different
    // one ends the life of the old.
    if (record != newRecord)
        delete record;
    // A new anniversary may come without a record: the entry is built in one of our own.
    record = newRecord ? newRecord : new MemorialData{0, 0, 0, 0, CString(), 0};
    recordId = newRecordId;
    changed = 0;
    // The template is the library's; the host's resources are current again at once.
    savedResource = AfxGetResourceHandle();
    CResourceScope own(g_hPartsInstance);
    return CDialog::Create(PIM_MEMORIAL_DIALOG, parentWnd);
}

BOOL CPIMMemorialAddDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    dayModeRadio.SubclassDlgItem(kDayRadio, this);
    weekModeRadio.SubclassDlgItem(kWeekRadio, this);
    monthEdit.SubclassDlgItem(kMonth, this);
    dayEdit.SubclassDlgItem(kDay, this);
    weekMonthEdit.SubclassDlgItem(kWeekMonth, this);
    weekEdit.SubclassDlgItem(kWeek, this);
    weekdayCombo.SubclassDlgItem(kWeekday, this);
    nameEdit.SubclassDlgItem(kName, this);
    holidayCheck.SubclassDlgItem(kHoliday, this);
    // The weekday list is filled here: the resource compiler has no initial list items.
    for (const char* w : kWeekdays)
        weekdayCombo.AddString(w);
    // A month, day or week is one or two digits.
    for (CEdit* e : {&monthEdit, &dayEdit, &weekMonthEdit, &weekEdit})
        e->SetLimitText(2);
    // -1 marks a new anniversary. FALSE tells the dialog manager to leave the focus where it was
    // just put.
    if (recordId == -1) {
        SetWindowText("記念日新規追加");
        EnableMonthAndDayMode();
        monthEdit.SetFocus();
        return FALSE;
    }
    SetWindowText("記念日変更");
    SetMemorialData();
    return TRUE;
}

void CPIMMemorialAddDlg::SetMemorialData()
{
    if (!record)
        return;
    loadedName = record->name;
    loadedMonth = record->month;
    loadedDay = record->day;
    loadedWeekday = record->weekday;
    loadedHoliday = record->holiday;
    nameEdit.SetWindowText(record->name);
    // In week mode day is the number of the week: month 5, day 3, weekday 2 shows as 5, 3 and 月.
    if (record->weekday) {
        EnableMonthAndWeekMode();
        weekMonthEdit.SetWindowText(ChangeIntToChar(record->month));
        weekEdit.SetWindowText(ChangeIntToChar(record->day));
        weekdayCombo.SetCurSel(record->weekday - 1);
    } else {
        EnableMonthAndDayMode();
        monthEdit.SetWindowText(ChangeIntToChar(record->month));
        dayEdit.SetWindowText(ChangeIntToChar(record->day));
    }
    holidayCheck.SetCheck(record->holiday ? BST_CHECKED : BST_UNCHECKED);
}

int CPIMMemorialAddDlg::ParentedBox(UINT textId, UINT style, bool warning)
{
    // The parent stays disabled while the box is open.
    HWND parent = parentWnd ? parentWnd->GetSafeHwnd() : nullptr;
    // EnableWindow returns nonzero for a window that was already disabled, so a parent disabled by
    // someone else is not enabled again afterwards.
    const bool disabledHere = parent && ::IsWindow(parent) && !::EnableWindow(parent, FALSE);
    CPIMCommon common(this);
    const int answer = warning ? common.WarnMessageBox(textId, style) : common.InfoMessageBox(textId);
    if (disabledHere)
        ::EnableWindow(parent, TRUE);
    return answer;
}

// The 0 is what callers pass on as their own failure, so a refusal also stops OnOK.
int CPIMMemorialAddDlg::Refuse(UINT textId, int focusId)
{
    ParentedBox(textId, MB_OK, false);
    if (CWnd* control = GetDlgItem(focusId))
        control->SetFocus();
    return 0;
}

// False means only that the field is empty. A text such as "5a" returns true with -1 in value,
// which ChkMemorialData then refuses by its range.
bool CPIMMemorialAddDlg::NumberIn(CEdit& edit, int* value)
{
    CString text;
    edit.GetWindowText(text);
    *value = ChangeCharToInt(const_cast<char*>(text.GetString()));
    return !text.IsEmpty();
}

int CPIMMemorialAddDlg::GetMemorialData()
{
    CString text;
    nameEdit.GetWindowText(text);
    if (text.IsEmpty())
        return Refuse(IDS_PARTS_NO_NAME, kName);
    name = CutOnCharacter(text, kNameBytes);
    holiday = holidayCheck.GetCheck() & 1;
    if (dayModeRadio.GetCheck() != BST_CHECKED) {
        if (!NumberIn(weekMonthEdit, &month))
            return Refuse(IDS_PARTS_NO_DATE, kWeekMonth);
        if (!NumberIn(weekEdit, &day))
            return Refuse(IDS_PARTS_NO_DATE, kWeek);
        const int selection = weekdayCombo.GetCurSel();
        // No selection is -1, and index 7 is the blank entry of day mode; neither is a weekday.
        if (selection < 0 || selection > 6)
            return Refuse(IDS_PARTS_NO_DATE, kWeekday);
        weekday = selection + 1;
    } else {
        if (!NumberIn(monthEdit, &month))
            return Refuse(IDS_PARTS_NO_DATE, kMonth);
        if (!NumberIn(dayEdit, &day))
            return Refuse(IDS_PARTS_NO_DATE, kDay);
        weekday = 0;
    }
    return 1;
}

int CPIMMemorialAddDlg::ChkMemorialData()
{
    if (weekday) {
        if (month < 1 || month > 12)
            return Refuse(IDS_PARTS_BAD_DATE, kWeekMonth);
        if (day < 1 || day > 5)
            return Refuse(IDS_PARTS_BAD_DATE, kWeek);
        return 1;
    }
    if (month < 1 || month > 12)
        return Refuse(IDS_PARTS_BAD_DATE, kMonth);
    // The month has passed its check by now, so the index stays within 0 to 11. Day 29 of February
    // passes, day 30 does not.
    if (day < 1 || day > kMonthDays[month - 1])
        return Refuse(IDS_PARTS_BAD_DATE, kDay);
    return 1;
}

// Relies on Create having set a record and on members already checked. The parent receives the
// dialog's own record, which the dialog still frees later, so a receiver must copy what it keeps.
// A new entry arrives as 0, being recordId + 1.
void CPIMMemorialAddDlg::SendMemorialData()
{
    record->year = 0;
    record->month = month;
    record->day = day;
    record->weekday = weekday;
    record->name = name;
    record->holiday = holiday;
    if (parentWnd && parentWnd->GetSafeHwnd())
        parentWnd->SendMessage(MsgId[19], static_cast<WPARAM>(recordId + 1), reinterpret_cast<LPARAM>(record));
}

// The edits' modify flags show typing; SetWindowText clears them, so loading a record does not
// count. The checkbox and the weekday list report through OnChanged instead.
int CPIMMemorialAddDlg::ChkModify()
{
    for (CEdit* e : {&monthEdit, &dayEdit, &weekMonthEdit, &weekEdit, &nameEdit})
        if (e->GetSafeHwnd() && e->GetModify())
            return 1;
    return changed == 1 ? 1 : 0;
}

void CPIMMemorialAddDlg::MemorialAddDlgClose()
{
    // Posted rather than sent, so the parent does not act on this pointer in the middle of the
    // method.
    if (parentWnd && parentWnd->GetSafeHwnd())
        parentWnd->PostMessage(MsgId[18], MAKEWPARAM(PIM_MEMORIAL_DIALOG, recordId + 1), reinterpret_cast<LPARAM>(this));
    EndDialog(1);
}

namespace {

// Empties an edit as the user would (select all, clear).
void Empty(CEdit& edit)
{
    // Clear counts as editing, so switching modes over filled fields makes ChkModify report a
    // change.
    edit.SetSel(0, -1);
    edit.Clear();
}

}  // namespace

void CPIMMemorialAddDlg::EnableMonthAndDayMode()
{
    dayModeRadio.SetCheck(BST_CHECKED);
    weekModeRadio.SetCheck(BST_UNCHECKED);
    monthEdit.EnableWindow(TRUE);
    dayEdit.EnableWindow(TRUE);
    Empty(weekMonthEdit);
    Empty(weekEdit);
    weekMonthEdit.EnableWindow(FALSE);
    weekEdit.EnableWindow(FALSE);
    // Eight entries mean the blank one is already there, so a repeated call adds no second. The
    // count works only because OnInitDialog adds the seven weekdays before choosing a mode.
    if (weekdayCombo.GetCount() != 8) {
        const int blank = weekdayCombo.AddString("  ");
        weekdayCombo.SetCurSel(blank);
    }
    weekdayCombo.EnableWindow(FALSE);
}

void CPIMMemorialAddDlg::EnableMonthAndWeekMode()
{
    weekModeRadio.SetCheck(BST_CHECKED);
    dayModeRadio.SetCheck(BST_UNCHECKED);
    Empty(monthEdit);
    Empty(dayEdit);
    monthEdit.EnableWindow(FALSE);
    dayEdit.EnableWindow(FALSE);
    weekMonthEdit.EnableWindow(TRUE);
    weekEdit.EnableWindow(TRUE);
    // The blank entry sits after the seven weekdays. Removing it while selected leaves no
    // selection, so a weekday must be chosen before OnOK succeeds.
    if (weekdayCombo.GetCount() == 8)
        weekdayCombo.DeleteString(7);
    weekdayCombo.EnableWindow(TRUE);
}

CString CPIMMemorialAddDlg::ChangeIntToChar(int value)
{
    CString text;
    text.Format("%d", value);
    return text;
}

int CPIMMemorialAddDlg::ChangeCharToInt(char* text)
{
    if (!text || !text[0])
        return 0;
    int value = 0, digits = 0;
    for (const char* p = text; *p; ++p) {
        // A sign, a space or a third digit gives -1: "07" is 7, while "123" fails at the 3.
        if (*p < '0' || *p > '9' || ++digits > 2)
            return -1;
        value = value * 10 + (*p - '0');
    }
    return value;
}

void CPIMMemorialAddDlg::OnOK()
{
    if (GetMemorialData() && ChkMemorialData()) {
        SendMemorialData();
        MemorialAddDlgClose();
    }
}

void CPIMMemorialAddDlg::OnCancel()
{
    if (!ChkModify()) {
        MemorialAddDlgClose();
        return;
    }
    const UINT text = recordId == -1 ? IDS_PARTS_UNSAVED_NEW : IDS_PARTS_UNSAVED_CHANGE;
    // The third button, Cancel, is the default, so a hasty Return keeps the dialog. Yes can keep
    // it open too, when OnOK refuses the input.
    switch (ParentedBox(text, MB_YESNOCANCEL | MB_DEFBUTTON3, true)) {
    case IDYES: OnOK(); break;
    case IDNO: MemorialAddDlgClose(); break;
    default: break;   // the dialog stays
    }
}

void CPIMMemorialAddDlg::OnClose() { OnCancel(); }

void CPIMMemorialAddDlg::OnMemradio1()
{
    // A click on the mode already active must not empty fields or move the focus, so only a real
    // change goes on.
    if (weekModeRadio.GetCheck() == BST_CHECKED) {
        EnableMonthAndDayMode();
        monthEdit.SetFocus();
    }
}

void CPIMMemorialAddDlg::OnMemradio2()
{
    if (dayModeRadio.GetCheck() == BST_CHECKED) {
        EnableMonthAndWeekMode();
        weekMonthEdit.SetFocus();
    }
}

// CPaintDC validates the window's region; without it WM_PAINT would keep coming.
void CPIMMemorialAddDlg::OnPaint() { CPaintDC dc(this); }

void CPIMMemorialAddDlg::OnNumberSetFocus(UINT) { CPIMIme().SetOpenStatus(FALSE); }

void CPIMMemorialAddDlg::OnChanged() { changed = 1; }

void CPIMMemorialAddDlg::OnNameSetFocus() { CPIMImeEx().SetHankakuKana(&nameEdit); }

void CPIMMemorialAddDlg::OnNameKillFocus() { CPIMIme().SetOpenStatus(FALSE, &nameEdit); }
