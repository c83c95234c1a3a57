// The date combo and its typing edit: state, handlers and the hand-over between them and
// the drop-down calendar.
#include "PIMPopCal.h"

#include <cstdio>

#include "CGdiObject.h"
#include "PIMSingleCal.h"
#include "PIMTimeFormat.h"
#include "PartsDll.h"
#include "PartsPortable.h"

// Shows one date in a combo and lets the user change it by typing or by picking a day. A press on
// the text part lays the edit over it; a press and release on the button opens the calendar. The
// edit hands over its text with MsgId[24] and ends typing with MsgId[25], while the calendar's
// choice arrives as MsgId[21]. The combo then stores the result, shows it and notifies its parent.
// Its dateSet is either null, for no date, or points at its own date member.
IMPLEMENT_DYNAMIC(CPIMPopCal, CComboBox)
IMPLEMENT_DYNAMIC(CPIMPopEditDate, CEdit)

BEGIN_MESSAGE_MAP(CPIMPopCal, CComboBox)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_KILLFOCUS()
    ON_REGISTERED_MESSAGE(MsgId[24], SetPopCalDateEdit)
    ON_REGISTERED_MESSAGE(MsgId[25], EndPopCalDateEdit)
    ON_REGISTERED_MESSAGE(MsgId[21], OnCalSelectDate)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CPIMPopEditDate, CEdit)
    ON_WM_KEYDOWN()
    ON_WM_KILLFOCUS()
    ON_WM_SETFOCUS()
    ON_WM_RBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_CHAR()
END_MESSAGE_MAP()

namespace {

const UINT kEditId = 1012;
const DWORD kEditStyle = WS_CHILD | ES_MULTILINE | ES_AUTOHSCROLL;   // 0x84, hidden
const int kMinCalendarWidth = 140;
const int kMinCalendarHeight = 120;
const int kMaxTypedLength = 10;
const UINT kBeep = 16;

// A four-digit year gives ten characters, as in 2024/03/05, which is just the length OnChar
// allows.
CString TypingText(const CPIMTime& date)
{
    CString text;
    text.Format("%04d/%02d/%02d", date.GetYear(), date.GetMonth(), date.GetDay());
    return text;
}

// A typed date as SetDataString reads it; failing that, completed by its count of "/"
// (none: "/1/1", one: "/1") and read again. The month and day a text leaves out come from
// date, which receives the result; it is left as it was when the text is no date.
bool ParseTypedDate(const CString& text, CPIMTime* date)
{
    CPIMTime parsed = *date;   // SetDataString clears its date for a short text
    if (SetDataString(text, &parsed)) {
        *date = parsed;
        return true;
    }
    int slashes = 0;
    for (int i = 0; i < text.GetLength(); ++i)
        slashes += text[i] == '/';
    CString completed = text;
    if (slashes == 0)
        completed.Format("%s/1/1", text.GetString());
    else if (slashes == 1)
        completed.Format("%s/1", text.GetString());
    // The first attempt may have altered parsed, so the second starts from date again. "2024/3" is
    // read here as "2024/3/1".
    parsed = *date;
    if (!SetDataString(completed, &parsed))
        return false;
    *date = parsed;
    return true;
}

}  // namespace

// CPIMPopCal

CPIMPopCal::CPIMPopCal()
    : clearEnabled(0), dateSet(nullptr), dbId(0), db(nullptr), dropDown(nullptr), buttonRectKnown(0),
      buttonRect(), edit(nullptr)
{
}

CPIMPopCal::~CPIMPopCal()
{
    if (dropDown) {
        dropDown->DestroyWindow();
        delete dropDown;
    }
    delete edit;
}

BOOL CPIMPopCal::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // CBS_DROPDOWNLIST is added whatever the caller asks for. Such a combo has no edit of its own
    // and shows a text only as its selected entry.
    return CComboBox::Create((dwStyle & ~0x30u) | CBS_DROPDOWNLIST, rect, pParentWnd, nID);
}

// Runs when a window is attached, and again from PlaceEdit if the edit has no window yet; hence
// the two separate tests.
void CPIMPopCal::PreSubclassWindow()
{
    CComboBox::PreSubclassWindow();
    if (!edit)
        edit = new CPIMPopEditDate;
    if (!edit->m_hWnd) {
        CRect client;
        GetClientRect(&client);
        const CRect at(client.left + 3, client.top + 3, client.right - client.Height() + 2, client.bottom - 3);
        edit->Create(kEditStyle, at, this, kEditId);
    }
}

// The edit over the text part, placed for the combo's size now (at creation the combo's
// height may still be that of its list).
void CPIMPopCal::PlaceEdit()
{
    if (!edit->m_hWnd)
        PreSubclassWindow();
    CRect client;
    GetClientRect(&client);
    // In a client area of 120 by 20 the edit takes x 3 to 102 and y 3 to 17, the same place
    // PreSubclassWindow works out.
    edit->MoveWindow(client.left + 3, client.top + 3, client.Width() - client.Height() - 1, client.Height() - 6);
    edit->ShowWindow(SW_SHOW);
}

// The values wait here until ShowDropDown passes them to a new calendar, so a call while one is
// open affects only the next. The combo does not free the database.
int CPIMPopCal::InitCalendar(long id, CWEXAObj* database)
{
    dbId = id;
    db = database;
    return 1;
}

void CPIMPopCal::ShowDate(bool select)
{
    ResetContent();
    AddString(dateSet ? PIMTimeFormat("%#PIMDATE", date).GetString() : "");
    if (select)
        SetCurSel(0);
}

// Selecting an entry by program sends no CBN_SELCHANGE, so the handlers of user input send it
// themselves. SetDate leaves it out and stays silent.
void CPIMPopCal::NotifyChange()
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CBN_SELCHANGE), reinterpret_cast<LPARAM>(m_hWnd));
}

void CPIMPopCal::SetDate(CPIMTime* newDate)
{
    if (newDate) {
        date = *newDate;
        dateSet = &date;
    } else {
        date = CPIMTime();
        dateSet = nullptr;
    }
    ShowDate(true);
}

// The pointer leads into the combo, so later changes show through it; null means no date.
CPIMTime* CPIMPopCal::GetDate()
{
    return dateSet;
}

int CPIMPopCal::CheckPopCalDate()
{
    return dateSet ? 1 : 0;
}

// After a refused entry this is still the earlier date; CheckPopCalDate tells whether it counts.
CPIMTime CPIMPopCal::GetPopCalDate()
{
    return date;
}

void CPIMPopCal::SetClearBtnState(int enabled)
{
    clearEnabled = enabled;
}

int CPIMPopCal::GetClearBtnState()
{
    return clearEnabled;
}

int CPIMPopCal::GetDroppedState()
{
    return dropDown ? 1 : 0;
}

void CPIMPopCal::ShowDropDown(int show)
{
    if (show && !dropDown) {
        SendMessage(CB_SHOWDROPDOWN, FALSE, 0);
        CRect dropped;
        GetDroppedControlRect(&dropped);   // only its size: the system gives screen coordinates
        const int h = dropped.Height() > kMinCalendarHeight ? dropped.Height() : kMinCalendarHeight;
        const int w = dropped.Width() > kMinCalendarWidth ? dropped.Width() : kMinCalendarWidth;
        CRect client;
        GetClientRect(&client);
        // Centres the calendar on the combo: with a client width of 100 and w at 140, left is -20
        // and 20 pixels stick out on either side.
        const int left = (client.left + client.right) / 2 - w / 2;
        CPIMSingleCal* calendar = new CPIMSingleCal;
        // Set before Create so that code running during creation finds it; a failed Create takes
        // it back.
        dropDown = calendar;
        if (!calendar->Create(CRect(left, client.bottom, left + w, client.bottom + h), this, GetDlgCtrlID(), 2)) {
            dropDown = nullptr;
            delete calendar;
            return;
        }
        calendar->InitCalendar(dbId, db);
        calendar->SetDisplayDate(GetWindowTextLength() > 0 && !IsEmptyTime(date) ? date : CPIMTime::GetTickCount());
        calendar->Invalidate(TRUE);
    } else if (!show && dropDown) {
        SendMessage(CB_SHOWDROPDOWN, FALSE, 0);
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        SendMessage(WM_KILLFOCUS, 0, 0);
        CPIMSingleCal* calendar = dropDown;
        // Cleared before the window goes, so a nested call during DestroyWindow finds no calendar
        // and cannot delete it twice.
        dropDown = nullptr;
        calendar->DestroyWindow();
        delete calendar;
    }
}

void CPIMPopCal::OnLButtonDown(UINT, CPoint point)
{
    SetCapture();
    if (::GetFocus() == m_hWnd)
        SendMessage(WM_KILLFOCUS, 0, 0);
    // On the button the combo keeps the capture and waits for the release. The base class is not
    // called, so the system's own list stays shut.
    if (ButtonSquare().PtInRect(point))
        return;
    ShowDropDown(0);
    PlaceEdit();
    // The capture passes to the edit so that the release of this same press reaches its
    // OnLButtonUp, where typing starts.
    edit->SetCapture();
    edit->SetWindowText(dateSet ? TypingText(date).GetString() : "");
    edit->SetSel(0, -1);
}

void CPIMPopCal::OnLButtonUp(UINT, CPoint point)
{
    if (ButtonSquare().PtInRect(point) && ::GetCapture() == m_hWnd)
        ShowDropDown(1);
    // Asked again because the capture may have moved while the calendar opened; another window's
    // capture is left alone.
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}

// The button square, known from the first erase (or the first click, should a click come
// before any painting).
CRect CPIMPopCal::ButtonSquare()
{
    if (!buttonRectKnown) {
        CRect client;
        GetClientRect(&client);
        // A square at the right end, as wide as the combo is high: 120 by 20 gives x 100 to 120.
        buttonRect = CRect(client.right - client.Height(), client.top, client.right, client.bottom);
        buttonRectKnown = 1;
    }
    return CRect(buttonRect);
}

BOOL CPIMPopCal::OnEraseBkgnd(CDC* pDC)
{
    ButtonSquare();
    return CComboBox::OnEraseBkgnd(pDC);
}

// By default the combo would take the second press as another click and drop its own list, so
// nothing is passed on.
void CPIMPopCal::OnLButtonDblClk(UINT, CPoint)
{
}

void CPIMPopCal::OnKillFocus(CWnd* pNewWnd)
{
    CComboBox::OnKillFocus(pNewWnd);
}

LRESULT CPIMPopCal::SetPopCalDateEdit(WPARAM, LPARAM lParam)
{
    // The address is of the edit's own text, so only a message of this thread is taken.
    if (lParam && !::InSendMessage())
        typedText = *reinterpret_cast<const CString*>(lParam);
    return 1;
}

LRESULT CPIMPopCal::EndPopCalDateEdit(WPARAM, LPARAM)
{
    if ((!edit || !edit->m_hWnd) && typedText.IsEmpty()) {
        date = CPIMTime();
        dateSet = nullptr;
        ShowDate(false);
        NotifyChange();
        return 1;
    }
    if (ParseTypedDate(typedText, &date)) {
        dateSet = &date;
        ShowDate(true);
        NotifyChange();
    } else {
        // No date is set, so none is shown.
        dateSet = nullptr;
        // The stored date keeps its old value here, so dateSet alone says that none counts. The
        // parent gets MsgId[26] in place of the change notification.
        ShowDate(true);
        if (CWnd* parent = GetParent())
            parent->SendMessage(static_cast<UINT>(MsgId[26]), 0, 0);
    }
    return 1;
}

LRESULT CPIMPopCal::OnCalSelectDate(WPARAM, LPARAM lParam)
{
    if (!dropDown)
        return 1;
    if (lParam == 0) {
        date = CPIMTime();
        dateSet = nullptr;
        ShowDate(true);
    } else if (lParam == reinterpret_cast<LPARAM>(&dropDown->selectedDate)) {
        // Only the open calendar's own day is taken: a posted address of another one may
        // be gone.
        date = dropDown->selectedDate;
        dateSet = &date;
        ShowDate(true);
    }
    // This deletes the calendar, so its day has to be copied before. An address that did not match
    // also ends here, with the date unchanged.
    ShowDropDown(0);
    NotifyChange();
    return 1;
}

// CPIMPopEditDate

CPIMPopEditDate::CPIMPopEditDate() : editing{0, 0} {}

CPIMPopEditDate::~CPIMPopEditDate() = default;

// The string is a local, which is enough because SendMessage returns only after the combo has
// copied it.
void CPIMPopEditDate::SendText(UINT message)
{
    CString text;
    GetWindowText(text);
    if (CWnd* combo = GetParent())
        combo->SendMessage(message, 0, reinterpret_cast<LPARAM>(&text));
}

void CPIMPopEditDate::SetCalEditDate()
{
    CWnd* combo = GetParent();
    CWnd* host = combo ? combo->GetParent() : nullptr;
    if (host)
        SendMessage(WM_SETFONT, host->SendMessage(WM_GETFONT, 0, 0), TRUE);
    CPIMPopCal* owner = combo ? DYNAMIC_DOWNCAST(CPIMPopCal, combo) : nullptr;
    SetWindowText(owner && owner->dateSet ? TypingText(owner->date).GetString() : "");
    // With everything selected, the first key typed replaces the whole date.
    SetSel(0, -1);
}

void CPIMPopEditDate::KillPopCalEdit()
{
    if (!editing[0] && !editing[1])
        return;
    // Cleared before anything is sent or hidden: a focus change on the way calls this method again
    // through OnKillFocus, and the test above then stops it. Each typing is thus parsed once.
    editing[0] = editing[1] = 0;
    CWnd* combo = GetParent();
    CWnd* host = combo ? combo->GetParent() : nullptr;
    if (host)
        SendMessage(WM_SETFONT, host->SendMessage(WM_GETFONT, 0, 0), TRUE);
    // The text must arrive first, since EndPopCalDateEdit parses what this message stored.
    SendText(static_cast<UINT>(MsgId[24]));
    if (combo)
        combo->SendMessage(static_cast<UINT>(MsgId[25]), 0, 0);
    ShowWindow(SW_HIDE);
}

void CPIMPopEditDate::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_TAB || nChar == VK_RETURN || nChar == VK_ESCAPE) {
        SetSel(-1, -1);
        KillPopCalEdit();
    }
    CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CPIMPopEditDate::OnKillFocus(CWnd* pNewWnd)
{
    SendText(static_cast<UINT>(MsgId[24]));
    KillPopCalEdit();
    // The focus was in the combo's child, so the combo is told of the loss as well, with the
    // window that gains it.
    if (CWnd* combo = GetParent())
        combo->SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(pNewWnd ? pNewWnd->GetSafeHwnd() : nullptr), 0);
    CEdit::OnKillFocus(pNewWnd);
}

void CPIMPopEditDate::OnSetFocus(CWnd* pOldWnd)
{
    CEdit::OnSetFocus(pOldWnd);
    SetCalEditDate();
}

void CPIMPopEditDate::OnRButtonDown(UINT, CPoint)
{
}

void CPIMPopEditDate::OnLButtonUp(UINT, CPoint)
{
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    // Without these marks KillPopCalEdit would return at once, leaving the text unparsed and the
    // edit visible.
    editing[0] = editing[1] = 1;
    SetFocus();
}

void CPIMPopEditDate::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Control characters such as backspace pass even when the text is full.
    if (nChar < 0x20) {
        CEdit::OnChar(nChar, nRepCnt, nFlags);
        return;
    }
    if ((nChar < '0' || nChar > '9') && nChar != '/') {
        ::MessageBeep(kBeep);
        return;
    }
    // LineLength(-1) counts only unselected characters. A fully selected 2024/03/05 counts as 0,
    // so typing over it works; with just 05 selected it counts as 8.
    if (LineLength(-1) >= kMaxTypedLength) {
        ::MessageBeep(kBeep);
        return;
    }
    CEdit::OnChar(nChar, nRepCnt, nFlags);
}
