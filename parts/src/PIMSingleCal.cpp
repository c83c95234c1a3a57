// The self-painting calendar: title, month buttons, tracking of the day under the mouse and
// the posted choice.
#include "PIMSingleCal.h"

#include <map>

#include "CDC.h"
#include "CGdiObject.h"
#include "ModuleState.h"
#include "OneMonthGrid.h"
#include "PIMButton.h"
#include "PIMDC.h"
#include "PIMPopCal.h"
#include "PartsDll.h"
#include "PartsGlobals.h"
#include "PartsPortable.h"
#include "PartsResource.h"

// Paints a one-month calendar and posts the user's choice, either as a child window (kind 1) or as
// a pop-up (kind 2). Create stores the kind and the window to notify, and OnCreate then builds the
// buttons and title area to match. The month buttons call CheckCalMonth, which sets monthChanged,
// and then UpdateCalendar, which acts on it, so that order matters. A press captures the mouse,
// moves keep the day under the pointer inverted, and the release posts the result through
// PostMessageCalSelectDate. The inverted day's place is kept per object, but its flag m_bHotShown
// is one for the class.
IMPLEMENT_DYNAMIC(CPIMSingleCal, COneMonthCalCtrl)

BEGIN_MESSAGE_MAP(CPIMSingleCal, COneMonthCalCtrl)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_KILLFOCUS()
    ON_COMMAND(PIMCAL_CMD_CLEAR, OnClearDate)
    ON_COMMAND(PIMCAL_CMD_PREV, OnPrevMonth)
    ON_COMMAND(PIMCAL_CMD_NEXT, OnNextMonth)
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

int CPIMSingleCal::m_bHotShown = 0;

namespace {

const DWORD kChildStyle = 0x56810000;    // child, visible, clip siblings and children, border, tab stop
const DWORD kPopupStyle = 0x90800000;    // pop-up, visible, border
// The high byte 2 makes this a palette-relative colour, as PALETTERGB does; the lower three bytes
// are white.
const COLORREF kWhite = 0x2FFFFFF;

// These two tests mark the ends of what the month buttons can reach, January 1901 and December
// 2099.
bool IsFirstMonth(const CPIMTime& t) { return t.GetYear() == 1901 && t.GetMonth() == 1; }
bool IsLastMonth(const CPIMTime& t) { return t.GetYear() == 2099 && t.GetMonth() == 12; }

HWND HandleOf(const CWnd* w) { return w ? w->GetSafeHwnd() : nullptr; }

// The window given to Create of each calendar, which its choice is posted to; kept beside
// the objects, whose members are those that hosts lay out.
std::map<const CPIMSingleCal*, HWND>& NotifyWindows()
{
    // Made on first use, so it does not depend on the order in which globals are initialised.
    static std::map<const CPIMSingleCal*, HWND> windows;
    return windows;
}

}  // namespace

CPIMSingleCal::CPIMSingleCal()
    : kind(0), windowId(0), buttonStyle(0x5000000B), monthChanged(1), tracking(0), clearEnabled(0),
      titleFont(new CFont), titleColour(0xC0C0C0), displayDate(nullptr), prevButton(nullptr),
      nextButton(nullptr), clearButton(nullptr), titleRect(), hotRect()
{
    mode = 1;
}

CPIMSingleCal::~CPIMSingleCal()
{
    // The map is keyed by address, so an entry left behind could be taken for that of a later
    // calendar built in the same place.
    NotifyWindows().erase(this);
    delete prevButton;
    delete nextButton;
    delete clearButton;
    delete titleFont;
}

BOOL CPIMSingleCal::Create(const RECT& rect, CWnd* parent, UINT id, UINT calendarKind)
{
    if (calendarKind == 0 || calendarKind > 2)
        return FALSE;
    // Stored before the window is made, because OnCreate runs inside the creation call and reads
    // kind and, for a pop-up, clearEnabled.
    kind = static_cast<int>(calendarKind);
    windowId = id;
    NotifyWindows()[this] = HandleOf(parent);
    if (kind == 1)
        return CWnd::Create(nullptr, "CalCtrl1", kChildStyle, rect, parent, id);
    CPIMPopCal* combo = parent ? DYNAMIC_DOWNCAST(CPIMPopCal, parent) : nullptr;
    clearEnabled = combo ? combo->GetClearBtnState() : 0;
    // A pop-up is placed in screen coordinates, while rect is relative to the parent's client
    // area. With that area at (100, 200) on the screen, a corner of (10, 20) becomes (110, 220).
    CRect screen(rect);
    if (parent)
        parent->ClientToScreen(&screen);
    LPCSTR cls = AfxRegisterWndClass(CS_SAVEBITS | CS_BYTEALIGNCLIENT, ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)));
    return CreateEx(0, cls, "CalCtrl2", kPopupStyle, screen.left, screen.top, screen.Width(), screen.Height(),
                    HandleOf(parent), nullptr);
}

void CPIMSingleCal::SetDisplayDate(CPIMTime date)
{
    currentMonth = date;
}

// Gives a pointer to the calendar's own currentMonth, not a copy, so it lasts no longer than the
// calendar. It is null until CheckCalMonth first moves to another month, and again after
// OnClearDate.
CPIMTime* CPIMSingleCal::GetDisplayDate()
{
    return displayDate;
}

void CPIMSingleCal::SetWindowID(UINT id)
{
    windowId = id;
}

UINT CPIMSingleCal::GetWindowID()
{
    return windowId;
}

// The month is passed by value, so currentMonth stays as it was and CheckCalMonth can still
// compare the result with it.
CPIMTime CPIMSingleCal::GetPrevMonth(CPIMTime month)
{
    month.CalculateMonth(-1);
    return month;
}

CPIMTime CPIMSingleCal::GetNextMonth(CPIMTime month)
{
    month.CalculateMonth(1);
    return month;
}

// Compares year and month and ignores the day. The flag it leaves decides whether UpdateCalendar
// redraws or flashes.
void CPIMSingleCal::CheckCalMonth(CPIMTime month)
{
    if (month.GetYear() != currentMonth.GetYear() || month.GetMonth() != currentMonth.GetMonth()) {
        currentMonth = month;
        displayDate = &currentMonth;
        monthChanged = 1;
    } else {
        monthChanged = 0;
    }
}

void CPIMSingleCal::UpdateCalendar()
{
    if (!m_hWnd)
        return;
    CClientDC client(this);
    if (monthChanged) {
        CPIMDC dc(&client);
        DrawCalTitle(&dc);
        DrawBaseCalender(&dc);
        UpdateWindow();
        return;
    }
    // With the month unchanged, the client area flashes instead: inverting the same pixels twice
    // restores them. The half-second wait between the two holds up this thread's messages.
    CRect r;
    GetClientRect(&r);
    client.InvertRect(&r);
    ::Sleep(500);
    client.InvertRect(&r);
}

// The value is -1 when the choice is abandoned, 0 when the date is cleared, and otherwise the
// address of selectedDate. As the message is posted, the receiver reads that address later, so the
// calendar must still exist then. The high word of wParam carries windowId: an id of 5 gives
// 0x50000.
void CPIMSingleCal::PostMessageCalSelectDate(long value)
{
    const auto given = NotifyWindows().find(this);
    HWND target = given != NotifyWindows().end() && ::IsWindow(given->second) ? given->second : nullptr;
    // Without a live window from Create, the owner is tried first, as a pop-up has one, and then
    // the parent.
    if (!target && m_hWnd) {
        target = ::GetWindow(m_hWnd, GW_OWNER);
        if (!target)
            target = ::GetParent(m_hWnd);
    }
    if (target)
        ::PostMessageA(target, static_cast<UINT>(MsgId[21]), static_cast<WPARAM>(windowId) << 16,
                       static_cast<LPARAM>(value));
}

BOOL CPIMSingleCal::CreateCalBtn(CPIMCalButton* button, CRect rect, UINT id, UINT pressedBitmap)
{
    if (!button || !button->Create(nullptr, buttonStyle, rect, this, id))
        return FALSE;
    // The command id doubles as the resource id of the button's normal picture, so the two must
    // keep the same value.
    const BOOL loaded = button->LoadBitmaps(id, pressedBitmap);
    button->SizeToContent();
    return loaded;
}

void CPIMSingleCal::CreateCalTitleFont(CDC& dc, const CSize& size, CFont* target)
{
    if (!target)
        return;
    TEXTMETRICA tm = {};
    dc.GetTextMetrics(&tm);
    int height = 0, width = 0;
    FitTitleFont(tm.tmHeight, size.cx, size.cy, &height, &width);
    // The same CFont is used at each title drawing, so its old handle is freed before a new one is
    // made. It must not be selected in a DC at this point; DrawCalTitle puts the former font back
    // for that reason.
    target->DeleteObject();
    target->CreateFont(-height, width, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_MODERN, "ＭＳ ゴシック");
}

void CPIMSingleCal::DrawCalTitle(CPIMDC* dc)
{
    if (!dc)
        return;
    CRect title(titleRect);
    CreateCalTitleFont(*dc, title.Size(), titleFont);
    CFont* oldFont = dc->SelectObject(titleFont);
    dc->FillSolidRect(&title, titleColour);
    const COLORREF oldBk = dc->SetBkColor(titleColour);
    const CString text = currentMonth.Format("%PIMYEAR %PIMMONTH");
    dc->DrawText(text, &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // Drawn after the fill so that it stays visible: the top and left edges blend into the title,
    // the right and bottom ones are black.
    dc->Draw3dRect(&title, titleColour, RGB(0, 0, 0));
    dc->SetBkColor(oldBk);
    if (oldFont)
        dc->SelectObject(oldFont);
}

BOOL CPIMSingleCal::PtInCalRect(CPoint screenPoint)
{
    CRect r;
    GetWindowRect(&r);
    return r.PtInRect(screenPoint);
}

int CPIMSingleCal::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (COneMonthCalCtrl::OnCreate(lpCreateStruct) == -1)
        return -1;
    CRect r;
    GetClientRect(&r);
    {
        // The button pictures are in this library's resources, so its instance is made current
        // while they load.
        CResourceScope own(g_hPartsInstance);
        prevButton = new CPIMCalButton;
        CreateCalBtn(prevButton, CRect(r.left + 10, r.top + 3, r.left + 22, r.top + 15), PIMCAL_CMD_PREV,
                     IDB_PARTS_CAL_PREV_DOWN);
        nextButton = new CPIMCalButton;
        CreateCalBtn(nextButton, CRect(r.right - 22, r.top + 3, r.right - 10, r.top + 15), PIMCAL_CMD_NEXT,
                     IDB_PARTS_CAL_NEXT_DOWN);
        // The clear button exists in the pop-up alone. When it is not enabled, it uses the same
        // "off" picture for both states and its window is disabled.
        if (kind == 2) {
            clearButton = new CPIMCalButton;
            const CRect at(r.left + 25, r.top + 3, r.left + 37, r.top + 15);
            if (clearEnabled) {
                CreateCalBtn(clearButton, at, PIMCAL_CMD_CLEAR, IDB_PARTS_CAL_CLEAR_DOWN);
            } else if (clearButton->Create(nullptr, buttonStyle, at, this, PIMCAL_CMD_CLEAR)) {
                clearButton->LoadBitmaps(IDB_PARTS_CAL_CLEAR_OFF, IDB_PARTS_CAL_CLEAR_OFF);
                clearButton->SizeToContent();
                clearButton->EnableWindow(FALSE);
            }
        }
    }
    // The title starts at 25 beside the previous-month button, or at 40 in the pop-up, where the
    // clear button takes up 25 to 37.
    if (kind == 1)
        titleRect = CRect(r.left + 25, r.top + 3, r.right - 25, r.top + 15);
    else
        titleRect = CRect(r.left + 40, r.top + 3, r.right - 25, r.top + 15);
    SetStartDayOfWeek(static_cast<int>(StartDayOfWeekSetting()) - 1);
    return 0;
}

void CPIMSingleCal::OnPaint()
{
    CPaintDC paint(this);
    CPIMDC dc(&paint);
    DrawCalTitle(&dc);
    DrawBaseCalender(&dc);
}

BOOL CPIMSingleCal::OnEraseBkgnd(CDC* pDC)
{
    CRect r;
    GetClientRect(&r);
    pDC->FillSolidRect(&r, kWhite);
    return CWnd::OnEraseBkgnd(pDC);
}

void CPIMSingleCal::OnSize(UINT nType, int cx, int cy)
{
    COneMonthCalCtrl::OnSize(nType, cx, cy);
    CRect r;
    GetClientRect(&r);
    if (mode == 1)
        r = CRect(r.left + 10, r.top, r.right - 10, r.bottom - 5);
    // The height is split into sevenths: one for the title, one for the day names, and the rest,
    // with any remainder, for the days. In mode 1 a client height of 145 leaves 140, so the unit
    // is 20, the header runs from 20 to 40 and the days from 40 to 140.
    const int unit = r.Height() / 7;
    headerRect = CRect(r.left, unit, cx, 2 * unit);
    daysRect = CRect(r.left, 2 * unit, r.right, r.bottom);
}

void CPIMSingleCal::OnKillFocus(CWnd* pNewWnd)
{
    CWnd::OnKillFocus(pNewWnd);
    const HWND gaining = HandleOf(pNewWnd);
    if (kind == 2) {
        // Clicking one of the pop-up's own buttons takes the focus from the calendar and must not
        // count as leaving it.
        const bool toButton = gaining && (gaining == HandleOf(prevButton) || gaining == HandleOf(nextButton) ||
                                          gaining == HandleOf(clearButton));
        if (!toButton) {
            PostMessageCalSelectDate(-1);
            if (::GetCapture() == m_hWnd)
                ::ReleaseCapture();
        }
    }
    if (!gaining || !::IsChild(m_hWnd, gaining))
        PostMessageCalSelectDate(-1);
}

void CPIMSingleCal::OnClearDate()
{
    displayDate = nullptr;
    PostMessageCalSelectDate(0);
}

void CPIMSingleCal::OnPrevMonth()
{
    if (IsFirstMonth(currentMonth))
        return;
    CheckCalMonth(GetPrevMonth(currentMonth));
    UpdateCalendar();
    // The click left the focus on the button. Taking it back lets OnKillFocus notice when the user
    // goes elsewhere.
    SetFocus();
}

void CPIMSingleCal::OnNextMonth()
{
    if (IsLastMonth(currentMonth))
        return;
    CheckCalMonth(GetNextMonth(currentMonth));
    UpdateCalendar();
    SetFocus();
}

void CPIMSingleCal::RepaintCells(const RECT& a, const RECT* b)
{
    InvalidateRect(&a, FALSE);
    if (b)
        InvalidateRect(b, FALSE);
    // Painting is forced now, because callers invert a cell right afterwards and a later paint
    // would wipe that out.
    UpdateWindow();
}

void CPIMSingleCal::OnLButtonDown(UINT nFlags, CPoint point)
{
    // With the capture, the release reaches this window even when it happens outside, which
    // OnLButtonUp treats as giving up.
    SetCapture();
    tracking = 1;
    CRect cell;
    CPIMTime day;
    if (GetPosOfRect(point, &cell, &day)) {
        CClientDC dc(this);
        dc.InvertRect(&cell);
        hotDate = selectedDate = day;
        hotRect = cell;
        m_bHotShown = 1;
    }
    CWnd::OnLButtonDown(nFlags, point);
}

void CPIMSingleCal::OnMouseMove(UINT nFlags, CPoint point)
{
    if (::GetCapture() == m_hWnd && tracking) {
        CRect cell;
        CPIMTime day;
        if (GetPosOfRect(point, &cell, &day)) {
            // Still on the same day, so nothing is redrawn; inverting again would turn the
            // highlight off.
            if (m_bHotShown && day.GetDay() == hotDate.GetDay()) {
                hotRect = cell;
            } else {
                // The old cell is repainted in its normal colours before the new one is inverted,
                // so a single day stays highlighted.
                const CRect old(hotRect);
                RepaintCells(cell, m_bHotShown ? &old : nullptr);
                CClientDC dc(this);
                dc.InvertRect(&cell);
                hotDate = day;
                hotRect = cell;
                m_bHotShown = 1;
            }
        } else if (m_bHotShown) {
            RepaintCells(hotRect, nullptr);
            m_bHotShown = 0;
        }
    }
    CWnd::OnMouseMove(nFlags, point);
}

void CPIMSingleCal::OnLButtonUp(UINT nFlags, CPoint point)
{
    // There are three outcomes: outside the window posts -1, on a day posts that day, and inside
    // but on no day posts nothing.
    if (::GetCapture() == m_hWnd) {
        CPoint screen(point);
        ClientToScreen(&screen);
        CRect cell;
        CPIMTime day;
        if (!PtInCalRect(screen)) {
            PostMessageCalSelectDate(-1);
            ::ReleaseCapture();
        } else if (GetPosOfRect(point, &cell, &day)) {
            selectedDate = day;
            currentMonth = day;
            if (m_bHotShown) {
                CClientDC dc(this);
                // A second inversion brings the cell back to its normal colours without a repaint.
                dc.InvertRect(&hotRect);
                m_bHotShown = 0;
            }
            PostMessageCalSelectDate(reinterpret_cast<long>(&selectedDate));
        }
    }
    tracking = 0;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    CWnd::OnLButtonUp(nFlags, point);
}
