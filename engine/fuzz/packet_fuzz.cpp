// Fuzz target over the packet readers: an input starting with 'A' is an application image,
// with 'X' a line frame, anything else a run of records. Whatever a reader accepts must
// write back to an image that reads again to the same bytes, and a packet read from it must
// go through the internal form to the other image form and read again from that.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "PEAppPacket.h"
#include "PEConnPacket.h"
#include "PEPacket.h"
#include "PEPacketRecord.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

template <class Body>
std::vector<unsigned char> Write(const Body& body)
{
    std::vector<unsigned char> image(body.WireSize());
    Check(body.Serialise(image.data()) == image.size());
    return image;
}

// A body's image reads back to a body whose image is the same bytes.
template <class Body>
void CheckStable(const Body& body)
{
    const std::vector<unsigned char> image = Write(body);
    Body again;
    Check(again.Parse(image.data(), static_cast<uint32_t>(image.size())));
    Check(Write(again) == image);
}

// The packet object: read, converted to the internal form and on to the other wire form,
// whose image must read again.
void FuzzPacket(const uint8_t* data, uint32_t size)
{
    PEPacket packet;
    packet.CreateFromWire(MakeIDp(MakeInvalidID(), 1), data, size);
    if (!packet.GetBody())
        return;
    if (packet.GetKind() == PEPacketRep::KindApp) {
        Check(packet.AppToInter().Get() == 0);
        Check(packet.InterToConn().Get() == 0);
    } else {
        Check(packet.ConnToInter().Get() == 0);
        Check(packet.InterToApp().Get() == 0);
    }
    std::vector<unsigned char> image(packet.WireSize());
    Check(packet.Serialise(image.data()) == image.size());
    PEPacket again;
    again.CreateFromWire(MakeIDp(MakeInvalidID(), 1), image.data(),
                         static_cast<uint32_t>(image.size()));
    Check(again.GetBody() != nullptr);
    again.Destroy();
    packet.Destroy();
}

void FuzzApp(const uint8_t* data, uint32_t size)
{
    PEAppPacket body;
    if (!body.Parse(data, size))
        return;
    Check(body.WireSize() <= size);
    CheckStable(body);
    FuzzPacket(data, size);
}

void FuzzLine(const uint8_t* data, uint32_t size)
{
    PEConnPacket body;
    if (!body.Parse(data, size))
        return;
    (void)ConnByteToCode(body);
    CheckStable(body);
    FuzzPacket(data, size);
}

void FuzzRecords(const uint8_t* data, uint32_t size)
{
    uint32_t at = 0;
    while (at < size) {
        PEPacketRecord record;
        const uint32_t used = record.Parse(data + at, size - at);
        if (!used)
            return;
        Check(used == record.WireSize());
        Check(PEPacketRecord::PayloadLength(data + at, used) == record.PayloadLength());
        std::vector<unsigned char> image(record.WireSize());
        Check(record.Serialise(image.data()) == used);
        Check(std::memcmp(image.data(), data + at, used) == 0);
        (void)ParseErr0Record(record);
        (void)record.GetText();
        at += used;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFFFFu)
        return 0;
    const uint32_t n = static_cast<uint32_t>(size);
    if (n && data[0] == 'A')
        FuzzApp(data, n);
    else if (n && data[0] == 'X')
        FuzzLine(data, n);
    else
        FuzzRecords(data, n);
    return 0;
}
