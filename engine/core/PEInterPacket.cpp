/*
 * Carries a four-slot route that Push and Pop edit by shifting the slots, with a valid N
 * identifier marking where the route ends.
 */
#include "PEInterPacket.h"

PEID PEInterPacket::EmptySlot()
{
    return MakeIDN(MakeInvalidID(), 0);
}

bool PEInterPacket::EndsRoute(const PEID& slot)
{
    return slot.GetCode() == PECodeN && slot.IsValid();
}

PEInterPacket::PEInterPacket()
    : owner(MakeIDC(MakeInvalidID(), 0)), letter('I'), sub(0), code(0),
      slot{EmptySlot(), EmptySlot(), EmptySlot(), EmptySlot()}
{
}

PEInterPacket::PEInterPacket(uint16_t c, const PEID& s0, const PEID& s1, const PEID& s2,
                             const PEID& s3, uint16_t count, const PEPacketRecord* recs)
    : owner(MakeIDC(MakeInvalidID(), 0)), letter('I'), sub(0), code(c), slot{s0, s1, s2, s3},
      records(CopyRecords(count, recs))
{
}

PEResult PEInterPacket::Push(int n, const PEID& value)
{
    if (n < 0 || n > 3)
        return PEResult(1);
    // Only slots before n are tested: an N at n itself is allowed and moves back by one.
    for (int i = 0; i < n; ++i)
        if (EndsRoute(slot[i]))
            return PEResult(1);
    // Runs from the back so that no slot is overwritten before it is copied. With A, B, C, D,
    // pushing X at 1 gives A, X, B, C, and D drops out.
    for (int i = 3; i > n; --i)
        slot[i] = slot[i - 1];
    slot[n] = value;
    return PEResult(0);
}

PEResult PEInterPacket::Pop(int n)
{
    if (n < 0 || n > 3)
        return PEResult(0);
    for (int i = n; i < 3; ++i)
        slot[i] = slot[i + 1];
    slot[3] = EmptySlot();
    return PEResult(0);
}
