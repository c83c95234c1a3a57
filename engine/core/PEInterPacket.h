// PEInterPacket: the internal form 'I' of a packet, with four route slots. An empty slot
// holds a kind-N identifier without a value; a slot holding a valid kind-N value (the N(0)
// of error packets, or an application address left at zeros) ends the route for the pushes.
#pragma once

#include <cstdint>

#include "PEAppPacket.h"
#include "PEResult.h"

class PEInterPacket {
public:
    PEInterPacket();
    PEInterPacket(uint16_t code, const PEID& slot0, const PEID& slot1, const PEID& slot2,
                  const PEID& slot3, uint16_t count, const PEPacketRecord* records);

    uint8_t GetSub() const { return letter == 'I' ? sub : 0; }
    uint16_t GetCode() const { return letter == 'I' ? code : 0; }
    uint16_t GetRecordCount() const { return static_cast<uint16_t>(records.size()); }

    // Push at slot n: the slots from n on move one place back (the old slot 3 is lost) and
    // slot n takes the value. Refused (1, nothing changed) when a slot before n ends the route.
    PEResult PushRoute0(const PEID& value) { return Push(0, value); }
    PEResult PushRoute1(const PEID& value) { return Push(1, value); }
    PEResult PushRoute2(const PEID& value) { return Push(2, value); }
    PEResult PushRoute3(const PEID& value) { return Push(3, value); }
    // Pop at slot n: its value is dropped, the later slots move forward, slot 3 becomes empty.
    PEResult PopRoute0() { return Pop(0); }
    PEResult PopRoute1() { return Pop(1); }
    PEResult PopRoute2() { return Pop(2); }
    PEResult PopRoute3() { return Pop(3); }
    PEResult Push(int n, const PEID& value);
    PEResult Pop(int n);

    void SetOwner(const PEID& id) { owner = id; }

    static PEID EmptySlot();
    static bool EndsRoute(const PEID& slot);

    PEID owner;   // kind C: the command that owns the packet; never written into an image
    uint8_t letter;
    uint8_t sub;
    uint16_t code;
    PEID slot[4];
    PERecordArray records;
};
