/*
 * Computes the time bar's geometry and the hour window it shows, without drawing or keeping any
 * state. TimeBarLayOut fills the scale first, and the conversions between times and pixels then
 * read it. The scrolling functions move a pair of first and last hours held by the caller, while
 * the others judge where a time lies on an item, limit how far an item can shift and flatten
 * overlapping bars into runs of one colour.
 */
#include "TimeBarLayout.h"

#include <cstdlib>

// A valid range spans at least one hour, which lets TimeBarLayOut divide by the span.
bool TimeBarRangeValid(int first, int last) { return first >= 0 && first < last && last <= 24; }

void TimeBarLayOut(int clientTop, int clientBottom, TimeBarScale* s)
{
    if (!TimeBarRangeValid(s->firstHour, s->lastHour)) {
        s->firstHour = TIMEBAR_DEFAULT_FIRST;
        s->lastHour = TIMEBAR_DEFAULT_LAST;
    }
    const int usable = clientBottom - clientTop - 8;
    const int span = s->lastHour - s->firstHour;
    int pixels = usable / span;
    // When the hours would grow too tall, their height is capped and more hours are shown, spread
    // around the old range: 8-18 with room for 14 becomes 6-20. At the day's end the window is
    // pushed back: 18-24 becomes 10-24.
    if (pixels > TIMEBAR_MAX_PIXELS_PER_HOUR) {
        pixels = TIMEBAR_MAX_PIXELS_PER_HOUR;
        int hours = usable / TIMEBAR_MAX_PIXELS_PER_HOUR;
        if (hours > 24)
            hours = 24;
        s->firstHour -= (hours - span) / 2;
        if (s->firstHour < 0)
            s->firstHour = 0;
        s->lastHour = s->firstHour + hours;
        if (s->lastHour > 24) {
            s->lastHour = 24;
            s->firstHour = 24 - hours;
        }
    }
    // Every division by the pixels an hour needs at least one.
    s->pixelsPerHour = pixels < 1 ? 1 : pixels;
    s->scaleWidth = TIMEBAR_SCALE_WIDTH;
    // Centres the hours in the client area. The margin turns negative when even one pixel per hour
    // does not fit.
    s->topMargin = (clientBottom - (s->lastHour - s->firstHour) * s->pixelsPerHour - clientTop) / 2;
}

int TimeBarY(const TimeBarScale& s, int hour, int minute)
{
    // Multiplying before dividing keeps the part of an hour: at 30 pixels an hour, 45 minutes give
    // 22 pixels, where 45 / 60 alone would give 0.
    return (hour - s.firstHour) * s.pixelsPerHour + minute * s.pixelsPerHour / 60 + s.topMargin;
}

int TimeBarColumnX(const TimeBarScale& s, int column) { return column * 5 + s.scaleWidth + 4; }

void TimeBarTimeAt(const TimeBarScale& s, int y, int* hour, int* minute)
{
    const int pixels = s.pixelsPerHour < 1 ? 1 : s.pixelsPerHour;
    // Undoes TimeBarY: m is the distance in pixels from midnight, whatever hour the window starts
    // at.
    const int m = s.firstHour * pixels - s.topMargin + y;
    if (m < 0) {
        *hour = *minute = 0;
        return;
    }
    if (m >= 24 * pixels) {
        *hour = 23;
        *minute = 59;
        return;
    }
    *hour = m / pixels;
    // Minutes round down to the quarter: at 30 pixels an hour, 20 pixels into the hour are 40
    // minutes and give 30.
    const int exact = (m % pixels) * 60 / pixels;
    *minute = exact - exact % 15;
}

int TimeBarHourAbove(int hour, int minute) { return minute > 0 ? hour + 1 : hour; }

// Slides the window by whole hours, keeping its length, and returns the signed shift: 8-18 with lo
// 6 and hi 7 becomes 6-16 and returns -2.
int TimeBarKeepVisible(int lo, int hi, bool stopEarlier, bool stopLater, int* first, int* last)
{
    // Each loop moves one bound toward its end of the day, so both end.
    int moved = 0;
    while (lo < *first && *first > 0) {
        if (stopEarlier && hi >= *last)
            break;
        --*first;
        --*last;
        --moved;
    }
    // This loop runs last, so hi wins when the window is too short for both: 8-12 with lo 6 and hi
    // 14 goes to 6-10, then to 10-14. With stopLater it stays at 6-10, because lo would be lost.
    while (*last < hi && *last < 24) {
        if (stopLater && *first >= lo)
            break;
        ++*first;
        ++*last;
        ++moved;
    }
    return moved;
}

void TimeBarWheel(short delta, int* first, int* last)
{
    if (delta == 0)
        return;
    // Only the sign of delta counts, so a large turn still moves one hour.
    const int step = delta >= 1 ? 1 : -1;
    *first += step;
    *last += step;
    if (*first < 0) {
        *first = 0;
        *last = 12;
    } else if (*last > 24) {
        *first = 12;
        *last = 24;
    }
}

void TimeBarScrollTo(int savedFirst, int savedLast, int pressY, int y, int pixelsPerHour, int* first,
                     int* last)
{
    // The shift is taken from the range saved at the press, so repeated calls during a drag do not
    // add up. Moving up shows later hours: 65 pixels at 30 an hour give 2.
    const int hours = (pressY - y) / (pixelsPerHour < 1 ? 1 : pixelsPerHour);
    const int span = savedLast - savedFirst;
    *first = savedFirst + hours;
    *last = savedLast + hours;
    if (*first < 0) {
        *first = 0;
        *last = span;
    } else if (*last > 24) {
        *last = 24;
        *first = 24 - span;
    }
}

int TimeBarMinutes(const CPIMTime& t) { return t.GetHour() * 60 + t.GetMinute(); }

TimeBarSpot TimeBarSpotOf(const CPIMTime& t, const CPIMTime& start, const CPIMTime& end)
{
    const CPIMTimeSpan reach(0, 0, 30, 0);
    const bool nearStart = start - reach <= t && t <= start + reach;
    const bool nearEnd = end - reach <= t && t <= end + reach;
    if (nearStart || nearEnd) {
        // Both ends can be in reach on a short item. The nearer one wins and a tie goes to the
        // start: on 10:00-10:40, 10:20 is near the start and 10:25 near the end.
        if (nearStart && nearEnd) {
            const int m = TimeBarMinutes(t);
            return std::abs(m - TimeBarMinutes(end)) < std::abs(m - TimeBarMinutes(start)) ? TIMEBAR_NEAR_END
                                                                                              : TIMEBAR_NEAR_START;
        }
        return nearStart ? TIMEBAR_NEAR_START : TIMEBAR_NEAR_END;
    }
    if (start + reach < t && t < end - reach)
        return TIMEBAR_INSIDE;
    return TIMEBAR_ELSEWHERE;
}

// Keeps both ends within 0 to 1439, the minutes of one day, in whichever order they come: for 600
// and 660, a delta of 800 becomes 779 and -700 becomes -600.
int TimeBarLimitShift(int delta, int startMinutes, int endMinutes)
{
    const int low = startMinutes < endMinutes ? startMinutes : endMinutes;
    const int high = startMinutes < endMinutes ? endMinutes : startMinutes;
    if (delta < -low)
        return -low;
    if (delta > 1439 - high)
        return 1439 - high;
    return delta;
}

void TimeBarColumnRuns(const std::vector<TimeBarStrip>& bars, int clipTop, int clipBottom,
                       std::vector<TimeBarStrip>* runs)
{
    runs->clear();
    if (clipBottom <= clipTop)
        return;
    // The colour of every row, as the bars leave it; then the rows read as runs.
    const unsigned long none = 0xFFFFFFFFul;
    std::vector<unsigned long> rows(static_cast<size_t>(clipBottom - clipTop), none);
    for (const TimeBarStrip& b : bars) {
        // A bar wholly outside the clip gets top >= bottom and paints no row.
        const int top = b.top < clipTop ? clipTop : b.top;
        const int bottom = b.bottom > clipBottom ? clipBottom : b.bottom;
        for (int y = top; y < bottom; ++y)
            rows[y - clipTop] = b.colour;
    }
    for (int y = clipTop; y < clipBottom;) {
        const unsigned long c = rows[y - clipTop];
        int end = y + 1;
        while (end < clipBottom && rows[end - clipTop] == c)
            ++end;
        // Rows no bar covered yield no run. Bars 0-10 and 5-15 in two colours, clipped to 0-20,
        // give runs 0-5 and 5-15, as the later bar overwrites the earlier.
        if (c != none)
            runs->push_back({y, end, c});
        y = end;
    }
}
