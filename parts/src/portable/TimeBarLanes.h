// The columns of the time bar's items. Five lanes of CPIMTimeBarItem records: lanes 0-2 are
// columns of items that do not overlap one another, lane 3 takes the items that fit none of
// them (and items without a tip), lane 4 the overlap segments among lane 3's items, drawn
// in column 3 over them.
//
// Placing an item costs a logarithmic search per column: each column keeps its items by
// start, and lane 3 keeps the union of its items, so that what a new item shares with
// them is found without a walk over the lane. Lane 4 holds, for each item placed in lane
// 3, the pieces it shares with that union: they cover exactly the times that two or more of
// lane 3's items share, as one segment for every overlapping pair would, in fewer
// segments.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "CArray.h"
#include "PIMTimeBarItem.h"

// What painting needs of a placed item, kept beside it: its times as keys (for equality)
// and as days and minutes of the day, its colour and tip.
struct TimeBarPlaced {
    long long startKey, endKey;
    int startDay, startMinute;   // day: a number that grows with the date
    int endDay, endMinute;
    unsigned long colour;
    long tipId;
};

class TimeBarLanes {
public:
    enum { kColumns = 4, kOverlapLane = 4, kLanes = 5 };

    // The five lanes, kept by the caller (the window's member); they start empty.
    explicit TimeBarLanes(CPtrArray* lanes);
    ~TimeBarLanes();
    TimeBarLanes(const TimeBarLanes&) = delete;
    TimeBarLanes& operator=(const TimeBarLanes&) = delete;

    // Places an item: a tip id of 0 or less in column 3, else in the first of columns 0-2
    // where it overlaps nothing (start < other end and end > other start), else in column 3
    // with its overlaps in lane 4 (in overlapColour). The column through lane when given;
    // false when a record cannot be allocated (nothing is placed then).
    bool Add(const CPIMTime& start, const CPIMTime& end, unsigned long colour, long tipId,
             unsigned long overlapColour, int* lane);
    // Frees every record of every lane.
    void DeleteAll();
    // The item of a tip in columns 0-3, searched in column order, and its column; NULL when
    // there is none.
    CPIMTimeBarItem* Find(long tipId, int* lane) const;
    // Gives an item of column lane new times and colour in place (it stays in its column).
    void Change(CPIMTimeBarItem* item, int lane, const CPIMTime& start, const CPIMTime& end,
                unsigned long colour);

    // The items of a lane as painting reads them, in the lane's order.
    const std::vector<TimeBarPlaced>& Placed(int lane) const { return m_placed[lane]; }
    // The key of a time, as TimeBarPlaced holds it.
    static long long Key(const CPIMTime& t);

private:
    typedef std::pair<long long, long long> Span;   // start, end keys
    typedef std::multimap<Span, CPIMTimeBarItem*> Column;

    static TimeBarPlaced PlacedOf(const CPIMTimeBarItem* item);
    static Span SpanOf(const CPIMTimeBarItem* item);
    bool Overlaps(int column, const Span& s) const;
    void Index(int column, CPIMTimeBarItem* item);
    void Unindex(int column, CPIMTimeBarItem* item);
    // The pieces of s that lane 3's union covers; then s joins the union.
    void SharedWithColumn3(const Span& s, std::vector<Span>* pieces) const;
    void JoinColumn3(const Span& s);
    void RebuildColumn3();

    CPtrArray* m_lanes;
    std::vector<TimeBarPlaced> m_placed[kLanes];
    Column m_columns[3];
    // A column whose items may overlap (an item changed in place, or one ending before it
    // starts): searched item by item.
    bool m_irregular[3];
    std::map<long long, long long> m_union3;      // lane 3's items, merged: start -> end
    std::vector<CPIMTimeBarItem*> m_odd3;         // lane 3's items that end before they start
};
