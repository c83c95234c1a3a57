#include <gtest/gtest.h>

#include "EngineHarness.h"
#include "PEAppRep.h"
#include "_packetqueue.h"

namespace {

const PEWindow kApp = 0x00010300;

// An object that receives the queue's failure replies.
class Sink : public PEObjRep {
public:
    explicit Sink(const PEID& id) : PEObjRep(id, 0, 0) {}
    PEPacket Reply(PEPacket packet, PEObj) override
    {
        errors.push_back(static_cast<int>(packet.GetAddr0().GetValue().ToULong()));
        packet.Destroy();
        return MakeReplyPacket(0x0801);
    }
    std::vector<int> errors;
};

// The medium of the path queue: records sends and stops.
struct FakeMedium {
    static int sends, stops, sendResult, ctrlResult;
    static bool Exists(const CString& name) { return name == "COM"; }
    static int Send(const CString&, const PEID&, const void*, int length)
    {
        ++sends;
        return sendResult < 0 ? length : sendResult;
    }
    static int Ctrl(const CString&, const PEID&, int code, void*)
    {
        if (code == 0x17)
            ++stops;
        return ctrlResult;
    }
};
int FakeMedium::sends, FakeMedium::stops, FakeMedium::sendResult, FakeMedium::ctrlResult;
const PEQueueMediumCalls kMedium = {FakeMedium::Exists, FakeMedium::Send, FakeMedium::Ctrl};

class Queues : public ::testing::Test {
protected:
    EngineHarness e;
    Sink* sink = nullptr;
    PEObj sinkHandle;
    const PEQueueMediumCalls* previous = nullptr;

    void SetUp() override
    {
        sink = new Sink(MakeIDC(MakeInvalidID(), 1));
        sinkHandle = PEObj::Bind(sink->GetID(), sink, 1);
        FakeMedium::sends = FakeMedium::stops = FakeMedium::ctrlResult = 0;
        FakeMedium::sendResult = -1;
        previous = SetQueueMediumCalls(&kMedium);
    }
    void TearDown() override { SetQueueMediumCalls(previous); }

    // A packet of the code, owned by command owner (0: no owner).
    PEPacket Make(uint16_t code, uint32_t owner)
    {
        PEPacket p = MakeReplyPacket(code);
        if (owner)
            p.SetOwner(MakeIDC(PENumber(owner), 0));
        return p;
    }
    _packetentry* Entry(uint16_t code, uint32_t owner) { return new _packetentry(Make(code, owner), sinkHandle); }
    // A NOR of owner (0: none) with a record of 5000 bytes, larger than a mapping page.
    PEPacket Large(uint32_t owner)
    {
        std::vector<PEPacketRecord> records(1, PEPacketRecord(CString(std::string(5000, 'x').c_str()), "RPL0"));
        PEPacket large;
        large.CreateInter(MakeIDp(MakeInvalidID(), 1), 1, 0x0001, MakeRouteZero(PEKindN), MakeRouteZero(PEKindN),
                          MakeRouteZero(PEKindN), MakeRouteZero(PEKindN), 1, records.data());
        if (owner)
            large.SetOwner(MakeIDC(PENumber(owner), 0));
        return large;
    }
    size_t Delivered() const { return e.Deliveries(kApp); }
    int Packets() const { return PERegistry::Count() - 1; }  // all but the sink
};

}  // namespace

TEST_F(Queues, WhatTheAckOfADeliveredPacketLeadsTo)
{
    struct Case { uint16_t first; uint32_t status; size_t delivered; };
    const Case cases[] = {
        {0x0001, _packetqueue::WAIT_ACK, 2},       // NOR: the next one goes out
        {0x0801, _packetqueue::WAIT_ACK, 2},       // a reply: likewise
        {0x0101, _packetqueue::WAIT_RESPONSE, 1},  // SYN: the application's answer first
        {0x0301, _packetqueue::WAIT_RESPONSE, 1},  // ASY: likewise
        {0x2106, _packetqueue::WAIT_RESPONSE, 1},  // an engine command: likewise
    };
    for (const Case& c : cases) {
        e.platform.posted.clear();
        _tov2appqueue q(MakeIDa(PENumber(kApp), 0));
        ASSERT_EQ(q.NotifyConnect().Get(), 0);
        ASSERT_EQ(q.Put(Entry(c.first, 1)).Get(), 0);
        EXPECT_EQ(q.GetStatus(), _packetqueue::WAIT_ACK);
        ASSERT_EQ(q.Put(Entry(0x0001, 2)).Get(), 0);  // waits
        EXPECT_EQ(Delivered(), 1u);
        EXPECT_EQ(q.NotifyAck(0).Get(), 0);
        EXPECT_EQ(q.GetStatus(), c.status) << std::hex << c.first;
        EXPECT_EQ(Delivered(), c.delivered) << std::hex << c.first;
        if (c.status == _packetqueue::WAIT_RESPONSE) {
            q.NotifyResponse();  // the held packet goes now
            EXPECT_EQ(Delivered(), 2u);
            EXPECT_EQ(q.GetStatus(), _packetqueue::WAIT_ACK);
        }
        EXPECT_EQ(q.NotifyAck(0).Get(), 0);
        EXPECT_EQ(q.GetStatus(), _packetqueue::READY);
        EXPECT_TRUE(sink->errors.empty());
    }
    EXPECT_EQ(Packets(), 0);       // every delivered packet was destroyed
    EXPECT_TRUE(e.platform.open.empty());  // and every mapping closed on its ACK
}

TEST_F(Queues, CancelTowardsAnApplication)
{
    _tov2appqueue q(MakeIDa(PENumber(kApp), 0));
    q.NotifyConnect();
    // READY: refused, the caller keeps its packet.
    PEPacket early = Make(0x0C01, 5);
    EXPECT_EQ(q.NotifyCancel(early).Get(), 1);
    early.Destroy();
    // A SYN in WAIT_RESPONSE, a NOR and a reply of other commands waiting behind it.
    q.Put(Entry(0x0101, 1));
    q.NotifyAck(0);
    ASSERT_EQ(q.GetStatus(), _packetqueue::WAIT_RESPONSE);
    q.Put(Entry(0x0001, 2));
    q.Put(Entry(0x0001, 3));
    ASSERT_EQ(q.GetWaitingCount(), 2u);
    // The Cancel of command 2 removes its waiting packet; the Cancel itself is not sent.
    EXPECT_EQ(q.NotifyCancel(Make(0x0C01, 2)).Get(), 0);
    EXPECT_EQ(q.GetWaitingCount(), 1u);
    EXPECT_EQ(Delivered(), 1u);
    // The Cancel of the command in progress overtakes the waiting packet.
    EXPECT_EQ(q.NotifyCancel(Make(0x0C01, 1)).Get(), 0);
    EXPECT_EQ(Delivered(), 2u);
    EXPECT_EQ(q.GetStatus(), _packetqueue::WAIT_ACK);
    EXPECT_EQ(q.GetWaitingCount(), 1u);
    q.NotifyAck(0);
    q.NotifyAck(0);
    EXPECT_EQ(q.GetStatus(), _packetqueue::READY);
    EXPECT_EQ(Packets(), 0);
}

TEST_F(Queues, PacketsWithoutOwnerAreNeverDuplicates)
{
    _tov2appqueue q(MakeIDa(PENumber(kApp), 0));
    q.NotifyConnect();
    q.Put(Entry(0x0101, 1));
    EXPECT_EQ(q.Put(Entry(0x0801, 0)).Get(), 0);
    EXPECT_EQ(q.Put(Entry(0x0801, 0)).Get(), 0);
    _packetentry* twin = Entry(0x0001, 7);
    EXPECT_EQ(q.Put(Entry(0x0001, 7)).Get(), 0);
    EXPECT_EQ(q.Put(twin).Get(), 1);  // same owner: refused, the caller keeps it
    twin->DestroyPacket();
    delete twin;
    EXPECT_EQ(q.GetWaitingCount(), 3u);
    // The application cancels its own request: a queued reply is dropped, exactly one.
    EXPECT_EQ(q.FindForCancel().Get(), 0);
    EXPECT_EQ(q.GetWaitingCount(), 2u);
}

TEST_F(Queues, AFailedDeliveryIsNeverKept)
{
    _tov2appqueue q(MakeIDa(PENumber(kApp), 0));
    q.NotifyConnect();
    struct Case { const char* what; bool deadWindow; bool noView; std::string line; };
    const Case cases[] = {
        {"window gone", true, false,
         "[_packetentry]実行結果を返すアプリがありません hWnd = <" + std::to_string(kApp) + ">\n\r"},
        {"no view of the mapping", false, true, "[_packetentry]共有メモリへのポインタを取得出来ませんでした\n\r"},
    };
    for (const Case& c : cases) {
        if (c.deadWindow)
            e.platform.deadWindows.insert(kApp);
        e.platform.refuseView = c.noView;
        PETraceCapture capture;
        _packetentry* entry = Entry(0x0001, 1);
        EXPECT_EQ(q.Put(entry).Get(), 1) << c.what;
        delete entry;  // the caller's, as after every refused Put
        EXPECT_NE(capture.Text(1).find(c.line), std::string::npos) << c.what;
        EXPECT_EQ(q.GetStatus(), _packetqueue::READY) << c.what;
        EXPECT_EQ(q.GetInFlight(), nullptr) << c.what;
        EXPECT_TRUE(e.platform.open.empty()) << c.what;  // the mapping closed again
        EXPECT_EQ(Packets(), 0) << c.what;
        e.platform.deadWindows.clear();
        e.platform.refuseView = false;
    }
    // A Cancel that cannot be delivered while the queue waits for a response.
    e.platform.deadWindows.clear();
    q.Put(Entry(0x0101, 2));
    q.NotifyAck(0);
    e.platform.deadWindows.insert(kApp);
    EXPECT_EQ(q.NotifyCancel(Make(0x0C01, 2)).Get(), 1);
    EXPECT_EQ(q.GetInFlight(), nullptr);
    e.platform.deadWindows.clear();
    q.NotifyResponse();
    EXPECT_EQ(q.GetStatus(), _packetqueue::READY);
    // Packets queued behind a delivery that fail later are dropped, their senders answered
    // SEND_4 as if the delivery had failed at once, and the rest go on.
    EXPECT_TRUE(sink->errors.empty());  // a caller that was refused answers for itself
    q.Put(Entry(0x0001, 3));
    q.Put(Entry(0x0001, 4));
    q.Put(Entry(0x0001, 5));
    e.platform.deadWindows.insert(kApp);
    EXPECT_EQ(q.NotifyAck(0).Get(), 0);
    EXPECT_EQ(q.GetStatus(), _packetqueue::READY);
    EXPECT_EQ(q.GetWaitingCount(), 0u);
    EXPECT_EQ(sink->errors, std::vector<int>({4, 4}));  // 4 and 5; 3 went out
    EXPECT_EQ(Packets(), 0);
    // One that cannot have its mapping made is answered the same way; the next goes out.
    e.platform.deadWindows.clear();
    sink->errors.clear();
    const size_t delivered = Delivered();
    q.Put(Entry(0x0001, 6));
    ASSERT_EQ(q.GetStatus(), _packetqueue::WAIT_ACK);
    q.Put(new _packetentry(Large(7), sinkHandle));
    q.Put(Entry(0x0001, 8));
    ++e.platform.mappings[EngineHarness::Name("B_", kApp)]->handles;  // held by the application
    EXPECT_EQ(q.NotifyAck(0).Get(), 0);
    EXPECT_EQ(sink->errors, std::vector<int>({4}));
    EXPECT_EQ(q.GetStatus(), _packetqueue::WAIT_ACK);
    EXPECT_EQ(Delivered(), delivered + 2);  // 6 and 8
    EXPECT_EQ(Packets(), 0);
}

TEST_F(Queues, ADeliveryNeverOverrunsAMappingStillHeld)
{
    // The application still holds a one-page delivery mapping of the same name.
    e.platform.Provide(EngineHarness::Name("B_", kApp), std::vector<unsigned char>(16, 0), 16);
    _tov2appqueue q(MakeIDa(PENumber(kApp), 0));
    q.NotifyConnect();
    _packetentry* entry = new _packetentry(Large(0), sinkHandle);
    EXPECT_EQ(q.Put(entry).Get(), 1);
    delete entry;
    EXPECT_EQ(e.platform.mappings[EngineHarness::Name("B_", kApp)]->bytes.size(), 16u);
}

TEST_F(Queues, PathQueueSendsCancelsAndStops)
{
    _tov2connqueue q(MakeIDH(PENumber(4u), 0), CString("COM"));
    q.NotifyConnect();
    // READY accepts a Cancel and sends it at once.
    EXPECT_EQ(q.NotifyCancel(Make(0x0C01, 9)).Get(), 0);
    EXPECT_EQ(FakeMedium::sends, 1);
    EXPECT_EQ(q.GetStatus(), _packetqueue::WAIT_ACK);
    q.NotifyAck(0);
    EXPECT_EQ(q.GetStatus(), _packetqueue::READY);
    // The Cancel of the packet in flight stops the send; its client hears SEND_31.
    q.Put(Entry(0x0101, 3));
    ASSERT_EQ(q.GetStatus(), _packetqueue::WAIT_ACK);
    EXPECT_EQ(q.NotifyCancel(Make(0x0C01, 3)).Get(), 0);
    EXPECT_EQ(FakeMedium::stops, 1);
    ASSERT_EQ(sink->errors.size(), 1u);
    EXPECT_EQ(sink->errors[0], 31);
    EXPECT_EQ(q.GetStatus(), _packetqueue::READY);
    // A medium error while the queue waits for the ACK: SEND_30.
    q.Put(Entry(0x0101, 4));
    q.NotifyAck(1);
    ASSERT_EQ(sink->errors.size(), 2u);
    EXPECT_EQ(sink->errors[1], 30);
    // A medium that sends less than asked.
    FakeMedium::sendResult = 3;
    _packetentry* short_ = Entry(0x0001, 5);
    EXPECT_EQ(q.Put(short_).Get(), 1);
    delete short_;
    EXPECT_EQ(Packets(), 0);
}
