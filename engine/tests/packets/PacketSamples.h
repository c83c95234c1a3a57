// Packets used by the packet tests and written out as the fuzz seed corpus: application and
// line bodies built field by field and written with the engine's own writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HexBytes.h"
#include "PEAppPacket.h"
#include "PEConnPacket.h"
#include "PEPacketRecord.h"

// The image is a finished copy of the bytes and keeps no link to the body or records it was
// written from.
struct PacketSample {
    std::string name;
    std::vector<unsigned char> image;
};

// A record as it comes from the device: both optional strings and a two-byte trailer.
inline PEPacketRecord DeviceRecord()
{
    // The length 0F is 2 for kind and flags, 3 and 4 for the two strings with their length bytes,
    // 4 of payload and 2 of trailer. Flags C2 announce both strings and the trailer size. Change
    // the bytes and the length together: Parse refuses a record that does not fit, and the default
    // record would be returned.
    const std::vector<unsigned char> bytes =
        HexBytes("44415431 0000000F 07 C2 02 6F31 03 6F3232 7061794C 5454");
    PEPacketRecord record;
    record.Parse(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return record;
}

// Fills in the fields of an application body and returns its wire bytes. The size is asked for
// only after the records are in place, since they are part of what gets written.
inline std::vector<unsigned char> AppImage(uint8_t sub, uint16_t code, const PEID& a0,
                                           const PEID& a1, const PEID& a2, const PEID& a3,
                                           const std::vector<PEPacketRecord>& records)
{
    PEAppPacket body;
    body.letter = 'A';
    body.sub = sub;
    body.code = code;
    body.addr[0] = a0;
    body.addr[1] = a1;
    body.addr[2] = a2;
    body.addr[3] = a3;
    body.records = records;
    std::vector<unsigned char> image(body.WireSize());
    body.Serialise(image.data());
    return image;
}

inline std::vector<unsigned char> LineImage(uint16_t code, const PEID& m1, const PEID& m2,
                                            const PEID& d1, const PEID& d2, const PEID& c,
                                            const std::vector<PEPacketRecord>& records)
{
    // The count travels as 16 bits, so a list may hold at most 65535 records. An empty list is
    // passed as a null pointer with count 0.
    PEConnPacket body(code, m1, m2, d1, d2, c,
                      static_cast<uint16_t>(records.size()), records.empty() ? nullptr : records.data());
    std::vector<unsigned char> image(body.WireSize());
    body.Serialise(image.data());
    return image;
}

// Builds the samples afresh on each call. Between them they cover bodies without records, with
// text records, with an error record, and with a record that has both optional strings and a
// trailer.
inline std::vector<PacketSample> BuildPacketSamples()
{
    // none wraps an invalid identifier while zero wraps the number 0. They are different inputs to
    // the writers, so one must not replace the other in the samples.
    const PEID none = MakeIDN(MakeInvalidID(), 0);
    const PEID zero = MakeIDN(PENumber(0u), 0);
    const PEPacketRecord text(CString("COM1"), "RPL0");
    const PEPacketRecord err0 = MakeErr0Record(MakeIDE(PENumber(30u)));
    std::vector<PacketSample> out;
    out.push_back({"app_syn", AppImage(0, 0x0101, MakeIDP(PENumber(5u), 0),
                                       MakeIDD(PENumber(2u), 0), none, none, {})});
    out.push_back({"app_dci_records",
                   AppImage(3, 0x2101, MakeIDM(PENumber(0x12345678u), 0), MakeIDH(PENumber(1u), 0),
                            MakeIDE(PENumber(300u)), MakeIDC(PENumber(7u), 0),
                            {text, PEPacketRecord(CString("desc"), "RPL0"), DeviceRecord()})});
    out.push_back({"app_other_error",
                   AppImage(0, 0x5801, MakeIDE(PENumber(18u)), zero, zero, zero, {})});
    out.push_back({"line_asy", LineImage(0x0301, MakeIDM(PENumber(77u), 0),
                                         MakeIDM(PENumber(1u), 0), MakeIDD(PENumber(3u), 0),
                                         MakeIDD(PENumber(4u), 0), MakeIDC(PENumber(9u), 0),
                                         {text})});
    out.push_back({"line_send_error",
                   LineImage(0x1801, none, MakeIDM(PENumber(1u), 0), none, none,
                             MakeIDC(PENumber(9u), 0), {err0, text})});
    out.push_back({"line_reply_records",
                   LineImage(0x0801, none, none, MakeIDD(PENumber(1u), 0), none,
                             MakeIDC(PENumber(2u), 0), {text, DeviceRecord()})});
    // This sample has no body around it, just three records end to end. A reader finds each start
    // from the length before it: 14 bytes for the text, 12 for the error and 23 for the device
    // record, 49 in total.
    std::vector<unsigned char> run;
    // The braced list holds its own copies until the loop ends, so a reference to each is enough.
    for (const PEPacketRecord& r : {text, err0, DeviceRecord()}) {
        std::vector<unsigned char> bytes(r.WireSize());
        r.Serialise(bytes.data());
        run.insert(run.end(), bytes.begin(), bytes.end());
    }
    out.push_back({"records_run", run});
    return out;
}
