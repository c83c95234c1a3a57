/*
 * Places timed items into lanes so that overlapping ones land in different columns, and keeps
 * search structures beside the lanes to make that quick. Add tries columns 0 to 2 through their
 * ordered maps, then falls back to lane 3, whose merged union tells which overlap segments go to
 * lane 4. The lanes own the records; the maps and the list of odd items only borrow the pointers.
 * The painting copies in m_placed run parallel to each lane, index by index, so both must be
 * changed together. An item's times are its key in the map, so they may change only while it is
 * out of the map.
 */
#include "TimeBarLanes.h"

#include <climits>
#include <iterator>
#include <new>

#include "PartsPortable.h"

namespace {

// The time of a key.
CPIMTime FromKey(long long key) { return key == LLONG_MIN ? CPIMTime() : TimeOfSeconds(key); }

}  // namespace

// The lane arrays belong to the caller and must outlive this object, since the destructor still
// walks and empties them.
TimeBarLanes::TimeBarLanes(CPtrArray* lanes) : m_lanes(lanes), m_irregular{false, false, false} {}

TimeBarLanes::~TimeBarLanes() { DeleteAll(); }

// The empty time gets the smallest key, so it sorts before every real time.
long long TimeBarLanes::Key(const CPIMTime& t) { return IsEmptyTime(t) ? LLONG_MIN : SecondsOfTime(t); }

TimeBarPlaced TimeBarLanes::PlacedOf(const CPIMTimeBarItem* item)
{
    // The factors exceed the largest month and day, so the number grows with the date but is no
    // day count: 2000-12-31 gives 832415 and 2001-01-01 gives 832449.
    auto day = [](const CPIMTime& t) { return (t.GetYear() * 13 + t.GetMonth()) * 32 + t.GetDay(); };
    return TimeBarPlaced{Key(item->start),
                         Key(item->end),
                         day(item->start),
                         item->start.GetHour() * 60 + item->start.GetMinute(),
                         day(item->end),
                         item->end.GetHour() * 60 + item->end.GetMinute(),
                         item->colour,
                         item->tipId};
}

TimeBarLanes::Span TimeBarLanes::SpanOf(const CPIMTimeBarItem* item)
{
    return Span(Key(item->start), Key(item->end));
}

bool TimeBarLanes::Overlaps(int column, const Span& s) const
{
    const Column& c = m_columns[column];
    // Without disjoint items the order of the ends is unknown, so one neighbour cannot settle the
    // question and each item is tested.
    if (m_irregular[column]) {
        for (const auto& e : c)
            if (s.first < e.first.second && s.second > e.first.first)
                return true;
        return false;
    }
    // The items are disjoint, so ordered by start they are ordered by end as well: of those
    // that start before s ends, the last one reaches furthest.
    auto it = c.lower_bound(Span(s.second, LLONG_MIN));
    if (it == c.begin())
        return false;
    --it;
    // Touching is not overlapping: with 9-10 and 11-12 in the column, 10-11 steps back to 9-10,
    // finds 10 > 10 false and fits.
    return it->first.second > s.first;
}

void TimeBarLanes::Index(int column, CPIMTimeBarItem* item)
{
    const Span s = SpanOf(item);
    m_columns[column].insert(Column::value_type(s, item));
    // An item that ends before it starts breaks the order Overlaps relies on. The flag then stays
    // set until DeleteAll, even if the item is taken out.
    if (s.second < s.first)
        m_irregular[column] = true;
}

// The item must still have the times it was indexed under. Several items can share one span, so
// the pointer picks the right entry; an item that is not found changes nothing.
void TimeBarLanes::Unindex(int column, CPIMTimeBarItem* item)
{
    Column& c = m_columns[column];
    auto range = c.equal_range(SpanOf(item));
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == item) {
            c.erase(it);
            return;
        }
    }
}

void TimeBarLanes::SharedWithColumn3(const Span& s, std::vector<Span>* pieces) const
{
    if (s.second <= s.first)
        return;
    auto it = m_union3.upper_bound(s.first);
    // The union's pieces are disjoint, so only the one just before can start earlier and still
    // reach into s. With pieces 9-11 and 12-14, the span 10-13 yields 10-11 and 12-13.
    if (it != m_union3.begin() && std::prev(it)->second > s.first)
        --it;
    for (; it != m_union3.end() && it->first < s.second; ++it) {
        const long long a = it->first > s.first ? it->first : s.first;
        const long long b = it->second < s.second ? it->second : s.second;
        if (a < b)
            pieces->push_back(Span(a, b));
    }
}

void TimeBarLanes::JoinColumn3(const Span& s)
{
    if (s.second <= s.first)
        return;   // shares no time with anything
    long long a = s.first, b = s.second;
    auto it = m_union3.upper_bound(a);
    // Unlike the search for shared time, >= also takes a piece that merely touches: 9-10 joined by
    // 10-11 becomes 9-11. This keeps the pieces apart from one another.
    if (it != m_union3.begin() && std::prev(it)->second >= a)
        --it;
    // The end b can grow as pieces are absorbed and so reach further ones; each absorbed piece is
    // erased before the merged one is stored.
    while (it != m_union3.end() && it->first <= b) {
        if (it->first < a)
            a = it->first;
        if (it->second > b)
            b = it->second;
        it = m_union3.erase(it);
    }
    m_union3[a] = b;
}

// One item's time cannot be taken back out of a merged union, as others may cover the same time,
// so both structures are built again from the lane.
void TimeBarLanes::RebuildColumn3()
{
    m_union3.clear();
    m_odd3.clear();
    CPtrArray& lane = m_lanes[3];
    for (int i = 0; i < lane.GetSize(); ++i) {
        CPIMTimeBarItem* item = static_cast<CPIMTimeBarItem*>(lane[i]);
        const Span s = SpanOf(item);
        if (s.second < s.first)
            m_odd3.push_back(item);
        else
            JoinColumn3(s);
    }
}

bool TimeBarLanes::Add(const CPIMTime& start, const CPIMTime& end, unsigned long colour, long tipId,
                       unsigned long overlapColour, int* lane)
{
    CPIMTimeBarItem* item = new (std::nothrow) CPIMTimeBarItem{start, end, colour, tipId};
    if (!item)
        return false;
    const Span s = SpanOf(item);
    // Lane 3 is the fallback; an item without a positive tip id skips the search and gets no
    // overlap segments.
    int column = 3;
    if (tipId > 0) {
        for (int c = 0; c < 3; ++c) {
            if (!Overlaps(c, s)) {
                column = c;
                break;
            }
        }
    }
    // Tells the handler who owns the item: once a lane holds it, DeleteAll frees it and it must
    // not be deleted here.
    bool listed = false;
    try {
        if (column < 3) {
            Index(column, item);
            m_placed[column].push_back(PlacedOf(item));
            m_lanes[column].Add(item);
            listed = true;
        } else {
            if (tipId > 0) {
                // What the item shares with lane 3's items: the union's pieces, and exactly
                // per item where an item (this one or another) ends before it starts.
                struct Piece {
                    CPIMTime a, b;
                };
                std::vector<Piece> pieces;
                auto exact = [&](const CPIMTimeBarItem* other) {
                    const Span o = SpanOf(other);
                    if (s.first < o.second && s.second > o.first)
                        pieces.push_back({o.first > s.first ? other->start : start,
                                          o.second < s.second ? other->end : end});
                };
                // The union would be wrong for such an item: 12 to 9 passes the test against 8-13,
                // but against neither 8-10 nor 10-13, which the union merges into 8-13.
                if (s.second < s.first) {
                    CPtrArray& l3 = m_lanes[3];
                    for (int i = 0; i < l3.GetSize(); ++i)
                        exact(static_cast<const CPIMTimeBarItem*>(l3[i]));
                } else {
                    std::vector<Span> shared;
                    // This must come before s joins the union, or the item would share all its
                    // time with itself.
                    SharedWithColumn3(s, &shared);
                    for (const Span& p : shared)
                        pieces.push_back({FromKey(p.first), FromKey(p.second)});
                    for (const CPIMTimeBarItem* odd : m_odd3)
                        exact(odd);
                }
                for (const Piece& p : pieces) {
                    // Segments carry tip id 0 and go only to lane 4, which Find does not search.
                    CPIMTimeBarItem* segment = new (std::nothrow) CPIMTimeBarItem{p.a, p.b, overlapColour, 0};
                    if (!segment) {
                        delete item;
                        return false;
                    }
                    m_placed[kOverlapLane].push_back(PlacedOf(segment));
                    m_lanes[kOverlapLane].Add(segment);
                }
            }
            m_placed[3].push_back(PlacedOf(item));
            m_lanes[3].Add(item);
            listed = true;
            if (s.second < s.first)
                m_odd3.push_back(item);
            else
                JoinColumn3(s);
        }
    } catch (const std::bad_alloc&) {
        if (!listed) {
            if (column < 3)
                Unindex(column, item);
            // The painting copy is pushed before the lane grows, so a failure between the two
            // leaves one copy too many; removing it restores the matching indices.
            if (m_placed[column].size() > static_cast<size_t>(m_lanes[column].GetSize()))
                m_placed[column].pop_back();
            delete item;
        }
        return false;
    }
    if (lane)
        *lane = column;
    return true;
}

void TimeBarLanes::DeleteAll()
{
    for (int l = 0; l < kLanes; ++l) {
        for (int i = 0; i < m_lanes[l].GetSize(); ++i)
            delete static_cast<CPIMTimeBarItem*>(m_lanes[l][i]);
        m_lanes[l].RemoveAll();
        m_placed[l].clear();
    }
    for (int c = 0; c < 3; ++c) {
        m_columns[c].clear();
        m_irregular[c] = false;
    }
    m_union3.clear();
    m_odd3.clear();
}

CPIMTimeBarItem* TimeBarLanes::Find(long tipId, int* lane) const
{
    for (int l = 0; l < kColumns; ++l) {
        for (int i = 0; i < m_lanes[l].GetSize(); ++i) {
            CPIMTimeBarItem* item = static_cast<CPIMTimeBarItem*>(m_lanes[l][i]);
            if (item->tipId == tipId) {
                if (lane)
                    *lane = l;
                return item;
            }
        }
    }
    // Here *lane is left as the caller set it.
    return nullptr;
}

void TimeBarLanes::Change(CPIMTimeBarItem* item, int lane, const CPIMTime& start, const CPIMTime& end,
                          unsigned long colour)
{
    if (lane < 0 || lane >= kColumns)
        return;
    // Unindex looks the item up by its old times, so it has to run before they are overwritten.
    if (lane < 3)
        Unindex(lane, item);
    item->start = start;
    item->end = end;
    item->colour = colour;
    // The item's position in the lane is also the position of its painting copy.
    for (int i = 0; i < m_lanes[lane].GetSize(); ++i)
        if (m_lanes[lane][i] == item)
            m_placed[lane][static_cast<size_t>(i)] = PlacedOf(item);
    if (lane < 3) {
        Index(lane, item);
        m_irregular[lane] = true;   // it may overlap its neighbours now
    } else {
        RebuildColumn3();
    }
}
