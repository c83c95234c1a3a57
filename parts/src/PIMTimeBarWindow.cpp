// The time bar (see PIMTimeBarWindow.h): its items, painting, and the drag state machine.
#include "PIMTimeBarWindow.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "CDC.h"
#include "CPIMDayScheduleData.h"
#include "CWEXAObj.h"
#include "ModuleState.h"
#include "PIMBalloon.h"
#include "PIMCommon.h"
#include "PIMTimeFormat.h"
#include "PartsDll.h"
#include "PartsGlobals.h"
#include "PartsPortable.h"
#include "PartsResource.h"
#include "TimeBarLanes.h"
#include "TimeBarLayout.h"
#include "VEMOPartsApp.h"

namespace {

// Draws one day as a vertical hour scale with schedule items as thin bars beside it, and lets the
// user drag one range, the current tip. LoadData filters schedule records into the lanes, and
// DrawTimeBar paints from there, drawing the tip separately. Mouse and key messages go through
// DragTimeBar, where dragState decides what a move does. A finished drag or a double-click sends a
// pair of times to the parent. Drawing and hit-testing share the hour range and pixel scale, which
// CalculateObjectLocation must set after each size change.
const long kSchedules = 0x3003;
const COLORREF kNewRangeColour = 0xFF0000;   // blue
const int kTimeSet = 2;

// Stands for a time that is not set. It is recognised by equality, so an item really ending at
// this very second would count as having no end.
const CPIMTime& NoTime()
{
    static const CPIMTime t(2099, 12, 31, 23, 59, 59);
    return t;
}

// Marks the tip's first times as not yet fetched; SetCurrentTip replaces it on its first call.
const CPIMTime& NotRead()
{
    static const CPIMTime t(1901, 1, 1, 0, 0, 0);
    return t;
}

HCURSOR Arrow() { return ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)); }

// The lanes' index of every bar, by the bar. The bar holds no more than its members, since
// a host may make it in room sized by them.
std::mutex g_lanesLock;
// Hold g_lanesLock while using this map. The index a bar finds in it may be used after unlocking,
// because nothing but that bar's destructor removes and deletes it.
std::map<const CPIMTimeBarWindow*, TimeBarLanes*>& LanesOfBars()
{
    static std::map<const CPIMTimeBarWindow*, TimeBarLanes*> lanes;
    return lanes;
}

}  // namespace

IMPLEMENT_DYNAMIC(CPIMTimeBarWindow, CWnd)

BEGIN_MESSAGE_MAP(CPIMTimeBarWindow, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_ERASEBKGND()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_KEYDOWN()
    ON_WM_KILLFOCUS()
    ON_WM_PALETTECHANGED()
    ON_WM_QUERYNEWPALETTE()
    ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
END_MESSAGE_MAP()

CPIMTimeBarWindow::CPIMTimeBarWindow(long dbId, CWEXAObj* db, int filterMode, int firstHour, int lastHour)
    : currentDate(DayOf(CPIMTime::GetTickCount())), db(db), dbId(dbId), filterMode(filterMode),
      firstHour(TimeBarRangeValid(firstHour, lastHour) ? firstHour : TIMEBAR_DEFAULT_FIRST),
      lastHour(TimeBarRangeValid(firstHour, lastHour) ? lastHour : TIMEBAR_DEFAULT_LAST), savedFirstHour(0),
      savedLastHour(0), amColour(0x299FFFF), pmColour(0x2FFCCFF), overlapColour(255), pixelsPerHour(1),
      scaleWidth(TIMEBAR_SCALE_WIDTH), topMargin(0), noTime(NoTime()), hasTip(0), tipId(0), tipStart(NoTime()),
      tipEnd(NoTime()), tipColour(0), tipLane(3), dragState(0), anchorTime(NoTime()), movingTime(NoTime()),
      dragColour(0), dragLane(3), pressPoint{0, 0}, moved(0), buttonDown(0), balloon(new CPIMBalloon), cursorZone(0),
      scaleCursor(nullptr), dragCursor(nullptr), tipFirstStart(NotRead()), tipFirstEnd(NotRead())
{
    // Taken from the members, not from the parameters of the same name, since an invalid range was
    // replaced by the defaults.
    savedFirstHour = this->firstHour;
    savedLastHour = this->lastHour;
    TimeBarLanes* index = new TimeBarLanes(lanes);
    std::lock_guard<std::mutex> hold(g_lanesLock);
    LanesOfBars()[this] = index;
}

CPIMTimeBarWindow::~CPIMTimeBarWindow()
{
    // The entry is taken out under the lock but deleted after it, so other bars do not wait while
    // the items are freed.
    TimeBarLanes* index = nullptr;
    {
        std::lock_guard<std::mutex> hold(g_lanesLock);
        auto it = LanesOfBars().find(this);
        if (it != LanesOfBars().end()) {
            index = it->second;
            LanesOfBars().erase(it);
        }
    }
    delete index;   // frees every item
    if (balloon && balloon->GetSafeHwnd())
        balloon->DestroyWindow();
    delete balloon;
}

TimeBarLanes& CPIMTimeBarWindow::Lanes() const
{
    std::lock_guard<std::mutex> hold(g_lanesLock);
    // The constructor registers each bar, so the entry exists; for an unknown bar, at() would
    // throw.
    return *LanesOfBars().at(this);
}

// ---- range, day and items -------------------------------------------------------------

void CPIMTimeBarWindow::SetTimeRange(int first, int last)
{
    // An invalid range is ignored and the present hours stay.
    if (!TimeBarRangeValid(first, last))
        return;
    firstHour = first;
    lastHour = last;
    if (m_hWnd)
        InvalidateRect(nullptr, TRUE);
}

void CPIMTimeBarWindow::SetCurrentDate(CPIMTime date) { currentDate = DayOf(date); }

// Fills the bar for one day, from the given data or, when that is null, from a schedule object
// made here and filled from the database. Returns LoadData's result: 1, or 0 if an item could not
// be added.
int CPIMTimeBarWindow::InitData(CPIMTime date, CPIMDayScheduleData* data)
{
    SetCurrentDate(date);
    if (data)
        return LoadData(data);
    // The schedule object is the schedule library's own and may be larger than its header
    // tells: it is made in room to spare.
    alignas(16) unsigned char room[sizeof(CPIMDayScheduleData) + 4096];
    // Built by placement new, so nothing destroys it automatically. The explicit destructor call
    // below must come after LoadData, which still reads the records.
    CPIMDayScheduleData* day = new (room) CPIMDayScheduleData;
    day->Create(db);
    day->DataInit(dbId, date);
    day->SearchCondition(dbId, date);
    const int result = LoadData(day);
    day->CPIMDayScheduleData::~CPIMDayScheduleData();   // by name: called as the library exports it
    return result;
}

int CPIMTimeBarWindow::SetWEXADBID(long id, CPIMTime date)
{
    dbId = id;
    SetTimeRange(TIMEBAR_DEFAULT_FIRST, TIMEBAR_DEFAULT_LAST);
    SetCurrentDate(date);
    // The tip is dropped along with the old database id; SetCurrentTip has to name one again.
    hasTip = 0;
    return InitData(date, nullptr);
}

int CPIMTimeBarWindow::ChangeMode(int mode, CPIMDayScheduleData* data)
{
    // Mode 0 is a plain repaint that keeps the filter and the items. Any other mode is stored and
    // reloads, so null data then leaves the bar empty.
    if (mode == 0) {
        if (m_hWnd)
            Invalidate();
        return 1;
    }
    filterMode = mode;
    return LoadData(data);
}

// Replaces the items with those records that pass the filters below. The first item that cannot be
// added ends the loop with result 0, and those added before it stay.
int CPIMTimeBarWindow::LoadData(CPIMDayScheduleData* data)
{
    DeleteData(1);
    int result = 1;
    const int count = data ? data->GetSize() : 0;
    for (int i = 0; i < count; ++i) {
        const CPIMScheduleRecord& r = (*data)[i];
        // A bar needs a time of day at both ends, so records lacking either are left out.
        if (r.m_nStartKind != kTimeSet || r.m_nEndKind != kTimeSet)
            continue;
        if (filterMode == 1 && r.m_bHidden)
            continue;
        // The start decides the day: an item from 23:00 to 01:00 is loaded for its first day and
        // not for the second.
        if (DayOf(r.m_StartTime) != currentDate)
            continue;
        if (!AddData(r.m_StartTime, r.m_EndTime, r.m_dwColor, r.m_nTipID)) {
            result = 0;
            break;
        }
    }
    if (m_hWnd)
        Invalidate();
    return result;
}

void CPIMTimeBarWindow::DeleteData(int invalidate)
{
    Lanes().DeleteAll();
    // The items lie in barRect alone, so the hour scale need not be repainted.
    if (invalidate && m_hWnd)
        InvalidateRect(&barRect);
}

int CPIMTimeBarWindow::AddData(CPIMTime start, CPIMTime end, DWORD colour, long id, int* lane)
{
    return Lanes().Add(start, end, colour, id, overlapColour, lane) ? 1 : 0;
}

// Makes one item the tip, the range the user can edit. It stores the times, finds the original
// ones, scrolls the hours so the change can be seen, and then updates the item in the lanes or
// adds it. A null start or end means that time is not set.
void CPIMTimeBarWindow::SetCurrentTip(long id, CPIMTime* start, CPIMTime* end, DWORD colour)
{
    // Set again further down once the item is found or added; if adding fails, the bar is left
    // without a tip.
    hasTip = 0;
    const CPIMTime oldStart = tipStart, oldEnd = tipEnd;
    tipId = id;
    tipStart = start ? *start : noTime;
    tipEnd = end ? *end : noTime;
    tipColour = colour;

    // The tip's times as stored, read once from the database.
    if (id != 0 && tipFirstStart == NotRead()) {
        CPIMTime storedStart, storedEnd;
        bool read = false;
        if (db && db->FukuroOpen(dbId, kSchedules) == WEXA_OK) {
            read = db->GetTip(dbId, kSchedules, id) == WEXA_OK && db->GetStartTime(&storedStart) &&
                   db->GetEndTime(&storedEnd);
            // Closed whenever the opening succeeded, even if the reading failed. The stored times
            // are used if all three reads worked, otherwise the given ones stand in.
            db->FukuroClose(dbId, kSchedules);
        }
        tipFirstStart = read ? storedStart : tipStart;
        tipFirstEnd = read ? storedEnd : tipEnd;
    } else {
        // Once the mark is gone, the first times simply follow the times given.
        tipFirstStart = tipStart;
        tipFirstEnd = tipEnd;
    }
    // When both the given and the first times run backwards, the end counts as not set, so
    // UsableTip refuses the range and it is not drawn.
    if (tipEnd < tipStart && tipFirstEnd < tipFirstStart)
        tipEnd = noTime;

    // The hours follow the times that changed.
    const bool startChanged = tipStart != oldStart, endChanged = tipEnd != oldEnd;
    if (tipStart != noTime && tipEnd != noTime && (startChanged || endChanged)) {
        const int lo = tipStart.GetHour();
        // An end at or before the start is taken as the end of the day: 22:00 to 01:00 of the same
        // date gives 22 and 24.
        const int hi = tipEnd <= tipStart ? 24 : TimeBarHourAbove(tipEnd.GetHour(), tipEnd.GetMinute());
        // The flags favour the end that changed, and the start if both did. Moving just the end
        // from 10:00 to 11:00 passes true, false.
        if (TimeBarKeepVisible(lo, hi, endChanged && !startChanged, startChanged, &firstHour, &lastHour) &&
            m_hWnd)
            Invalidate();
    }

    int lane = 3;
    // An item already in the lanes is changed in place; otherwise it is added. Either way lane
    // tells where it ended up.
    if (CPIMTimeBarItem* item = Lanes().Find(id, &lane)) {
        Lanes().Change(item, lane, tipStart, tipEnd, colour);
        tipLane = lane;
        hasTip = 1;
    } else if (AddData(tipStart, tipEnd, colour, id, &lane)) {
        // The column it was placed in, so that the bar stays where its item is.
        tipLane = lane;
        hasTip = 1;
    }
    // BalloonPosition uses dragLane, so it must follow the tip even when no drag is going on.
    dragLane = tipLane;
    if (m_hWnd) {
        InvalidateRect(&barRect);
        UpdateWindow();
    }
}

// The returned pointers lead to the bar's own members, so they are not to be freed, and their
// values change with the next SetCurrentTip or drag. A time that is not set comes back as null.
// Each argument may be null if unwanted.
long CPIMTimeBarWindow::GetCurrentTip(CPIMTime** start, CPIMTime** end, DWORD* colour)
{
    if (start)
        *start = hasTip && tipStart != noTime ? &tipStart : nullptr;
    if (end)
        *end = hasTip && tipEnd != noTime ? &tipEnd : nullptr;
    if (colour)
        *colour = tipColour;
    return hasTip ? tipId : 0;
}

// ---- geometry --------------------------------------------------------------------------

namespace {

// Packs the members into a plain value for the TimeBar functions. It is a copy, so changes to it
// must be written back, as CalculateObjectLocation does.
TimeBarScale ScaleOf(const CPIMTimeBarWindow& w)
{
    return TimeBarScale{w.firstHour, w.lastHour, w.pixelsPerHour, w.scaleWidth, w.topMargin};
}

}  // namespace

void CPIMTimeBarWindow::CalculateObjectLocation()
{
    TimeBarScale s = ScaleOf(*this);
    // The layout receives the whole scale by pointer, hours included, so the five values are
    // copied back and not just the pixel size.
    TimeBarLayOut(clientRect.top, clientRect.bottom, &s);
    firstHour = s.firstHour;
    lastHour = s.lastHour;
    pixelsPerHour = s.pixelsPerHour;
    scaleWidth = s.scaleWidth;
    topMargin = s.topMargin;
    scaleRect = CRect(clientRect.left, clientRect.top, TIMEBAR_SCALE_WIDTH, clientRect.bottom);
    // Starts one pixel beyond the scale, so the separating line at TIMEBAR_SCALE_WIDTH belongs to
    // neither area for hit-testing.
    barRect = CRect(TIMEBAR_SCALE_WIDTH + 1, clientRect.top, clientRect.right, clientRect.bottom);
}

CPoint CPIMTimeBarWindow::CalculateTimeToPosition(CPIMTime time)
{
    // The date is dropped here, so 9:30 of another day gets the same height; callers with ranges
    // over midnight must handle that themselves.
    return CalculateTimeToPosition(time.GetHour(), time.GetMinute());
}

CPoint CPIMTimeBarWindow::CalculateTimeToPosition(int hour, int minute)
{
    return CPoint(0, TimeBarY(ScaleOf(*this), hour, minute));
}

CPIMTime CPIMTimeBarWindow::CalculatePositionToTime(CPoint point)
{
    int hour = 0, minute = 0;
    TimeBarTimeAt(ScaleOf(*this), point.y, &hour, &minute);
    // The result lies on the day being shown, whatever date the tip has.
    return currentDate + CPIMTimeSpan(0, hour, minute, 0);
}

CRect CPIMTimeBarWindow::TimebarRect(CPIMTime a, CPIMTime b, int column)
{
    const int x = TimeBarColumnX(ScaleOf(*this), column);
    // Two pixels wide around the column's centre: x = 40 gives 39 to 41. The times may come in
    // either order, as they do when an end is dragged past the other, so the rectangle is
    // normalised.
    CRect r(x - 1, CalculateTimeToPosition(a).y, x + 1, CalculateTimeToPosition(b).y);
    r.NormalizeRect();
    return r;
}

CPoint CPIMTimeBarWindow::BarOffset(int column) { return CPoint(TimeBarColumnX(ScaleOf(*this), column), 0); }

CPoint CPIMTimeBarWindow::BalloonPosition(CPIMTime time)
{
    return CPoint(BarOffset(dragLane).x, CalculateTimeToPosition(time).y);
}

int CPIMTimeBarWindow::wheelScroll(short delta)
{
    const int first = firstHour;
    TimeBarWheel(delta, &firstHour, &lastHour);
    // At the limit of the scale the wheel changes nothing, and then no repaint is needed.
    if (firstHour != first && m_hWnd) {
        Invalidate();
        UpdateWindow();
    }
    return 1;
}

// ---- window ----------------------------------------------------------------------------

CFont* CPIMTimeBarWindow::BarFont()
{
    CVEMOPartsApp* app = GetPartsApp();
    if (CFont* font = app ? app->GetAppFont(1) : nullptr)
        return font;
    // One copy of the system's dialog font for every bar, kept while the library is loaded
    // (a balloon keeps the font it was made with).
    struct Fallback {
        CFont font;
        Fallback()
        {
            LOGFONTA lf;
            ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
            font.CreateFontIndirect(&lf);
        }
    };
    static Fallback fallback;
    return &fallback.font;
}

int CPIMTimeBarWindow::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    GetClientRect(&clientRect);
    CalculateObjectLocation();
    // The balloon's window needs this window as its parent, so it is made here and not in the
    // constructor. Returning -1 makes the creation of the bar fail.
    if (!balloon->Create(this, BarFont(), 255))
        return -1;
    balloon->SetOffset(CPoint(4, -4), BALLOONBASE_BOTTOMLEFT, CPoint(4, -8), BALLOONBASE_BOTTOMLEFT);
    // Makes the library's instance the resource handle, which the two cursor loads below ask for.
    CResourceScope own(g_hPartsInstance);
    scaleCursor = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_PARTS_TIMEBAR_SCALE));
    dragCursor = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_PARTS_TIMEBAR_DRAG));
    if (!scaleCursor || !dragCursor)
        return -1;
    return 0;
}

void CPIMTimeBarWindow::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    GetClientRect(&clientRect);
    CalculateObjectLocation();
}

// Reports the background as erased, since DrawTimeBar fills the whole client area itself; a
// separate erase would make it flicker.
BOOL CPIMTimeBarWindow::OnEraseBkgnd(CDC*) { return TRUE; }

void CPIMTimeBarWindow::OnPaint()
{
    CPaintDC dc(this);
    DrawTimeBar(&dc);
}

LRESULT CPIMTimeBarWindow::OnPrintClient(WPARAM wParam, LPARAM)
{
    CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
    if (dc) {
        // The DC belongs to the sender of the message, and DrawTimeBar leaves the tip's rectangle
        // cut out of its clip region. Saving and restoring undoes that.
        const int saved = dc->SaveDC();
        DrawTimeBar(dc);
        dc->RestoreDC(saved);
    }
    return 0;
}

// Paints the background, the hour scale, the edited bar and then the items. The edited bar comes
// before the items and is cut out of the clip region, so they cannot cover it.
void CPIMTimeBarWindow::DrawTimeBar(CDC* pDC)
{
    const TimeBarScale s = ScaleOf(*this);
    CPalette* oldPalette = nullptr;
    CVEMOPartsApp* app = GetPartsApp();
    CPalette* palette = app ? app->GetAppPalette() : nullptr;
    // A palette matters just on displays with 8 bits per pixel; elsewhere the colours are used
    // directly.
    if (palette && palette->GetSafeHandle() && pDC->GetDeviceCaps(BITSPIXEL) == 8) {
        oldPalette = pDC->SelectPalette(palette, FALSE);
        pDC->RealizePalette();
    }
    CGdiObject* oldPen = pDC->SelectStockObject(BLACK_PEN);
    CFont* oldFont = pDC->SelectObject(BarFont());
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF oldText = pDC->SetTextColor(RGB(0, 0, 0));
    const CRect& c = clientRect;

    // Morning above noon, afternoon below.
    int noon = (12 - firstHour) * pixelsPerHour + topMargin;
    // Noon may lie outside the visible hours. With first hour 8, 20 pixels per hour and a margin
    // of 5 it is at 85; with first hour 13 it would be -15, so it is held at the top and the whole
    // area gets the afternoon colour.
    noon = noon < c.top ? c.top : noon > c.bottom ? c.bottom : noon;
    pDC->FillSolidRect(CRect(c.left, c.top, c.right, noon), amColour);
    pDC->FillSolidRect(CRect(c.left, noon, c.right, c.bottom), pmColour);

    // The hour scale.
    pDC->MoveTo(scaleWidth, c.top);
    pDC->LineTo(scaleWidth, c.bottom);
    const bool fullDay = app && app->GetTimeMode() == 1;
    for (int h = firstHour; h <= lastHour; ++h) {
        const int y = TimeBarY(s, h, 0);
        pDC->MoveTo(scaleWidth, y);
        pDC->LineTo(c.right, y);
        // A label is 12 pixels high, so below 9 pixels per hour just the even hours are labelled.
        // At 8 pixels they are then 16 apart.
        if (pixelsPerHour >= 9 || h % 2 == 0) {
            char label[8];
            // In the 12-hour display noon and midnight both read 0, and 13 reads 1.
            wsprintfA(label, "%d", fullDay ? h : h % 12);
            CRect r(1, y - 6, 19, y + 6);
            pDC->DrawText(label, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
    }

    // The bar under edit, framed, and kept clear of the items.
    const bool drawing = dragState == DRAG_TIME_RANGE || dragState == DRAG_TIME_SHIFT;
    CRect edited;
    // During a drag the bar comes from anchorTime and movingTime; the tip keeps its old times
    // until Release, which lets Cancel simply repaint.
    if (drawing) {
        edited = TimebarRect(anchorTime, movingTime, dragLane);
        edited.IntersectRect(&edited, &c);
        pDC->FillSolidRect(&edited, dragColour);
    } else if (hasTip && tipStart != noTime && tipEnd != noTime) {
        edited = TimebarRect(tipStart, tipEnd, tipLane);
        // A tip over midnight has an end whose height belongs to the next day, so it is drawn from
        // its first start down to the bottom edge.
        if (DayOf(tipFirstStart) != DayOf(tipFirstEnd)) {
            edited.top = CalculateTimeToPosition(tipFirstStart).y;
            edited.bottom = c.bottom;
        }
        edited.IntersectRect(&edited, &c);
        pDC->FillSolidRect(&edited, tipColour);
    }
    if (!edited.IsRectEmpty()) {
        // The frame goes beside the bar, not over it: a bar from 39 to 41 gets a frame from 38 to
        // 42.
        edited.InflateRect(1, 0);
        CBrush black(RGB(0, 0, 0));
        pDC->FrameRect(&edited, &black);
        pDC->ExcludeClipRect(&edited);
    }

    // The items, column by column as the lanes leave them; only the rows to be painted.
    CRect clip;
    pDC->GetClipBox(&clip);
    const int clipTop = clip.top > c.top ? clip.top : c.top;
    const int clipBottom = clip.bottom < c.bottom ? clip.bottom : c.bottom;
    // The tip's own item is left out of the lanes, as it was painted above and may still have its
    // old times here during a drag.
    const bool skipTip = hasTip || dragState == DRAG_TIME_RANGE;
    std::vector<TimeBarStrip> strips, runs;
    const long long none = TimeBarLanes::Key(noTime);
    for (int column = 0; column < 4; ++column) {
        strips.clear();
        // Five lanes share four columns: the last column shows lane 3 and then lane 4. Lane 4 is
        // exempt from the checks below.
        for (int l = column; l <= (column == 3 ? 4 : column); ++l) {
            for (const TimeBarPlaced& p : Lanes().Placed(l)) {
                if (l < 4 && (p.startKey == none || p.endKey == none || (skipTip && p.tipId == tipId)))
                    continue;
                // Times are held as minutes of the day: 570 is 570 / 60 = 9 and 570 % 60 = 30, so
                // 9:30.
                int top = TimeBarY(s, p.startMinute / 60, p.startMinute % 60), bottom;
                if (p.startDay != p.endDay) {
                    bottom = c.bottom;   // past midnight: down to the bottom edge
                } else {
                    bottom = TimeBarY(s, p.endMinute / 60, p.endMinute % 60);
                    if (bottom < top)
                        std::swap(top, bottom);
                }
                strips.push_back({top, bottom, p.colour});
            }
        }
        // Strips are gathered per column and turned into runs between clipTop and clipBottom, so
        // the fills stay within the rows to be painted.
        TimeBarColumnRuns(strips, clipTop, clipBottom, &runs);
        const int x = TimeBarColumnX(s, column);
        for (const TimeBarStrip& r : runs)
            pDC->FillSolidRect(CRect(x - 1, r.top, x + 1, r.bottom), r.colour);
    }

    // The DC gets its former objects back before it is released, so that none of the fonts or pens
    // used here stays selected in it.
    pDC->SetTextColor(oldText);
    pDC->SetBkMode(oldMode);
    pDC->SelectObject(oldFont);
    pDC->SelectObject(oldPen);
    if (oldPalette)
        pDC->SelectPalette(oldPalette, FALSE);
}

BOOL CPIMTimeBarWindow::OnQueryNewPalette()
{
    CPIMCommon common(this);
    const BOOL realised = common.QueryNewPalette(this);
    if (realised)
        Invalidate();
    return realised;
}

void CPIMTimeBarWindow::OnPaletteChanged(CWnd* pFocusWnd)
{
    CPIMCommon common(this);
    if (common.PaletteChanged(pFocusWnd, this))
        Invalidate();
}

// ---- mouse and keys --------------------------------------------------------------------

void CPIMTimeBarWindow::OnLButtonDown(UINT nFlags, CPoint point)
{
    DragTimeBar(DRAG_TIME_PRESS, point);
    CWnd::OnLButtonDown(nFlags, point);
}

void CPIMTimeBarWindow::OnLButtonUp(UINT, CPoint point)
{
    // Cleared before Release gives the focus to the parent. OnKillFocus runs inside that call, and
    // with the flag still set it would cancel the drag and the new range would not be sent.
    buttonDown = 0;
    DragTimeBar(DRAG_TIME_RELEASE, point);
}

void CPIMTimeBarWindow::OnMouseMove(UINT nFlags, CPoint point)
{
    if (nFlags & MK_LBUTTON) {
        // States and events share one enumeration, so the current state is passed as the event and
        // reaches its own move handler. After a cancel this does nothing until the button comes
        // up.
        if (dragState != 0)
            DragTimeBar(static_cast<DRAG_TIME_ID>(dragState), point);
    } else if (dragState != 0) {
        // The button came up where the bar did not see it.
        DragTimeBar(DRAG_TIME_CANCEL, point);
        // The cancel before it has cleared moved, so this gives back the capture and the focus
        // without reporting a range.
        DragTimeBar(DRAG_TIME_RELEASE, point);
    } else {
        DragTimeBar(DRAG_TIME_HOVER, point);
    }
    UpdateWindow();
}

void CPIMTimeBarWindow::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // The point is a mere filler, as Cancel does not use it. The button is still down, so the
    // state stays at cancelled until its release.
    if (nChar == VK_ESCAPE && dragState != 0)
        DragTimeBar(DRAG_TIME_CANCEL, CPoint(pressPoint));
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CPIMTimeBarWindow::OnKillFocus(CWnd* pNewWnd)
{
    CWnd::OnKillFocus(pNewWnd);
    if (buttonDown)
        DragTimeBar(DRAG_TIME_CANCEL, CPoint(pressPoint));
}

void CPIMTimeBarWindow::OnLButtonDblClk(UINT, CPoint point)
{
    if (dragState != 0) {
        // Ends a drag still in progress without sending its range, so that the parent gets just
        // the double-click's time.
        DragTimeBar(DRAG_TIME_CANCEL, point);
        DragTimeBar(DRAG_TIME_RELEASE, point);
    }
    if (!barRect.PtInRect(point))
        return;
    CPIMTime at = CalculatePositionToTime(point);
    CPIMTime zero;
    // A second time of zero tells the parent that this is a single moment, not a range, though the
    // message is the same as in Release. The pair lives on the stack, so it must be sent and not
    // posted.
    zero = 0L;
    CPIMTime* pair[2] = {&at, &zero};
    if (CWnd* parent = GetParent())
        parent->SendMessage(MsgId[2], reinterpret_cast<WPARAM>(pair), 0);
}

BOOL CPIMTimeBarWindow::OnSetCursor(CWnd*, UINT nHitTest, UINT)
{
    // Hover and Press choose the zone on mouse moves inside the client area; on the border there
    // are none, so the zone is reset here.
    if (nHitTest == HTBORDER)
        cursorZone = 0;
    if (cursorZone == 708)
        ::SetCursor(scaleCursor);
    else if (cursorZone == 710)
        ::SetCursor(dragCursor);
    else
        ::SetCursor(Arrow());
    // TRUE stops further processing, which would otherwise put the window class's cursor back.
    return TRUE;
}

// ---- the drag state machine --------------------------------------------------------------

bool CPIMTimeBarWindow::UsableTip() const { return hasTip && tipStart != noTime && tipEnd != noTime; }

// Judged by the first times, not the present ones. Press starts no drag on such a tip, since a
// height on the scale stands for a time of one day.
bool CPIMTimeBarWindow::TipSpansDays() const { return DayOf(tipFirstStart) != DayOf(tipFirstEnd); }

CString CPIMTimeBarWindow::TimeText(const CPIMTime& time) const { return PIMTimeFormat("%#PIMTIME", time); }

CString CPIMTimeBarWindow::RangeText(const CPIMTime& start, const CPIMTime& end) const
{
    return TimeText(start) + "-" + TimeText(end);
}

void CPIMTimeBarWindow::ShowTip(const CString& text, CPoint point)
{
    if (balloon && balloon->GetSafeHwnd())
        balloon->ShowBalloon(text, point, 0);
}

// Hiding is showing an empty text, so both go through the same check for a living balloon window.
void CPIMTimeBarWindow::HideTip() { ShowTip(CString(), CPoint(0, 0)); }

CRect CPIMTimeBarWindow::DirtyRect(const CPIMTime& a, const CPIMTime& b, int column)
{
    CRect r = TimebarRect(a, b, column);
    r.IntersectRect(&r, &clientRect);
    // Widened after the clipping so that the black frame, one pixel outside the bar, is repainted
    // too.
    r.InflateRect(1, 1);
    return r;
}

// Scrolls the visible hours so that the range can be seen, favouring its later or earlier end when
// asked. The result is how many hours the scale moved, 0 for none; ShiftMove uses it to move the
// pointer along.
int CPIMTimeBarWindow::KeepRangeVisible(const CPIMTime& a, const CPIMTime& b, bool preferLater)
{
    const CPIMTime& earlier = a <= b ? a : b;
    const CPIMTime& later = a <= b ? b : a;
    const int hours = TimeBarKeepVisible(earlier.GetHour(), TimeBarHourAbove(later.GetHour(), later.GetMinute()),
                                         preferLater, !preferLater, &firstHour, &lastHour);
    if (hours)
        Invalidate();
    return hours;
}

void CPIMTimeBarWindow::PutPointer(CPoint point)
{
    CPoint screen = point;
    ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    // The move the system reports for it lands on the press point and is no drag.
    pressPoint = point;
}

// The one entry to the drag logic. A move acts if its state is current, a press needs state 0, and
// a release returns to 0 from any state. Cancelling leaves a state of its own, so no new drag can
// begin before the release.
void CPIMTimeBarWindow::DragTimeBar(DRAG_TIME_ID id, CPoint point)
{
    switch (id) {
    case DRAG_TIME_HOVER:
        if (dragState == 0)
            Hover(point);
        break;
    case DRAG_TIME_PRESS:
        if (dragState == 0)
            Press(point);
        // Set even when the press started no drag; it tells that the button is held, not that
        // something is being dragged.
        buttonDown = 1;
        break;
    case DRAG_TIME_SCROLL:
        if (dragState == DRAG_TIME_SCROLL)
            ScrollMove(point);
        break;
    case DRAG_TIME_RANGE:
        if (dragState == DRAG_TIME_RANGE)
            RangeMove(point);
        break;
    case DRAG_TIME_SHIFT:
        if (dragState == DRAG_TIME_SHIFT)
            ShiftMove(point);
        break;
    case DRAG_TIME_RELEASE:
        if (dragState != 0)
            Release();
        dragState = 0;
        moved = 0;
        buttonDown = 0;
        break;
    case DRAG_TIME_CANCEL:
        if (dragState == DRAG_TIME_SCROLL || dragState == DRAG_TIME_RANGE || dragState == DRAG_TIME_SHIFT)
            Cancel();
        break;
    }
}

void CPIMTimeBarWindow::Hover(CPoint point)
{
    if (scaleRect.PtInRect(point)) {
        cursorZone = 708;
        ::SetCursor(scaleCursor);
        HideTip();
        return;
    }
    if (!barRect.PtInRect(point)) {
        HideTip();
        return;
    }
    cursorZone = 0;
    ::SetCursor(Arrow());
    const CPIMTime t = CalculatePositionToTime(point);
    // Without a usable tip the balloon follows the pointer and shows the time at which a press
    // would begin a new range.
    if (!UsableTip()) {
        ShowTip(TimeText(t), BalloonPosition(t));
        return;
    }
    if (TipSpansDays())
        return;
    switch (TimeBarSpotOf(t, tipStart, tipEnd)) {
    case TIMEBAR_NEAR_START: ShowTip(TimeText(tipStart), BalloonPosition(tipStart)); break;
    case TIMEBAR_NEAR_END: ShowTip(TimeText(tipEnd), BalloonPosition(tipEnd)); break;
    case TIMEBAR_INSIDE: ShowTip(RangeText(tipStart, tipEnd), BalloonPosition(tipStart)); break;
    default: HideTip(); break;
    }
}

void CPIMTimeBarWindow::Press(CPoint point)
{
    HideTip();
    pressPoint = point;
    // Cancel returns to these hours, and ScrollMove measures from them.
    savedFirstHour = firstHour;
    savedLastHour = lastHour;
    moved = 0;
    if (scaleRect.PtInRect(point)) {
        // The capture brings moves and the release from outside the bar; the focus brings the
        // Escape key, and its loss cancels the drag.
        SetCapture();
        SetFocus();
        cursorZone = 710;
        ::SetCursor(dragCursor);
        dragState = DRAG_TIME_SCROLL;
        return;
    }
    if (!barRect.PtInRect(point))
        return;
    cursorZone = 0;
    ::SetCursor(Arrow());
    const CPIMTime t = CalculatePositionToTime(point);
    if (!UsableTip()) {
        // A new range from the point.
        SetCapture();
        SetFocus();
        // A tip that lacks a time keeps its own colour and column while its range is drawn; with
        // no tip at all the range is blue in column 3.
        dragColour = hasTip ? tipColour : kNewRangeColour;
        dragLane = hasTip ? tipLane : 3;
        ShowTip(TimeText(t), BalloonPosition(t));
        dragState = DRAG_TIME_RANGE;
        // Both ends start at the pressed time, so the range is empty until the first real move.
        anchorTime = movingTime = t;
        pressPoint = point;
        return;
    }
    if (TipSpansDays())
        return;
    const TimeBarSpot spot = TimeBarSpotOf(t, tipStart, tipEnd);
    if (spot == TIMEBAR_NEAR_START || spot == TIMEBAR_NEAR_END) {
        SetCapture();
        SetFocus();
        const bool start = spot == TIMEBAR_NEAR_START;
        // The grabbed end moves and the other stays. Taking the end of 9:00 to 10:00 gives
        // movingTime 10:00 and anchorTime 9:00.
        movingTime = start ? tipStart : tipEnd;
        anchorTime = start ? tipEnd : tipStart;
        dragColour = tipColour;
        dragLane = tipLane;
        ShowTip(TimeText(movingTime), BalloonPosition(movingTime));
        dragState = DRAG_TIME_RANGE;
        // The press may be slightly off the end, so the pointer is put exactly on it; otherwise
        // the time would jump with the first move.
        PutPointer(CPoint(point.x, CalculateTimeToPosition(movingTime).y));
    } else if (spot == TIMEBAR_INSIDE) {
        SetCapture();
        SetFocus();
        dragColour = tipColour;
        dragLane = tipLane;
        ShowTip(RangeText(tipStart, tipEnd), BalloonPosition(tipStart));
        dragState = DRAG_TIME_SHIFT;
        // When shifting, both times move together, so here they are simply the start and the end.
        anchorTime = tipStart;
        movingTime = tipEnd;
    } else {
        HideTip();
    }
}

void CPIMTimeBarWindow::ScrollMove(CPoint point)
{
    const int first = firstHour;
    // Worked out from the hours and point of the press, not from the last step, so rounding to
    // whole hours does not add up. For the same reason pressPoint is not updated here.
    TimeBarScrollTo(savedFirstHour, savedLastHour, pressPoint.y, point.y, pixelsPerHour, &firstHour, &lastHour);
    if (firstHour != first) {
        InvalidateRect(nullptr, TRUE);
        UpdateWindow();
    }
}

void CPIMTimeBarWindow::RangeMove(CPoint point)
{
    // Ignores moves of up to one pixel, measured from the last accepted point. This also swallows
    // the move that PutPointer itself causes.
    if (std::abs(point.y - pressPoint.y) <= 1)
        return;
    moved = 1;
    const CPIMTime oldMoving = movingTime;
    pressPoint = point;
    movingTime = CalculatePositionToTime(point);
    KeepRangeVisible(anchorTime, movingTime, movingTime > anchorTime);
    // Computed after KeepRangeVisible, which may have scrolled the scale and changed the height of
    // the same time. The pointer is then held on the bar's column.
    const CPoint on(BarOffset(dragLane).x, CalculateTimeToPosition(movingTime).y);
    if (on != point)
        PutPointer(on);
    // Just the part between the old and new end differs: from 10:00 to 10:30 that half hour is
    // repainted, whatever the anchor. If the hours scrolled, the whole window is already invalid.
    const CRect strip = DirtyRect(oldMoving, movingTime, dragLane);
    InvalidateRect(&strip);
    ShowTip(TimeText(movingTime), BalloonPosition(movingTime));
    UpdateWindow();
}

void CPIMTimeBarWindow::ShiftMove(CPoint point)
{
    const CPIMTime from = CalculatePositionToTime(CPoint(pressPoint));
    const CPIMTime to = CalculatePositionToTime(point);
    // Several pixels may stand for one time; pressPoint is left alone then, so slow movement still
    // adds up.
    if (from == to)
        return;
    pressPoint = point;
    moved = 1;
    const int minutes = static_cast<int>((SecondsOfTime(to) - SecondsOfTime(from)) / 60);
    const int delta = TimeBarLimitShift(minutes, TimeBarMinutes(anchorTime), TimeBarMinutes(movingTime));
    // Taken before the times change, as the old place has to be repainted as well as the new one.
    const CRect before = DirtyRect(anchorTime, movingTime, dragLane);
    const int p = TimeBarMinutes(from);
    // Both comparisons must be made before the shift, while p and the times still belong together.
    const bool anchorNearer = std::abs(TimeBarMinutes(anchorTime) - p) <= std::abs(TimeBarMinutes(movingTime) - p);
    const bool anchorLater = anchorTime > movingTime;
    // Division truncates toward zero, so a negative shift splits evenly: -90 gives -1 hour and -30
    // minutes.
    const CPIMTimeSpan shift(0, delta / 60, delta % 60, 0);
    anchorTime = anchorTime + shift;
    movingTime = movingTime + shift;
    // True when the end nearer the pointer is the later one, which is then kept in view. For 9:00
    // to 12:00 held at 11:30, the anchor is neither nearer nor later, so the two are equal and the
    // later end is favoured.
    const int hours = KeepRangeVisible(anchorTime, movingTime, anchorNearer == anchorLater);
    if (hours) {
        // The pointer stays on the time it held.
        CPoint on = point;
        // Scrolling to later hours moves the picture up: one hour at 20 pixels puts the pointer 20
        // pixels higher.
        on.y -= hours * pixelsPerHour;
        PutPointer(on);
    }
    const CRect after = DirtyRect(anchorTime, movingTime, dragLane);
    InvalidateRect(&before, FALSE);
    InvalidateRect(&after, FALSE);
    const CPIMTime& earlier = anchorTime <= movingTime ? anchorTime : movingTime;
    const CPIMTime& later = anchorTime <= movingTime ? movingTime : anchorTime;
    ShowTip(RangeText(earlier, later), BalloonPosition(earlier));
}

void CPIMTimeBarWindow::Cancel()
{
    ::SetCursor(Arrow());
    cursorZone = 0;
    HideTip();
    // The tip's times were not touched, so a repaint shows the old range again. The scale needs
    // painting as well if the drag had scrolled it.
    if (firstHour == savedFirstHour && lastHour == savedLastHour) {
        InvalidateRect(&barRect);
    } else {
        firstHour = savedFirstHour;
        lastHour = savedLastHour;
        Invalidate();
    }
    // Not 0, because the button may still be down; the capture is given back when Release runs.
    dragState = DRAG_TIME_CANCEL;
    moved = 0;
    buttonDown = 0;
}

void CPIMTimeBarWindow::Release()
{
    ::SetCursor(Arrow());
    cursorZone = 0;
    if (::GetCapture() == m_hWnd)
        ReleaseCapture();
    HideTip();
    CWnd* parent = GetParent();
    if (parent)
        parent->SetFocus();
    // A press without a real move, or a cancelled drag, ends here and the parent is told nothing.
    if (!moved)
        return;
    // The ends may have crossed during the drag, so the earlier time is put first for the tip and
    // for the parent.
    CPIMTime* first = anchorTime <= movingTime ? &anchorTime : &movingTime;
    CPIMTime* second = first == &anchorTime ? &movingTime : &anchorTime;
    if (hasTip) {
        tipStart = *first;
        tipEnd = *second;
    }
    const CRect bar = DirtyRect(*first, *second, dragLane);
    InvalidateRect(&bar);
    // Reset before the message, because the parent may call SetCurrentTip while handling it, and
    // that paints at once; in a drag state the old drag would be drawn instead of the tip.
    dragState = 0;
    // The pair is on the stack and points to members of the bar, so the parent must copy the times
    // while it handles the message.
    CPIMTime* pair[2] = {first, second};
    if (parent)
        parent->SendMessage(MsgId[2], reinterpret_cast<WPARAM>(pair), 0);
}
