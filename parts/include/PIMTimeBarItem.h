// One bar of the time bar (CPIMTimeBarWindow): an item of the day, or an overlap segment.
// Heap records owned by the bar's lanes.
#pragma once

#include "CPIMTime.h"

struct CPIMTimeBarItem {
    CPIMTime start;
    CPIMTime end;
    unsigned long colour;   // COLORREF
    long tipId;             // 0 for an overlap segment
};
