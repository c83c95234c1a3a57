// The packet object and its handle: makers, readers on every form, route operations,
// conversion refusals, and the three error-packet families.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineGlobals.h"
#include "PEPacket.h"
#include "PERegistry.h"
#include "PETrace.h"
#include "PacketSamples.h"

namespace {

typedef std::vector<unsigned char> Bytes;

// Holds SuperNakMode at a value for one scope and restores it on every way out, a failed ASSERT
// included. The error makers read this global when they are called.
struct SuperNak {
    explicit SuperNak(uint32_t on) : saved(SuperNakMode) { SuperNakMode = on; }
    ~SuperNak() { SuperNakMode = saved; }
    uint32_t saved;
};

PEID N0() { return MakeIDN(PENumber(0u), 0); }

// Makes a packet under a newly drawn kind-p number. For refused bytes the returned handle has no
// body; an accepted packet stays registered until the test destroys it.
PEPacket FromWire(const Bytes& image)
{
    PEPacket p;
    p.CreateFromWire(MakeIDp(MakeInvalidID(), 1), image.data(), static_cast<uint32_t>(image.size()));
    return p;
}

// Reads the number from slot 0, where the makers put an E. It does not fit a SEND error made with
// SuperNak on, which carries its number in a record and has untyped slots.
uint32_t ErrorNumber(const PEPacket& p)
{
    return p.GetAddr0().GetValue().ToULong();
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// The three makers differ in code and trace line, and only the SEND family changes with the mode:
// code 1802, four untyped slots and the number in an "ERR0" record. The others keep the number as
// an E in slot 0 under both modes.
TEST(ErrorPackets, FamiliesWithAndWithoutSuperNak)
{
    struct Case {
        const char* what;
        PEPacket (*make)(uint32_t);
        uint32_t superNak;
        // Only the low 16 bits are used: 10012 in hex becomes 12, so the packet and the trace line
        // both say 18.
        uint32_t argument;
        uint16_t code;
        const char* line;
    } cases[] = {
        {"CMD", MakeCmdError, 0, 0x10012, 0x3801, "エラーパケット CMD_<18> 生成"},
        {"CMD, SuperNak", MakeCmdError, 1, 18, 0x3801, "エラーパケット CMD_<18> 生成"},
        {"OTHER", MakeOtherError, 0, 6, 0x5801, "エラーパケット OTHER_<6> 生成"},
        {"OTHER, SuperNak", MakeOtherError, 1, 19, 0x5801, "エラーパケット OTHER_<19> 生成"},
        {"SEND", MakeSendError, 0, 30, 0x1801, "エラーパケット SEND_<30> 生成"},
        {"SEND, SuperNak", MakeSendError, 1, 30, 0x1802, "エラーパケット SEND_<30> 生成"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SuperNak mode(c.superNak);
        // Must exist before the maker runs, because the line is written while the packet is being
        // made.
        PETraceCapture capture;
        PEPacket p = c.make(c.argument);
        ASSERT_TRUE(p.GetBody());
        EXPECT_TRUE(Contains(capture.Text(PETraceChannel2), c.line));
        EXPECT_EQ(p.GetID().GetCode(), PECodep);
        EXPECT_TRUE(PERegistry::Exists(p.GetID()));
        EXPECT_EQ(p.GetKind(), PEPacketRep::KindInter);
        EXPECT_EQ(p.GetCode(), c.code);
        EXPECT_TRUE(p.IsError());
        EXPECT_FALSE(p.IsReply());
        const uint32_t n = c.argument & 0xFFFF;
        if (c.code == 0x1802) {
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(p.GetAddr(i).GetCode(), PECodeUntyped);
                EXPECT_FALSE(p.GetAddr(i).IsValid());
            }
            ASSERT_EQ(p.GetRecordCount(), 1);
            Bytes rec(p.GetRecords()[0].WireSize());
            p.GetRecords()[0].Serialise(rec.data());
            // The record holds the length 4, two zero bytes and the number in two bytes, 30 = 1E.
            EXPECT_EQ(rec, HexBytes("45525230 00000004 00 00 001E"));
        } else {
            EXPECT_EQ(p.GetAddr0(), MakeIDE(PENumber(n)));
            EXPECT_EQ(p.GetAddr1(), N0());
            EXPECT_EQ(p.GetAddr2(), N0());
            EXPECT_EQ(p.GetAddr3(), N0());
            EXPECT_EQ(p.GetRecordCount(), 0);
            // The N 0 slots end the route: pushes at 2 and 3 are refused, 0 and 1 taken.
            EXPECT_FALSE(p.PushRoute3(MakeIDC(PENumber(1u), 0)).GetBody());
            EXPECT_FALSE(p.PushRoute2(MakeIDC(PENumber(1u), 0)).GetBody());
            // Slot 0 holds the E, so a push at 1 is taken and gives E, C 1, N 0, N 0. The push at
            // 0 then moves the E to slot 1, which the last line checks.
            EXPECT_TRUE(p.PushRoute1(MakeIDC(PENumber(1u), 0)).GetBody());
            EXPECT_TRUE(p.PushRoute0(MakeIDC(PENumber(2u), 0)).GetBody());
            EXPECT_EQ(p.GetAddr1(), MakeIDE(PENumber(n)));
        }
        // Copied first, so that the registry can be asked about this number after the packet has
        // been taken out of it.
        const PEID id = p.GetID();
        EXPECT_EQ(p.Destroy().Get(), 0);
        EXPECT_FALSE(PERegistry::Exists(id));
        // Destroy ends the registration, not the object behind a handle that is still held. A
        // second call finds nothing to remove and returns 1, and the readers go on answering.
        EXPECT_EQ(p.Destroy().Get(), 1);   // harmless the second time
        EXPECT_TRUE(p.IsError());           // an answer still tells what it was
    }
}

TEST(PacketObject, MakersAndLookUp)
{
    // One fixed identifier is used for all the calls below, so that creation, look-up and a second
    // creation meet in the same registry entry.
    const PEID id = MakeIDp(MakeInvalidID(), 1);
    PEPacket p;
    p.CreateInter(id, 1, 0x0801, MakeIDC(PENumber(3u), 0), N0(), N0(), N0(), 0, nullptr);
    ASSERT_TRUE(p.GetBody());
    EXPECT_TRUE(p.IsReply());
    EXPECT_EQ(p.GetSub(), 0);
    // Create flag 0 finds the registered packet; other arguments are ignored.
    PEPacket found;
    found.CreateInter(id, 0, 0x1234, PEID(), PEID(), PEID(), PEID(), 0, nullptr);
    // Same body pointer, so a look-up gives a second handle to one packet and not a copy; the code
    // 1234 and the untyped slots had no effect.
    EXPECT_EQ(found.GetBody(), p.GetBody());
    // The same identifier cannot be registered twice.
    PEPacket twice;
    twice.CreateInter(id, 1, 0x0801, PEID(), PEID(), PEID(), PEID(), 0, nullptr);
    EXPECT_FALSE(twice.GetBody());
    p.Destroy();
    PEPacket gone;
    // Look-up does not create: once the packet is destroyed, flag 0 gives an empty handle.
    gone.CreateInter(id, 0, 0, PEID(), PEID(), PEID(), PEID(), 0, nullptr);
    EXPECT_FALSE(gone.GetBody());

    // Records are copied.
    std::vector<PEPacketRecord> records = {PEPacketRecord(CString("a"), "RPL0")};
    PEPacket q;
    q.CreateInter(MakeIDp(MakeInvalidID(), 1), 1, 0x0101, N0(), N0(), N0(), N0(), 1, records.data());
    // Overwrites the caller's record after creation. A packet that only kept the pointer would now
    // show "b".
    records[0] = PEPacketRecord(CString("b"), "RPL0");
    ASSERT_EQ(q.GetRecordCount(), 1);
    EXPECT_EQ(q.GetRecords()[0].GetText(), CString("a"));
    q.Destroy();
}

TEST(PacketObject, NewNumbersSkipPacketsStillRegistered)
{
    // Stays registered while the counter goes round, so its number is the one a new packet must
    // not be given.
    PEPacket held = MakeOtherError(1);
    const uint32_t heldNumber = held.GetID().GetValue().ToULong();
    // Run the kind-p counter once round the whole range, back to the held number.
    for (int i = 0; i < 32766; ++i)
        MakeIDp(MakeInvalidID(), 1);
    PEPacket next = MakeOtherError(2);
    ASSERT_TRUE(next.GetBody());
    EXPECT_NE(next.GetID().GetValue().ToULong(), heldNumber);
    // The older packet must also survive: still registered and still carrying its own error
    // number, not replaced by the new one.
    EXPECT_TRUE(PERegistry::Exists(held.GetID()));
    EXPECT_EQ(ErrorNumber(held), 1u);
    held.Destroy();
    next.Destroy();
}

TEST(PacketObject, FromWire)
{
    // The count is compared with its value at the start, not with 0, so packets left by other
    // tests do not disturb the check.
    const int before = PERegistry::Count();
    // An unknown letter, no bytes at all, a lone zero byte, and the two known letters cut short.
    // The last has a complete length field that announces 22 bytes, none of which follow.
    for (const char* hex : {"49 00 0000002C", "", "00", "41 00", "58 00 00000016"}) {
        SCOPED_TRACE(hex);
        EXPECT_FALSE(FromWire(HexBytes(hex)).GetBody());
    }
    PEPacket none;
    // A null pointer is refused even though the length claims 100 bytes.
    none.CreateFromWire(MakeIDp(MakeInvalidID(), 1), nullptr, 100);
    EXPECT_FALSE(none.GetBody());
    EXPECT_EQ(PERegistry::Count(), before);   // nothing refused stays registered

    const Bytes line = HexBytes("58 00 00000016 0000000000000001 0000000000000002 0001 0002 0003");
    PEPacket x = FromWire(line);
    ASSERT_TRUE(x.GetBody());
    EXPECT_EQ(x.GetKind(), PEPacketRep::KindConn);
    EXPECT_EQ(x.GetSub(), 0);
    // Code byte 00 stands for 0101 and is translated without a conversion, while the address slots
    // stay untyped until ConnToInter has run.
    EXPECT_EQ(x.GetCode(), 0x0101);
    EXPECT_EQ(x.GetAddr0().GetCode(), PECodeUntyped);
    EXPECT_FALSE(x.GetAddr0().IsValid());
    // 28 bytes were read, because length 22 leaves the record count out. Writing adds the two
    // count bytes, so the packet takes 30.
    EXPECT_EQ(x.WireSize(), 30u);
    x.Destroy();

    // Three records in the application form: counted only once the packet is internal.
    const Bytes app = HexBytes(
        "41 00 0000005A 0101 00 00"
        " 0000000000000000 0000000000000000 0000000000000000 0000000000000000 0003"
        " 52504C30 00000003 01 00 61 52504C30 00000003 01 00 62 52504C30 00000003 01 00 63");
    PEPacket a = FromWire(app);
    ASSERT_TRUE(a.GetBody());
    // In this form the count reads 0 although GetRecords already points at the three records. A
    // loop bounded by GetRecordCount would therefore visit none of them before AppToInter.
    EXPECT_EQ(a.GetRecordCount(), 0);
    ASSERT_TRUE(a.GetRecords());
    EXPECT_EQ(a.GetRecords()[2].GetText(), CString("c"));
    ASSERT_EQ(a.AppToInter().Get(), 0);
    EXPECT_EQ(a.GetRecordCount(), 3);
    EXPECT_EQ(a.GetRecords()[2].GetText(), CString("c"));
    a.Destroy();
}

// Route changes and SetOwner work on the internal form only. A refused route call returns an empty
// handle, a refused SetOwner returns 1, and in both cases the packet stays as it was.
TEST(PacketObject, RouteOperationsAndSetOwnerOnlyOnInternalPackets)
{
    PEPacket p = MakeOtherError(5);
    const PEID c = MakeIDC(PENumber(8u), 0);
    // An invalid value is not pushed, and nothing changes.
    EXPECT_FALSE(p.PushRoute0(MakeIDC(MakeInvalidID(), 0)).GetBody());
    EXPECT_EQ(p.GetAddr0(), MakeIDE(PENumber(5u)));
    // Chained: pop slot 0, push the own identifier.
    PEPacket chained = p.PopRoute0().PushRoute0(c);
    ASSERT_TRUE(chained.GetBody());
    EXPECT_EQ(p.GetAddr0(), c);
    EXPECT_EQ(p.GetAddr1(), N0());
    EXPECT_EQ(p.GetAddr3(), N0());
    EXPECT_EQ(p.PopRoute3().GetAddr3().GetCode(), PECodeN);
    EXPECT_FALSE(p.GetAddr3().IsValid());
    EXPECT_EQ(p.SetOwner(c).Get(), 0);
    EXPECT_EQ(p.GetPacketRep()->GetInterBody()->owner, c);
    // Once written for an application it is not internal any more.
    EXPECT_EQ(p.Serialise(nullptr), 0u);
    // Filled with EE so that a stray write, even of zeros, would show.
    Bytes none(64, 0xEE);
    EXPECT_EQ(p.Serialise(none.data()), 0u);
    EXPECT_EQ(none, Bytes(64, 0xEE));
    EXPECT_EQ(p.WireSize(), 0u);
    ASSERT_EQ(p.InterToApp().Get(), 0);
    EXPECT_FALSE(p.PushRoute0(c).GetBody());
    EXPECT_FALSE(p.PopRoute0().GetBody());
    EXPECT_EQ(p.SetOwner(c).Get(), 1);
    // The slot can still be read from the application form, which also shows that the refused push
    // and pop changed nothing.
    EXPECT_EQ(p.GetAddr0(), c);
    p.Destroy();

    // A handle without a packet answers each reader with a neutral value and refuses each change,
    // so callers can chain calls and test the handle once at the end.
    PEPacket empty;
    EXPECT_FALSE(empty.PushRoute0(c).GetBody());
    EXPECT_FALSE(empty.PopRoute1().GetBody());
    EXPECT_EQ(empty.SetOwner(c).Get(), 1);
    EXPECT_EQ(empty.GetCode(), 0);
    EXPECT_EQ(empty.GetSub(), 0);
    EXPECT_EQ(empty.GetRecordCount(), 0);
    EXPECT_EQ(empty.GetRecords(), nullptr);
    EXPECT_EQ(empty.GetAddr2().GetCode(), PECodeUntyped);
    EXPECT_FALSE(empty.IsReply());
    EXPECT_FALSE(empty.IsError());
}

// Each conversion names itself in the packet's trace, then either reports that it is done and
// takes the new form, or refuses a packet in any other form and leaves it as it was.
TEST(PacketObject, ConversionLinesAndForms)
{
    const Bytes app = HexBytes(
        "41 00 0000002C 0101 00 00"
        " 0000000000000000 0000000000000000 0000000000000000 0000000000000000 0000");
    const Bytes line = HexBytes("58 00 00000016 0000000000000001 0000000000000002 0001 0002 0003");
    struct Case {
        const char* name;
        PEResult (PEPacket::*convert)();
        uint32_t from;
        uint32_t to;
    } cases[] = {
        {"AppToInter", &PEPacket::AppToInter, PEPacketRep::KindApp, PEPacketRep::KindInter},
        {"InterToApp", &PEPacket::InterToApp, PEPacketRep::KindInter, PEPacketRep::KindApp},
        {"ConnToInter", &PEPacket::ConnToInter, PEPacketRep::KindConn, PEPacketRep::KindInter},
        {"InterToConn", &PEPacket::InterToConn, PEPacketRep::KindInter, PEPacketRep::KindConn},
    };
    // Gives a fresh packet in the form asked for: the two wire forms are read from images, and the
    // internal one comes from an error maker.
    auto make = [&](uint32_t kind) {
        return kind == PEPacketRep::KindApp    ? FromWire(app)
               : kind == PEPacketRep::KindConn ? FromWire(line)
                                               : MakeCmdError(1);
    };
    for (const Case& c : cases) {
        // Four conversions on three forms give twelve pairs; one form is right for each
        // conversion, so four succeed and eight are refused.
        for (uint32_t kind : {PEPacketRep::KindApp, PEPacketRep::KindConn, PEPacketRep::KindInter}) {
            SCOPED_TRACE(std::string(c.name) + " on kind " + std::to_string(kind));
            PEPacket p = make(kind);
            ASSERT_TRUE(p.GetBody());
            // Started after the packet is made, so the text holds only what the conversion writes.
            PETraceCapture capture;
            const int result = (p.*c.convert)().Get();
            const std::string text = capture.Text(PETraceChannel1);
            EXPECT_TRUE(Contains(text, (std::string(c.name) + ":").c_str()));
            if (kind == c.from) {
                EXPECT_EQ(result, 0);
                EXPECT_TRUE(Contains(text, (std::string(c.name) + ": Done.").c_str()));
                EXPECT_FALSE(Contains(text, "パケットの状態がおかしい。"));
                EXPECT_EQ(p.GetKind(), c.to);
            } else {
                EXPECT_EQ(result, 1);
                EXPECT_FALSE(Contains(text, "Done."));
                // Every refused pair must show the wrong-state message, and the form must be
                // unchanged; the name with a colon, checked above, is written in both outcomes.
                EXPECT_TRUE(Contains(text, "パケットの状態がおかしい。"));
                EXPECT_EQ(p.GetKind(), kind);
            }
            // The packet must be usable after either outcome, so a conversion may not leave it
            // half changed.
            EXPECT_TRUE(p.GetPacketRep()->IsValid());
            p.Destroy();
        }
    }
}

TEST(PacketObject, ConversionsRefuseTheWrongForm)
{
    struct Case {
        const char* what;
        PEResult (PEPacket::*convert)();
        const char* name;
    } cases[] = {
        {"app to inter", &PEPacket::AppToInter, "AppToInter:"},
        {"conn to inter", &PEPacket::ConnToInter, "ConnToInter:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An internal packet is the wrong start for both conversions in the table, since each of
        // them ends in that form.
        PEPacket p = MakeCmdError(1);   // internal
        PETraceCapture capture;
        EXPECT_EQ((p.*c.convert)().Get(), 1);
        EXPECT_TRUE(Contains(capture.Text(PETraceChannel1), c.name));
        EXPECT_TRUE(Contains(capture.Text(PETraceChannel1), "パケットの状態がおかしい。"));
        EXPECT_EQ(p.GetKind(), PEPacketRep::KindInter);
        // The form alone could be unchanged while the body was damaged, so the code is checked
        // too.
        EXPECT_EQ(p.GetCode(), 0x3801);
        p.Destroy();
    }
    PEPacket p = MakeCmdError(1);
    ASSERT_EQ(p.InterToConn().Get(), 0);
    // The packet is now in the line form, so both conversions that start from the internal form
    // refuse it. The refusals leave it intact, which the successful ConnToInter below depends on.
    EXPECT_EQ(p.InterToApp().Get(), 1);
    EXPECT_EQ(p.InterToConn().Get(), 1);
    PETraceCapture capture;
    EXPECT_EQ(p.ConnToInter().Get(), 0);
    EXPECT_TRUE(Contains(capture.Text(PETraceChannel1), "ConnToInter: Done."));
    // Code 3801 went out as byte 80, which the other error codes share, and with SuperNak off that
    // byte reads as 1801. The original family cannot be recovered.
    EXPECT_EQ(p.GetCode(), 0x1801);   // every error comes back from the line as SEND_
    p.Destroy();
    PEPacket empty;
    // Without a packet there is no form to convert, so the answer is the same 1 as for a wrong
    // form.
    EXPECT_EQ(empty.AppToInter().Get(), 1);
    EXPECT_EQ(empty.InterToConn().Get(), 1);
}

}  // namespace
