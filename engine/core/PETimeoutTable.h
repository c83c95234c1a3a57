// PETimeoutTable: the engine's pending time-outs, aged by the one-second timer.
//
// A command whose request carries a time-out enters its own identifier with the number of
// ticks it may wait; when they have run out the object is told (PEObj::Timeout) and the entry
// goes. The table has room for Capacity entries: a further Add is refused with id 0 and the
// command then runs without a time-out.
#pragma once

#include <cstdint>

#include "PEID.h"

struct PETimeoutEntry {
    PEID identifier;
    uint32_t id;
    uint32_t ticks;
};

class PETimeoutTable {
public:
    enum { Capacity = 100 };

    PETimeoutTable();

    // The new entry's id (never 0), or 0 when the table is full.
    uint32_t Add(const PEID& identifier, uint32_t ticks);
    // Removes the entry with that id; nothing happens when there is none.
    void Remove(uint32_t id);
    // Ages every entry by one tick. The entries that run out in this tick are collected first,
    // in table order, and then told one after the other, each while it is still in the table:
    // an object told may remove or add entries without upsetting the others.
    void Tick();

    int32_t GetCount() const { return m_count; }
    const PETimeoutEntry& GetEntry(int32_t index) const { return m_entries[index]; }
    // Empties the table (engine tests start from a clean table).
    void Clear();

private:
    int32_t IndexOf(uint32_t id) const;

    PETimeoutEntry m_entries[Capacity];
    int32_t m_count;
    uint32_t m_lastID;
};

PETimeoutTable& TheTimeoutTable();
