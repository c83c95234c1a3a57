/*
 * Counts down pending time-outs and notifies the objects whose time has run out. Entries sit
 * packed at the front of a fixed array in the order they were added, and are named by id because a
 * removal shifts indexes. A tick ages the whole table before it tells any object, so an entry
 * added by a notified object first ages in the next tick.
 */
#include "PETimeoutTable.h"

#include "PEHandle.h"
#include "PEObjRep.h"

PETimeoutTable::PETimeoutTable() : m_entries(), m_count(0), m_lastID(0) {}

PETimeoutTable& TheTimeoutTable()
{
    static PETimeoutTable table;
    return table;
}

uint32_t PETimeoutTable::Add(const PEID& identifier, uint32_t ticks)
{
    if (m_count >= Capacity)
        return 0;
    if (++m_lastID == 0)  // 0 names no entry
        ++m_lastID;
    PETimeoutEntry& e = m_entries[m_count++];
    e.identifier = identifier;
    e.id = m_lastID;
    e.ticks = ticks;
    return m_lastID;
}

int32_t PETimeoutTable::IndexOf(uint32_t id) const
{
    for (int32_t i = 0; i < m_count; ++i)
        if (m_entries[i].id == id)
            return i;
    return -1;
}

void PETimeoutTable::Remove(uint32_t id)
{
    int32_t i = IndexOf(id);
    if (i < 0)
        return;
    for (; i + 1 < m_count; ++i)
        m_entries[i] = m_entries[i + 1];
    --m_count;
    m_entries[m_count] = PETimeoutEntry();
}

void PETimeoutTable::Tick()
{
    uint32_t expired[Capacity];
    int32_t n = 0;
    for (int32_t i = 0; i < m_count; ++i) {
        PETimeoutEntry& e = m_entries[i];
        --e.ticks;
        // The signed reading also catches an entry added with 0 ticks, which has just wrapped to
        // -1; one added with 1 expires in its first tick.
        if (static_cast<int32_t>(e.ticks) <= 0)
            expired[n++] = e.id;
    }
    for (int32_t k = 0; k < n; ++k) {
        int32_t i = IndexOf(expired[k]);
        if (i < 0)
            continue;  // removed by an earlier object told in this tick
        // Copied, because Timeout may remove entries and shift another one into this slot.
        const PEID identifier = m_entries[i].identifier;
        PEObj target = PEObj::Create(identifier, 0, 0);
        if (target.GetLiveBody()) {
            PEPacket answer = target.Timeout(PEPacket(), PEObj());
            answer.Destroy();
        } else {
            target.Trace("%s", PENoBodyText);  // gone meanwhile: the entry is dropped all the same
        }
        Remove(expired[k]);
    }
}

void PETimeoutTable::Clear()
{
    for (int32_t i = 0; i < Capacity; ++i)
        m_entries[i] = PETimeoutEntry();
    // m_lastID runs on, so an id from before the call is not handed out again at once.
    m_count = 0;
}
