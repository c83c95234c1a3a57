// The one-month calendar core: its state, drawing, hit-testing and handlers.
#include "OneMonthCalCtrl.h"

#include <cstdio>
#include <cstring>

#include "CDC.h"
#include "CGdiObject.h"
#include "OneMonthGrid.h"
#include "PIMDC.h"
#include "PartsDll.h"
#include "PartsPortable.h"

// Draws one month as a weekday header and a grid of day numbers, and turns points back into dates.
// Drawing, hit-testing and inverting all build the same grid from daysRect, a month and
// startDayOfWeek, so a clicked point lands on the day that was painted there. A day's text colour
// comes first from the dateColours list, then from the holiday mask, then black. OnCreate sets
// today, and OnSize builds the font from the window size; until then drawing uses whatever font
// the DC holds. Clicks are not interpreted here but sent to the parent.
IMPLEMENT_DYNAMIC(COneMonthCalCtrl, CWnd)

BEGIN_MESSAGE_MAP(COneMonthCalCtrl, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

char COneMonthCalCtrl::m_DayOfWeek[7][3];

namespace {

// The 0x02 in the high byte is the PALETTERGB form of a colour. It also keeps kBlack different
// from 0, the value CheckColorDate returns for "no colour".
const COLORREF kWhite = 0x2FFFFFF;
const COLORREF kBlack = 0x2000000;
const COLORREF kRed = 0x20000FF;
const COLORREF kToday = 0x2FFCE9C;
const COLORREF kDarkHeader = 0x2525252;
const COLORREF kLightHeader = 0x2A5A5A5;

// The month argument may hold any day, so the first of that month is built anew to get the weekday
// the grid begins on.
OneMonthGrid GridOf(const RECT& area, const CPIMTime& month, int startDay)
{
    const CPIMTime first(month.GetYear(), month.GetMonth(), 1, 0, 0, 0);
    return OneMonthGrid(area.left, area.top, area.right, area.bottom, first.GetDayOfWeek(), startDay,
                        first.GetDaysInMonth());
}

// Returns false and leaves cell untouched when the grid has no cell for the day; InvertDayToDay
// relies on this to skip such days.
bool CellRect(const OneMonthGrid& grid, int day, CRect* cell)
{
    int l, t, r, b;
    if (!grid.CellOfDay(day, &l, &t, &r, &b))
        return false;
    cell->SetRect(l, t, r, b);
    return true;
}

bool SameMonth(const CPIMTime& a, const CPIMTime& b)
{
    return a.GetYear() == b.GetYear() && a.GetMonth() == b.GetMonth();
}

}  // namespace

COneMonthCalCtrl::COneMonthCalCtrl()
    : startDayOfWeek(0), headerRect(), font(new CFont), daysRect(), mode(0), dbId(0), db(nullptr)
{
    // Index 0 is Sunday. Each name is one double-byte character in code page 932, so two bytes are
    // copied; strncpy writes no NUL at that length, hence the explicit one. The table is static,
    // and each new control writes the same values again.
    static const char* const names[7] = {"日", "月", "火", "水", "木", "金", "土"};
    for (int i = 0; i < 7; ++i) {
        std::strncpy(m_DayOfWeek[i], names[i], 2);
        m_DayOfWeek[i][2] = '\0';
    }
}

// The control owns its font and the DateColour entries made by SetDateColor. The database pointer
// from InitCalendar is only borrowed and is not deleted here.
COneMonthCalCtrl::~COneMonthCalCtrl()
{
    delete font;
    for (int i = 0; i < dateColours.GetSize(); ++i)
        delete static_cast<DateColour*>(dateColours.GetAt(i));
    dateColours.RemoveAll();
}

// Asks for no repaint, unlike ChangeCalendar, which swaps the id and keeps the database pointer.
void COneMonthCalCtrl::InitCalendar(long id, CWEXAObj* database)
{
    dbId = id;
    db = database;
}

void COneMonthCalCtrl::ChangeCalendar(long id)
{
    dbId = id;
    if (m_hWnd)
        Invalidate(FALSE);
}

void COneMonthCalCtrl::SetCurrentMonth(CPIMTime month)
{
    currentMonth = month;
    if (m_hWnd)
        Invalidate(TRUE);
}

// Anything outside 0 to 6 becomes 0, since DrawDayOfWeek uses the value to index the seven weekday
// names. No repaint is requested here.
void COneMonthCalCtrl::SetStartDayOfWeek(int day)
{
    startDayOfWeek = day >= 0 && day <= 6 ? day : 0;
}

// Duplicates are not checked: a second entry for the same date is added behind the first, and
// CheckColorDate goes on returning the first one's colour.
void COneMonthCalCtrl::SetDateColor(MemorialData date, DWORD colour, int yearly)
{
    DateColour* entry = new DateColour{date, colour, yearly};
    dateColours.Add(entry);
    if (m_hWnd)
        Invalidate(TRUE);
}

// Removes just the first entry that agrees in all date fields and in yearly; the colour is not
// compared. If the same date was added twice, one call brings the second entry's colour into
// effect. Returns 1 when something was removed, otherwise 0.
int COneMonthCalCtrl::UnSetDateColor(MemorialData date, int yearly)
{
    for (int i = 0; i < dateColours.GetSize(); ++i) {
        DateColour* e = static_cast<DateColour*>(dateColours.GetAt(i));
        const MemorialData& m = e->date;
        if (m.year == date.year && m.month == date.month && m.day == date.day &&
            m.weekday == date.weekday && m.holiday == date.holiday && e->yearly == yearly) {
            delete e;
            dateColours.RemoveAt(i);
            if (m_hWnd)
                Invalidate(TRUE);
            return 1;
        }
    }
    return 0;
}

// The first matching entry in insertion order wins. 0 means no match, so an entry stored with
// colour 0 has no effect on drawing.
DWORD COneMonthCalCtrl::CheckColorDate(CPIMTime date)
{
    if (IsEmptyTime(date) || dateColours.GetSize() == 0)
        return 0;
    // The weekday of the month's first day is the same for every entry, so it is worked out once
    // before the loop.
    const int first = CPIMTime(date.GetYear(), date.GetMonth(), 1, 0, 0, 0).GetDayOfWeek();
    for (int i = 0; i < dateColours.GetSize(); ++i) {
        const DateColour* e = static_cast<const DateColour*>(dateColours.GetAt(i));
        if (DateColourMatches(e->date, e->yearly, date.GetYear(), date.GetMonth(), date.GetDay(), first))
            return e->colour;
    }
    return 0;
}

void COneMonthCalCtrl::CreateFitFont(CDC& dc, const CSize& cell, CFont* target)
{
    if (!target)
        return;
    TEXTMETRICA tm = {};
    dc.GetTextMetrics(&tm);
    int height = 0, width = 0;
    FitDayFont(tm.tmHeight, tm.tmMaxCharWidth, cell.cx, cell.cy, &height, &width);
    // The old font must go first, because a CFont can take a new handle only when it holds none.
    target->DeleteObject();
    // A negative height asks Windows for a character height rather than a cell height with its
    // internal leading.
    target->CreateFont(-height, width, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                       OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_MODERN,
                       "ＭＳ Ｐゴシック");
}

void COneMonthCalCtrl::DrawBaseCalender(CPIMDC* dc)
{
    if (!dc)
        return;
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    DrawDayOfWeek(dc);
    DrawAllDays(dc, currentMonth);
    dc->SetBkMode(oldMode);
}

// Draws the days of the month given by value without changing currentMonth, so the header shade in
// mode 6 still follows currentMonth.
void COneMonthCalCtrl::RedrawCalendar(CPIMDC* dc, int value)
{
    if (!dc)
        return;
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    DrawDayOfWeek(dc);
    DrawAllDays(dc, CPIMTime(static_cast<long long>(value)));
    dc->SetBkMode(oldMode);
}

void COneMonthCalCtrl::DrawDayOfWeek(CPIMDC* dc)
{
    CFont* oldFont = font->GetSafeHandle() ? dc->SelectObject(font) : nullptr;
    // Integer division leaves spare pixels at the right: a header 150 wide gives columns of 21 and
    // 3 pixels over. In mode 1 each column is one pixel narrower, here 20.
    const int width = (headerRect.right - headerRect.left) / 7 - (mode == 1 ? 1 : 0);
    const COLORREF oldText = dc->GetTextColor();
    if (mode == 1) {
        dc->FillSolidRect(&headerRect, kWhite);
        dc->SetTextColor(kBlack);
    } else if (mode == 6) {
        const bool thisMonth = SameMonth(currentMonth, today);
        dc->FillSolidRect(&headerRect, thisMonth ? kLightHeader : kDarkHeader);
        dc->SetTextColor(thisMonth ? kBlack : kWhite);
    }
    for (int column = 0; column < 7; ++column) {
        const int weekday = (startDayOfWeek + column) % 7;
        CRect cell(headerRect.left + column * width, headerRect.top,
                   headerRect.left + (column + 1) * width, headerRect.bottom);
        // The holiday setting counts weekdays from 1, so Sunday is asked for as 1 and Saturday as
        // 7.
        const bool holiday = HolidayOfWeekSetting(dbId, db, static_cast<UINT>(weekday) + 1) == 1;
        const COLORREF normal = dc->GetTextColor();
        if (holiday)
            dc->SetTextColor(kRed);
        dc->DrawText(m_DayOfWeek[weekday], -1, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (holiday)
            dc->SetTextColor(normal);
    }
    dc->SetTextColor(oldText);
    if (oldFont)
        dc->SelectObject(oldFont);
}

void COneMonthCalCtrl::DrawAllDays(CPIMDC* dc, CPIMTime month)
{
    if (IsEmptyTime(month))
        return;
    CFont* oldFont = font->GetSafeHandle() ? dc->SelectObject(font) : nullptr;
    const COLORREF oldText = dc->GetTextColor();
    // Bit 0 stands for day 1 and bit 30 for day 31, hence the shift by day - 1 below.
    const UINT mask = GetHolidayOfMonthBit(dbId, db, month.GetYear(), month.GetMonth());
    if (mode == 1)
        dc->FillSolidRect(&daysRect, kWhite);
    const OneMonthGrid grid = GridOf(daysRect, month, startDayOfWeek);
    for (int day = 1; day <= grid.days; ++day) {
        CRect cell;
        CellRect(grid, day, &cell);
        const CPIMTime date(month.GetYear(), month.GetMonth(), day, 0, 0, 0);
        COLORREF colour = CheckColorDate(date);
        if (colour == 0)
            colour = (mask >> (day - 1)) & 1 ? kRed : kBlack;
        // The highlight has to be filled before the text, which is drawn over it with the
        // transparent mode set by the caller.
        if (SameMonth(date, today) && today.GetDay() == day)
            dc->FillSolidRect(&cell, kToday);
        char text[8];
        std::snprintf(text, sizeof text, "%2d", day);
        dc->SetTextColor(colour);
        dc->DrawText(text, -1, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    dc->SetTextColor(oldText);
    if (oldFont)
        dc->SelectObject(oldFont);
}

// Returns 0 and leaves both outputs untouched when no month is set or the point is on no day.
// Either output pointer may be null.
int COneMonthCalCtrl::GetPosOfRect(CPoint point, CRect* cell, CPIMTime* date)
{
    if (IsEmptyTime(currentMonth))
        return 0;
    const OneMonthGrid grid = GridOf(daysRect, currentMonth, startDayOfWeek);
    const int day = grid.DayAt(point.x, point.y);
    if (day == 0)
        return 0;
    CRect r;
    CellRect(grid, day, &r);
    if (cell)
        *cell = r;
    if (date)
        *date = CPIMTime(currentMonth.GetYear(), currentMonth.GetMonth(), day, 0, 0, 0);
    return 1;
}

// Only the day numbers of a and b count; both are taken to lie in currentMonth. The order is free:
// 20 and 17 invert 17 to 20. Inverting the same range again restores the picture, provided nothing
// was repainted in between.
void COneMonthCalCtrl::InvertDayToDay(CPIMTime a, CPIMTime b)
{
    if (!m_hWnd || IsEmptyTime(currentMonth))
        return;
    int from = a.GetDay(), to = b.GetDay();
    if (from > to) {
        const int t = from;
        from = to;
        to = t;
    }
    const OneMonthGrid grid = GridOf(daysRect, currentMonth, startDayOfWeek);
    CClientDC dc(this);
    for (int day = from; day <= to; ++day) {
        CRect cell;
        if (CellRect(grid, day, &cell))
            dc.InvertRect(&cell);
    }
}

int COneMonthCalCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    today = CPIMTime::GetTickCount();
    return 0;
}

void COneMonthCalCtrl::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    CClientDC dc(this);
    // The cell is estimated from the whole client area, less a margin: 160 by 140 gives 160/8-2 =
    // 18 by 140/7-2 = 18.
    CreateFitFont(dc, CSize(cx / 8 - 2, cy / 7 - 2), font);
}

void COneMonthCalCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    // The parent gets the address of a local point. SendMessage returns only after the parent has
    // handled it, so the parent must copy the point if it needs it later.
    if (CWnd* parent = GetParent())
        parent->SendMessage(static_cast<UINT>(MsgId[0]), reinterpret_cast<WPARAM>(this),
                            reinterpret_cast<LPARAM>(&point));
    CWnd::OnLButtonDown(nFlags, point);
}
