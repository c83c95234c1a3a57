// Peers, paths and the driver's events in one engine, over an in-memory platform and a line
// driver of the test's own: both ends of every path are in this engine, and the driver's
// events are handed to OnCmaNotify in the order the driver posted them.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "EngineHarness.h"
#include "PEAppRep.h"
#include "PECmdRep.h"
#include "PEConnRep.h"
#include "PEMedium.h"
#include "PEPeerRep.h"

using namespace tovclient;

#if defined(_WIN32)
#define LINE_CALL __stdcall
#else
#define LINE_CALL
#endif

namespace {

// ---- the line driver ----------------------------------------------------------------------

struct Port {
    enum State { Opening, Open, Listening } state = Opening;
    std::string address, params;
    int other = 0;
    std::deque<std::string> inbox;
    std::deque<int> calls;
    uint32_t errorBits = 0;
    bool held = false;
};

struct Line {
    std::map<int, Port> ports;
    std::deque<std::pair<int, int>> events;   // (peer, event) as posted
    std::vector<std::string> journal;
    std::string farMid = std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    std::string desc = "far device";
    int ctrlFail = -1;            // a control code that fails
    int closeResult = 0;
    int acceptResult = 0;         // non-zero: cmaAccept answers it
    bool sendRefused = false;     // cmaSend answers -1
    std::string sendMode;         // "", "hold", "abort", "error"
    uint32_t announce = 0;        // non-zero: control 0x0E announces this length
    void Post(int peer, int event) { events.emplace_back(peer, event); }
};
Line* g_line = nullptr;

bool Has(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

int LINE_CALL LineInit(const uint8_t*) { return 0; }
int LINE_CALL LineNothing() { return 0; }

int LINE_CALL LineOpen(int32_t peer, uint32_t, const char*, const char* address, const char* params)
{
    Line& l = *g_line;
    peer = static_cast<int16_t>(peer);
    l.journal.push_back("open " + std::to_string(peer));
    if (Has(params, "refuse"))
        return -1;
    Port& p = l.ports[peer] = Port();
    p.address = address;
    p.params = params;
    if (Has(params, "never"))
        return 0;
    for (auto& entry : l.ports)
        if (entry.second.state == Port::Listening && entry.second.address == address) {
            entry.second.calls.push_back(peer);
            l.Post(entry.first, 0x0002);
            return 0;
        }
    p.errorBits = 0x0004;
    l.Post(peer, 0x0010);
    return 0;
}

int LINE_CALL LineListen(int32_t peer, uint32_t, const char*, const char* address, const char* params)
{
    Line& l = *g_line;
    peer = static_cast<int16_t>(peer);
    l.journal.push_back("listen " + std::to_string(peer));
    if (Has(params, "refuse"))
        return -1;
    Port& p = l.ports[peer] = Port();
    p.state = Port::Listening;
    p.address = address;
    p.params = params;
    return 0;
}

int LINE_CALL LineAccept(int32_t listening, int32_t accepted)
{
    Line& l = *g_line;
    l.journal.push_back("accept " + std::to_string(listening) + " " + std::to_string(accepted));
    if (l.acceptResult)
        return l.acceptResult;
    Port& p = l.ports[listening];
    if (p.calls.empty())
        return -8;
    const int caller = p.calls.front();
    p.calls.pop_front();
    Port& a = l.ports[accepted] = Port();
    a.state = Port::Open;
    a.other = caller;
    a.params = p.params;
    l.ports[caller].state = Port::Open;
    l.ports[caller].other = accepted;
    l.Post(caller, 0x0001);
    return 0;
}

int LINE_CALL LineCtrl(int32_t peer, int32_t code, void* data)
{
    Line& l = *g_line;
    l.journal.push_back("ctrl " + std::to_string(peer) + " " + std::to_string(code));
    if (code == l.ctrlFail || !l.ports.count(peer))
        return -1;
    Port& p = l.ports[peer];
    switch (code) {
    case 0x02: std::memcpy(data, l.farMid.data(), 8); return 0;
    case 0x06: std::memcpy(data, l.desc.data(), std::min<size_t>(l.desc.size() + 1, 1024)); return 0;
    case 0x0E: {
        if (p.inbox.empty())
            return -1;
        uint32_t n = l.announce ? l.announce : static_cast<uint32_t>(p.inbox.front().size());
        std::memcpy(data, &n, 4);
        return 0;
    }
    case 0x17:
        if (!p.held)
            return -1;
        p.held = false;
        return 0;
    case 0x20: std::memcpy(data, &p.errorBits, 4); return 0;
    case 0x21: p.errorBits = 0; return 0;
    default: return 0;
    }
}

int LINE_CALL LineRecv(int32_t peer, void* buffer, int32_t wanted)
{
    Line& l = *g_line;
    l.journal.push_back("recv " + std::to_string(peer) + " " + std::to_string(wanted));
    Port& p = l.ports[peer];
    if (p.inbox.empty())
        return -1;
    std::string frame = p.inbox.front();
    p.inbox.pop_front();
    const size_t n = std::min<size_t>(frame.size(), static_cast<size_t>(wanted));
    if (n)
        std::memcpy(buffer, frame.data(), n);
    return static_cast<int>(n);
}

int LINE_CALL LineSend(int32_t peer, const void* data, int32_t length)
{
    Line& l = *g_line;
    l.journal.push_back("send " + std::to_string(peer));
    Port& p = l.ports[peer];
    if (l.sendRefused || p.state != Port::Open)
        return -1;
    if (l.sendMode == "hold") {
        p.held = true;
        return length;
    }
    if (l.sendMode == "abort") {
        l.Post(peer, 0x0400);
        return length;
    }
    if (l.sendMode == "error") {
        p.errorBits = 0x0800;
        l.Post(peer, 0x0010);
        return length;
    }
    l.ports[p.other].inbox.emplace_back(static_cast<const char*>(data), static_cast<size_t>(length));
    l.Post(p.other, 0x0020);
    l.Post(peer, 0x0040);
    return length;
}

int LINE_CALL LineClose(int32_t peer)
{
    Line& l = *g_line;
    l.journal.push_back("close " + std::to_string(peer));
    if (l.closeResult)
        return l.closeResult;
    Port& p = l.ports[peer];
    if (p.state == Port::Open && l.ports.count(p.other)) {
        l.Post(p.other, 0x0004);
        l.ports.erase(p.other);
    }
    l.Post(peer, 0x0004);
    l.ports.erase(peer);
    return 0;
}

FakePlatform::Library LineLibrary()
{
    FakePlatform::Library lib;
    lib.entries["cmaInit"] = reinterpret_cast<void*>(&LineInit);
    lib.entries["cmaInfo"] = reinterpret_cast<void*>(&LineNothing);
    lib.entries["cmaDefPeer"] = reinterpret_cast<void*>(&LineNothing);
    lib.entries["cmaOpen"] = reinterpret_cast<void*>(&LineOpen);
    lib.entries["cmaOpenLow"] = reinterpret_cast<void*>(&LineOpen);
    lib.entries["cmaListen"] = reinterpret_cast<void*>(&LineListen);
    lib.entries["cmaAccept"] = reinterpret_cast<void*>(&LineAccept);
    lib.entries["cmaCtrl"] = reinterpret_cast<void*>(&LineCtrl);
    lib.entries["cmaRecv"] = reinterpret_cast<void*>(&LineRecv);
    lib.entries["cmaSend"] = reinterpret_cast<void*>(&LineSend);
    lib.entries["cmaClose"] = reinterpret_cast<void*>(&LineClose);
    return lib;
}

// ---- the fixture --------------------------------------------------------------------------

const PEWindow kServer = 0x00010100;   // an application with a server name
const PEWindow kCaller = 0x00020200;   // an application that opens paths

ClientPacket Packet(uint16_t code, ClientAddress a0 = ClientAddress(), ClientAddress a1 = ClientAddress(),
                    std::vector<std::string> texts = {}, uint8_t sub = 0)
{
    ClientPacket p;
    p.code = code;
    p.sub = sub;
    p.addr[0] = a0;
    p.addr[1] = a1;
    for (const std::string& t : texts)
        p.records.push_back(ClientRecord::Text(t));
    return p;
}

class Paths : public ::testing::Test {
protected:
    EngineHarness e;
    Line line;

    void SetUp() override
    {
        g_line = &line;
        e.platform.AddLibrary("CMALOOP.DLL", LineLibrary());
        MachineID = MakeIDM(PENumber(0x1234u), 0);
        InstallPathServices();
        ASSERT_EQ(e.Connect(kServer), 1u);
        ASSERT_EQ(e.Request(kServer, Packet(CODE_DCI, {}, {}, {"Sched"})).answer, 1);
        ClientPacket answer;
        ASSERT_TRUE(e.Take(kServer, answer));
        server = answer.addr[0];
        ASSERT_EQ(e.Connect(kCaller), 1u);
        // The medium stays loaded once a peer has loaded it; it is counted in the base.
        ASSERT_TRUE(CreateMedium(MakeIDm(MakeInvalidID(), 1), CString("LOOP")).IsValid());
        base = PERegistry::Count();
    }
    void TearDown() override
    {
        while (PEListItem* item = MediumList().RemoveHead())
            delete item;
        PeerList().RemoveAll();
        g_line = nullptr;
    }

    // Hands the driver's events to the engine until there are none (bounded).
    void Pump()
    {
        for (int i = 0; i < 1000 && !line.events.empty(); ++i) {
            auto ev = line.events.front();
            line.events.pop_front();
            results.push_back(OnCmaNotify(e.Msg().cmaNotify, static_cast<uint32_t>(ev.first) & 0xFFFF, ev.second));
        }
    }

    // A request of the application and the engine's delivered answer (taken and ACKed).
    ClientPacket Ask(PEWindow w, const ClientPacket& request, bool pump = true)
    {
        const size_t before = e.Deliveries(w);
        EXPECT_EQ(e.Request(w, request).answer, 1);
        if (pump)
            Pump();
        ClientPacket answer;
        if (e.Deliveries(w) > before)
            e.Take(w, answer);
        return answer;
    }

    // DCP of a peer on the line with that address; its identifier.
    ClientAddress Peer(PEWindow w, const std::string& name, const std::string& address,
                       const std::string& params = "", ClientAddress machine = ClientAddress())
    {
        ClientPacket p = Packet(CODE_DCP, ClientAddress(), machine, {name, "t", "LOOP", "dev", address, params});
        ClientPacket answer = Ask(w, p);
        EXPECT_EQ(answer.code, CODE_RPL_OPEN) << answer.Describe();
        return answer.addr[0];
    }

    // A listening peer on "x" (at the server's side) and an open path to it from the caller;
    // the caller's path.
    ClientAddress OpenPair()
    {
        listenPeer = Peer(kServer, "listener", "x");
        ClientPacket listening = Ask(kServer, Packet(CODE_LISTEN, listenPeer));
        EXPECT_EQ(listening.code, CODE_RPL_OPEN) << listening.Describe();
        callPeer = Peer(kCaller, "caller", "x");
        ClientPacket opened = Ask(kCaller, Packet(CODE_DCO, callPeer));
        EXPECT_EQ(opened.code, CODE_RPL_OPEN) << opened.Describe();
        EXPECT_EQ(opened.addr[0], callPeer);
        EXPECT_EQ(opened.addr[1].kind, KIND_H);
        return opened.addr[1];
    }

    PEConnRep* Path(const ClientAddress& a)
    {
        return PEConnection(MakeIDH(PENumber(static_cast<uint32_t>(a.value)), 0), CString(),
                            MakeIDP(MakeInvalidID(), 0), 0).GetRep();
    }

    std::vector<uint32_t> NotifiesTo(PEWindow w)
    {
        std::vector<uint32_t> out;
        for (const auto& p : e.platform.posted)
            if (p.window == (w & 0xFFFF) && p.message == e.Msg().notify)
                out.push_back(static_cast<uint32_t>(p.lParam));
        return out;
    }

    // Ends every path and peer the scenario made, as the applications would.
    void CloseAll(const ClientAddress& path)
    {
        if (path.kind == KIND_H)
            EXPECT_EQ(Ask(kCaller, Packet(CODE_DCC, path)).code, CODE_RPL_OPEN);
        if (listenPeer.kind == KIND_P)
            EXPECT_EQ(Ask(kServer, Packet(CODE_UNLISTEN, listenPeer)).code, CODE_RPL_OPEN);
        if (listenPeer.kind == KIND_P)
            Ask(kServer, Packet(CODE_DCR, listenPeer));
        if (callPeer.kind == KIND_P)
            Ask(kCaller, Packet(CODE_DCR, callPeer));
        Pump();
    }

    ClientAddress server, listenPeer, callPeer;
    int base = 0;
    std::vector<int> results;
};

}  // namespace

TEST_F(Paths, OpenThroughAListeningPeerNotifiesEveryApplication)
{
    const ClientAddress path = OpenPair();
    PEConnRep* rep = Path(path);
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(rep->GetConnStatus(), PEConnRep::READY);
    EXPECT_EQ(rep->GetOpenCount(), 1);
    // Two paths opened (the accepted one first), each told to both applications.
    const std::vector<uint32_t> expected = {static_cast<uint32_t>(listenPeer.value),
                                            static_cast<uint32_t>(callPeer.value)};
    EXPECT_EQ(NotifiesTo(kServer), expected);
    EXPECT_EQ(NotifiesTo(kCaller), expected);
    // DCG of the path: the far machine and its description.
    ClientPacket info = Ask(kCaller, Packet(CODE_DCG, path));
    EXPECT_EQ(info.code, CODE_RPL_OPEN);
    EXPECT_EQ(info.addr[0], ClientAddress(KIND_M, 0x0102030405060708ull));
    ASSERT_EQ(info.records.size(), 1u);
    EXPECT_EQ(info.records[0].payload, "far device");
    CloseAll(path);
    EXPECT_EQ(PERegistry::Count(), base);
}

TEST_F(Paths, SynAcrossThePathIsAnsweredByTheServerOnTheFarSide)
{
    const ClientAddress path = OpenPair();
    ASSERT_EQ(e.Request(kCaller, Packet(CODE_SYN, path, server, {"hi"})).answer, 1);
    Pump();
    ClientPacket in;
    ASSERT_TRUE(e.Take(kServer, in));
    EXPECT_EQ(in.code, CODE_SYN);
    ASSERT_EQ(in.records.size(), 1u);
    EXPECT_EQ(in.records[0].payload, "hi");
    ASSERT_EQ(e.Request(kServer, Packet(CODE_RPL, {}, {}, {"re: hi"})).result, 0);
    Pump();
    ClientPacket reply;
    ASSERT_TRUE(e.Take(kCaller, reply)) << "no reply";
    EXPECT_EQ(reply.code, CODE_RPL) << reply.Describe();
    ASSERT_EQ(reply.records.size(), 1u);
    EXPECT_EQ(reply.records[0].payload, "re: hi");
    for (PEConnRep* rep : {Path(path)}) {
        ASSERT_NE(rep, nullptr);
        EXPECT_TRUE(rep->GetWaitingList().IsEmpty());
    }
    CloseAll(path);
    EXPECT_EQ(PERegistry::Count(), base);
}
