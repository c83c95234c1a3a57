// The arithmetic of the time bar (CPIMTimeBarWindow): its geometry, where times and columns
// lie, the time at a point, the hour ranges that follow a range being edited or dragged, the
// edges of the current tip under the mouse, and the runs of colour of a column of bars.
// Painting, hit tests and dragging all go through these.
#pragma once

#include <vector>

#include "CPIMTime.h"

// The hours shown and how they are drawn.
struct TimeBarScale {
    int firstHour, lastHour;   // 0 <= first < last <= 24
    int pixelsPerHour;         // at least 1
    int scaleWidth;            // the hour scale's width
    int topMargin;
};

enum {
    TIMEBAR_SCALE_WIDTH = 20,   // also the width of the hour labels
    TIMEBAR_MAX_PIXELS_PER_HOUR = 60,
    TIMEBAR_DEFAULT_FIRST = 8,
    TIMEBAR_DEFAULT_LAST = 20,
};

// Whether the bar can show first to last: 0 <= first < last <= 24.
bool TimeBarRangeValid(int first, int last);

// The geometry for a client area from top to bottom (scale: the hours wanted; they become
// the hours shown). The pixels an hour fill the height less 8, at most 60; a window too
// high for the range shows more hours, centred on the old range and kept within 0-24. A
// range the bar cannot show lays out 8-20, and a window too low for its hours still gets
// one pixel an hour.
void TimeBarLayOut(int clientTop, int clientBottom, TimeBarScale* scale);

// The y of a time of day and the x of a column (0-3).
int TimeBarY(const TimeBarScale& s, int hour, int minute);
int TimeBarColumnX(const TimeBarScale& s, int column);

// The time of day at a y: 00:00 above the day, 23:59 below it, else the time cut down to a
// quarter hour.
void TimeBarTimeAt(const TimeBarScale& s, int y, int* hour, int* minute);

// The hour that ends a range ending at hour:minute (rounded up when it has minutes).
int TimeBarHourAbove(int hour, int minute);

// Moves both hour bounds by whole hours so that the hours lo to hi show: earlier while lo
// lies above the first hour (and the day has earlier hours), unless stopEarlier and hi is
// not below the last hour; then later while hi lies past the last hour (and the day has
// later ones), unless stopLater and the first hour does not lie below lo. The hours moved
// (negative: earlier).
int TimeBarKeepVisible(int lo, int hi, bool stopEarlier, bool stopLater, int* first, int* last);

// The range after the wheel turned by delta: one hour later (delta >= 1) or earlier
// (delta < 0); before the day's start it is 0-12, past its end 12-24.
void TimeBarWheel(short delta, int* first, int* last);

// The range while the hour scale is dragged from pressY to y: the range at the press moved
// by whole hours, keeping its span within 0-24.
void TimeBarScrollTo(int savedFirst, int savedLast, int pressY, int y, int pixelsPerHour, int* first,
                     int* last);

// Where a time lies against the current tip start-end: near an edge (within 30 minutes; the
// nearer by minutes of the day, the start on a tie), inside (more than 30 minutes from
// both), or elsewhere.
enum TimeBarSpot { TIMEBAR_ELSEWHERE, TIMEBAR_NEAR_START, TIMEBAR_NEAR_END, TIMEBAR_INSIDE };
TimeBarSpot TimeBarSpotOf(const CPIMTime& t, const CPIMTime& start, const CPIMTime& end);

// Minutes of the day of a time.
int TimeBarMinutes(const CPIMTime& t);

// A move of a range by delta minutes limited to the day: earlier by at most the smaller
// of the edges' minutes, later by at most 1439 less the larger.
int TimeBarLimitShift(int delta, int startMinutes, int endMinutes);

// One bar of a column, rows top (inclusive) to bottom (exclusive), and a run of one colour.
struct TimeBarStrip {
    int top, bottom;
    unsigned long colour;
};

// What a column looks like once its bars are filled in order, each over the ones before:
// the runs of one colour within rows clipTop to clipBottom, top to bottom, touching runs
// of one colour joined.
void TimeBarColumnRuns(const std::vector<TimeBarStrip>& bars, int clipTop, int clipBottom,
                       std::vector<TimeBarStrip>* runs);
