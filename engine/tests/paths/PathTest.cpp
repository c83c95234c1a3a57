// Peers, paths and the driver's events in one engine, over an in-memory platform and a line
// driver of the test's own: both ends of every path are in this engine, and the driver's
// events are handed to OnCmaNotify in the order the driver posted them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "EngineHarness.h"
#include "EngineStartup.h"
#include "PEAppRep.h"
#include "PECmdRep.h"
#include "PEConnRep.h"
#include "PEMedium.h"
#include "PEPeerRep.h"

using namespace tovclient;

#if defined(_WIN32)
// The engine calls the driver through untyped pointers filled in by LineLibrary, so the compiler
// cannot check the calling convention. On 32-bit Windows a function with the wrong one would leave
// the stack unbalanced.
#define LINE_CALL __stdcall
#else
#define LINE_CALL
#endif

namespace {

// ---- the line driver ----------------------------------------------------------------------

struct Port {
    // LineOpen creates a port as Opening and LineListen as Listening. LineAccept makes both ends
    // of a call Open, the state LineSend asks for.
    enum State { Opening, Open, Listening } state = Opening;
    std::string address, params;
    // Number of the port at the far end, set on both sides by LineAccept; it means something only
    // while the state is Open.
    int other = 0;
    // One entry for each frame sent to this port, oldest first. LineRecv takes a whole entry,
    // however little of it was asked for.
    std::deque<std::string> inbox;
    // On a listening port, the numbers of the opening ports that wait to be accepted, oldest
    // first.
    std::deque<int> calls;
    // Read with control 0x20 and cleared with control 0x21; reading alone leaves the bits set.
    uint32_t errorBits = 0;
    // Set by a send in "hold" mode, for which no event is posted. Control 0x17 ends it and
    // succeeds once for each held send.
    bool held = false;
};

// Everything the driver functions know. They change it at once but never call the engine back:
// what the engine should hear is queued in events and waits there until the test pumps it, so a
// test can look at the moment between a call and its event.
struct Line {
    std::map<int, Port> ports;
    std::deque<std::pair<int, int>> events;   // (peer, event) as posted
    // One text for each driver call in call order, such as "open 5", "accept 4 6" or "ctrl 5 32",
    // with the control code in decimal. Tests parse these texts to learn path numbers and to prove
    // that a call was or was not made, so their form must stay.
    std::vector<std::string> journal;
    // Copied as it stands by control 0x02. The engine reads the first byte as the highest, which
    // gives 0x0102030405060708, or M_72623859790382856 in its texts.
    std::string farMid = std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    std::string desc = "far device";
    // The value -1 equals none of the codes LineCtrl handles, so by default no control is made to
    // fail.
    int ctrlFail = -1;            // a control code that fails
    int closeResult = 0;
    int acceptResult = 0;         // non-zero: cmaAccept answers it
    bool sendRefused = false;     // cmaSend answers -1
    std::string sendMode;         // "", "hold", "abort", "error"
    uint32_t announce = 0;        // non-zero: control 0x0E announces this length
    void Post(int peer, int event) { events.emplace_back(peer, event); }
};
// The driver functions have no parameter for a context, so they reach the running test's Line
// through this pointer. They use it unchecked: it has to be set before the engine can call the
// driver.
Line* g_line = nullptr;

bool Has(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

int LINE_CALL LineInit(const uint8_t*) { return 0; }
int LINE_CALL LineNothing() { return 0; }

// Makes a port and looks for a listener on the same address. If there is one, the call joins its
// queue and the listener gets 0x0002, while the caller hears nothing until LineAccept. If there is
// none, the caller gets the error event 0x0010. Both ways return 0, so a failed search shows only
// when the event is handled.
int LINE_CALL LineOpen(int32_t peer, uint32_t, const char*, const char* address, const char* params)
{
    Line& l = *g_line;
    // Keeps the low 16 bits as a signed number, so 0x00010005 becomes 5. The port map, the journal
    // and the events then agree on the number.
    peer = static_cast<int16_t>(peer);
    l.journal.push_back("open " + std::to_string(peer));
    // The refusal comes after the journal entry but before the port is made: the call can be seen,
    // yet no port exists.
    if (Has(params, "refuse"))
        return -1;
    Port& p = l.ports[peer] = Port();
    p.address = address;
    p.params = params;
    // The port stays Opening and no event is posted, which holds the engine's path in WAIT_OPEN
    // for as long as the test likes.
    if (Has(params, "never"))
        return 0;
    // The new port is in the map already but is Opening, so it cannot match itself. With several
    // listeners on one address the lowest number wins, by the order of std::map.
    for (auto& entry : l.ports)
        if (entry.second.state == Port::Listening && entry.second.address == address) {
            entry.second.calls.push_back(peer);
            l.Post(entry.first, 0x0002);
            return 0;
        }
    // The bits have to be there before the event is handled, because the engine asks for them in
    // answer to it.
    p.errorBits = 0x0004;
    l.Post(peer, 0x0010);
    return 0;
}

// Looks for no callers that came earlier: LineOpen has already failed those, so a test has to
// listen before it opens.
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

// Joins the oldest waiting call with a new port whose number the engine chose. Each end gets the
// other's number and both become Open. Only the caller is sent an event, 0x0001; the accepting
// side knows from the return value 0.
int LINE_CALL LineAccept(int32_t listening, int32_t accepted)
{
    Line& l = *g_line;
    l.journal.push_back("accept " + std::to_string(listening) + " " + std::to_string(accepted));
    if (l.acceptResult)
        return l.acceptResult;
    Port& p = l.ports[listening];
    // The engine takes -8 as nothing to accept and its event handler answers 0, whereas another
    // failure such as -3 makes it answer -1.
    if (p.calls.empty())
        return -8;
    const int caller = p.calls.front();
    p.calls.pop_front();
    // Adding an element to a std::map leaves references to the others valid, so p can still be
    // read two lines below.
    Port& a = l.ports[accepted] = Port();
    a.state = Port::Open;
    a.other = caller;
    a.params = p.params;
    l.ports[caller].state = Port::Open;
    l.ports[caller].other = accepted;
    l.Post(caller, 0x0001);
    return 0;
}

// Answers -1 for the code a test has chosen to fail and for any port that is not in the map. A
// test that makes a path without LineOpen or LineListen must therefore add the port itself before
// the engine may ask about it. Codes without a case succeed and leave data untouched.
int LINE_CALL LineCtrl(int32_t peer, int32_t code, void* data)
{
    Line& l = *g_line;
    l.journal.push_back("ctrl " + std::to_string(peer) + " " + std::to_string(code));
    if (code == l.ctrlFail || !l.ports.count(peer))
        return -1;
    Port& p = l.ports[peer];
    switch (code) {
    case 0x02: std::memcpy(data, l.farMid.data(), 8); return 0;
    // Copies the terminator too when it fits: "far device" gives 11 bytes. A text of 1100
    // characters gives 1024 bytes with no terminator among them, so the receiver has to find the
    // end itself.
    case 0x06: std::memcpy(data, l.desc.data(), std::min<size_t>(l.desc.size() + 1, 1024)); return 0;
    case 0x0E: {
        if (p.inbox.empty())
            return -1;
        // A non-zero announce replaces the true length, which lets a test claim 0x7FFFFFFF bytes
        // for a frame of 40. The length 0 is announced by queuing an empty frame instead.
        uint32_t n = l.announce ? l.announce : static_cast<uint32_t>(p.inbox.front().size());
        std::memcpy(data, &n, 4);
        return 0;
    }
    case 0x17:
        // There is something to call off only after a held send; a second request for the same one
        // fails.
        if (!p.held)
            return -1;
        p.held = false;
        return 0;
    case 0x20: std::memcpy(data, &p.errorBits, 4); return 0;
    case 0x21: p.errorBits = 0; return 0;
    default: return 0;
    }
}

// Takes the oldest frame out whatever the wanted length is, copies at most that many bytes and
// drops the rest. Asking for 0 bytes is thus the way to throw a frame away without touching the
// buffer.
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

// In the normal mode the frame goes to the far port, and both ends get an event. The modes "hold",
// "abort" and "error" also return the full length, as if the frame had been taken, but never
// deliver it: the sender learns of it from the event, or in "hold" mode not at all.
int LINE_CALL LineSend(int32_t peer, const void* data, int32_t length)
{
    Line& l = *g_line;
    l.journal.push_back("send " + std::to_string(peer));
    Port& p = l.ports[peer];
    // Refuses at once, with no event to follow, so the engine has to fail the request on the
    // return value alone.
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
        // Set before the event is posted, since the engine reads the bits while it handles 0x0010.
        p.errorBits = 0x0800;
        l.Post(peer, 0x0010);
        return length;
    }
    l.ports[p.other].inbox.emplace_back(static_cast<const char*>(data), static_cast<size_t>(length));
    // The receiver's event is queued ahead of the sender's, so the far side has already handled
    // the frame, and may have queued an answer, when the sender hears that its own send is done.
    l.Post(p.other, 0x0020);
    l.Post(peer, 0x0040);
    return length;
}

// Closing an open end takes the far end with it: both ports are erased and both paths get 0x0004,
// the far one first. A refused close changes nothing and posts nothing, so the engine cannot wait
// for an event and has to end the path itself.
int LINE_CALL LineClose(int32_t peer)
{
    Line& l = *g_line;
    l.journal.push_back("close " + std::to_string(peer));
    if (l.closeResult)
        return l.closeResult;
    // The far port is erased while p is still in use; erasing one element of a std::map leaves
    // references to the others valid.
    Port& p = l.ports[peer];
    if (p.state == Port::Open && l.ports.count(p.other)) {
        l.Post(p.other, 0x0004);
        l.ports.erase(p.other);
    }
    l.Post(peer, 0x0004);
    l.ports.erase(peer);
    return 0;
}

// The entries are found by name, so the texts have to be exactly those the engine asks for. Both
// open functions lead to LineOpen, and tests cannot tell from the journal which of them was
// called.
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
// The low 16 bits of the two windows differ (0x0100 and 0x0200), which NotifiesTo needs because it
// compares no more than those.
const PEWindow kCaller = 0x00020200;   // an application that opens paths

// Each text becomes a record of its own, in the order given; the six texts of a DCP depend on that
// order.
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

// Runs both applications and both ends of every path in one engine. A request enters through Ask,
// the engine calls the driver functions, these change line and queue events, and Pump hands the
// events to OnCmaNotify, after which the answer is taken. Most tests end by comparing
// PERegistry::Count() with base, so whatever a scenario made has to be closed or destroyed before
// that.
class Paths : public ::testing::Test {
protected:
    EngineHarness e;
    Line line;

    void SetUp() override
    {
        // Comes first, because the driver functions use g_line without a check and the medium is
        // loaded further down.
        g_line = &line;
        e.platform.AddLibrary("CMALOOP.DLL", LineLibrary());
        MachineID = MakeIDM(PENumber(0x1234u), 0);
        InstallPathServices();
        ASSERT_EQ(e.Connect(kServer), 1u);
        ASSERT_EQ(e.Request(kServer, Packet(CODE_DCI, {}, {}, {"Sched"})).answer, 1);
        ClientPacket answer;
        ASSERT_TRUE(e.Take(kServer, answer));
        // Slot 0 of the DCI's answer is the identifier of the server name, used later as the
        // target of SYN and NOR. Taking the answer also clears it from the application's
        // deliveries.
        server = answer.addr[0];
        ASSERT_EQ(e.Connect(kCaller), 1u);
        // The medium stays loaded once a peer has loaded it; it is counted in the base.
        ASSERT_TRUE(CreateMedium(MakeIDm(MakeInvalidID(), 1), CString("LOOP")).IsValid());
        // Counted last, when both applications, the server name and the medium are in the
        // registry. A later count above this value means that a test left an object behind.
        base = PERegistry::Count();
    }
    void TearDown() override
    {
        // RemoveHead only unlinks the item, so it is deleted here. The media and peers are kept in
        // lists outside the fixture and would otherwise reach the next test.
        while (PEListItem* item = MediumList().RemoveHead())
            delete item;
        PeerList().RemoveAll();
        g_line = nullptr;
    }

    // Hands the driver's events to the engine until there are none (bounded).
    void Pump()
    {
        // Handling an event can queue new ones, so the loop runs until the queue is empty. The
        // limit of 1000 ends it should two paths keep answering each other.
        for (int i = 0; i < 1000 && !line.events.empty(); ++i) {
            auto ev = line.events.front();
            // The event is copied and taken off the queue first, because OnCmaNotify may call
            // driver functions that add to it.
            line.events.pop_front();
            // The path number travels in 16 bits, so -1 would arrive as 0xFFFF. The answers are
            // kept in handling order, so the first one after a clear() belongs to the event the
            // test posted.
            results.push_back(OnCmaNotify(e.Msg().cmaNotify, static_cast<uint32_t>(ev.first) & 0xFFFF, ev.second));
        }
    }

    // A request of the application and the engine's delivered answer (taken and ACKed).
    ClientPacket Ask(PEWindow w, const ClientPacket& request, bool pump = true)
    {
        // Counts deliveries before the request so that no answer is a normal outcome: the returned
        // packet then has code 0, which tests use to see that a command still waits or failed
        // silently. With pump false the driver's events stay queued.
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
        // The six texts are name, time, medium, device, address and parameters, and the machine
        // goes in slot 1. The parameters reach the driver, where "refuse" and "never" steer
        // LineOpen. The same texts name the same peer again and count it up.
        ClientPacket p = Packet(CODE_DCP, ClientAddress(), machine, {name, "t", "LOOP", "dev", address, params});
        ClientPacket answer = Ask(w, p);
        EXPECT_EQ(answer.code, CODE_RPL_OPEN) << answer.Describe();
        return answer.addr[0];
    }

    // A listening peer on "x" (at the server's side) and an open path to it from the caller;
    // the caller's path.
    ClientAddress OpenPair()
    {
        // The listener has to be waiting before the DCO, since LineOpen looks for it once. Both
        // peers are kept in the fixture, where CloseAll finds them.
        listenPeer = Peer(kServer, "listener", "x");
        ClientPacket listening = Ask(kServer, Packet(CODE_LISTEN, listenPeer));
        EXPECT_EQ(listening.code, CODE_RPL_OPEN) << listening.Describe();
        callPeer = Peer(kCaller, "caller", "x");
        // The answer needs two events: 0x0002 makes the engine accept on the listening path, which
        // posts 0x0001 to the caller, and that one releases the reply. Slot 0 of the reply is the
        // peer and slot 1 the new path.
        ClientPacket opened = Ask(kCaller, Packet(CODE_DCO, callPeer));
        EXPECT_EQ(opened.code, CODE_RPL_OPEN) << opened.Describe();
        EXPECT_EQ(opened.addr[0], callPeer);
        EXPECT_EQ(opened.addr[1].kind, KIND_H);
        return opened.addr[1];
    }

    PEConnRep* Path(const ClientAddress& a)
    {
        // An identifier with a number already in use gives a handle to that path; otherwise the
        // result is null. Tests call this again after a close instead of keeping the pointer,
        // which would outlive the path.
        return PEConnection(MakeIDH(PENumber(static_cast<uint32_t>(a.value)), 0), CString(),
                            MakeIDP(MakeInvalidID(), 0), 0).GetRep();
    }

    std::vector<uint32_t> NotifiesTo(PEWindow w)
    {
        std::vector<uint32_t> out;
        // Posted messages carry the low 16 bits of the window. The list holds everything since the
        // start of the test unless the test clears platform.posted. An opened path is told as its
        // peer's number, a closed one with 0x10000 added.
        for (const auto& p : e.platform.posted)
            if (p.window == (w & 0xFFFF) && p.message == e.Msg().notify)
                out.push_back(static_cast<uint32_t>(p.lParam));
        return out;
    }

    // Ends every path and peer the scenario made, as the applications would.
    void CloseAll(const ClientAddress& path)
    {
        // The path goes first, then the listening, then the registrations. An address of another
        // kind is skipped, so a test that has already ended a peer resets the member to
        // ClientAddress() to keep this from asking for it again.
        if (path.kind == KIND_H)
            EXPECT_EQ(Ask(kCaller, Packet(CODE_DCC, path)).code, CODE_RPL_OPEN);
        if (listenPeer.kind == KIND_P)
            EXPECT_EQ(Ask(kServer, Packet(CODE_UNLISTEN, listenPeer)).code, CODE_RPL_OPEN);
        if (listenPeer.kind == KIND_P)
            Ask(kServer, Packet(CODE_DCR, listenPeer));
        if (callPeer.kind == KIND_P)
            Ask(kCaller, Packet(CODE_DCR, callPeer));
        // Handles what the last DCRs left in the queue, so that the caller can count the registry
        // directly afterwards.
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
    // Slot 0 names the path to use and slot 1 the server behind it. The pump then moves the frame:
    // the send fills the far port's inbox, its event 0x0020 makes the engine read it, and the
    // request is delivered to the server's application.
    ASSERT_EQ(e.Request(kCaller, Packet(CODE_SYN, path, server, {"hi"})).answer, 1);
    Pump();
    ClientPacket in;
    ASSERT_TRUE(e.Take(kServer, in));
    EXPECT_EQ(in.code, CODE_SYN);
    ASSERT_EQ(in.records.size(), 1u);
    EXPECT_EQ(in.records[0].payload, "hi");
    // The reply carries neither path nor requester in its slots; the engine knows from the request
    // just taken where it belongs and sends it back over the line.
    ASSERT_EQ(e.Request(kServer, Packet(CODE_RPL, {}, {}, {"re: hi"})).result, 0);
    Pump();
    ClientPacket reply;
    ASSERT_TRUE(e.Take(kCaller, reply)) << "no reply";
    EXPECT_EQ(reply.code, CODE_RPL) << reply.Describe();
    ASSERT_EQ(reply.records.size(), 1u);
    EXPECT_EQ(reply.records[0].payload, "re: hi");
    for (PEConnRep* rep : {Path(path)}) {
        ASSERT_NE(rep, nullptr);
        // The SYN waits in this list from its sending until the far answer comes; an entry left
        // here would be answered a second time when the path closes.
        EXPECT_TRUE(rep->GetWaitingList().IsEmpty());
    }
    CloseAll(path);
    EXPECT_EQ(PERegistry::Count(), base);
}

// ---- the driver's events against the path's state -------------------------------------------

namespace {

struct EventCase {
    const char* name;
    const char* params;        // of the calling peer
    std::string sendMode;      // the line's send behaviour once open
    bool open;                 // the path is open before the event
    int event;                 // posted on the caller's path (0: none)
    int result;                // OnCmaNotify's answer to it
    const char* dcoAnswer;     // what the caller's DCO got: "RPL", an error name, "" (nothing)
    uint32_t status;           // the caller's path afterwards (DELETED: gone)
};

// A row with event 0 checks the DCO alone. In the others, an answer of -1 always goes with a path
// whose status has not changed, while 0 may end it, as in FarHangUp. The value 0x0021 joins two
// events, 0x0020 and 0x0001, and is refused as a whole.
const EventCase kEvents[] = {
    {"OpenDone", "", "", true, 0, 0, "RPL", PEConnRep::READY},
    {"OpenFailedAsError", "nolistener", "", false, 0, 0, "CMD_20", PEConnRep::DELETED},
    {"CloseWhileOpeningIsIgnored", "never", "", false, 0x0004, -1, "", PEConnRep::WAIT_OPEN},
    {"OpenEventWhenReadyIsIgnored", "", "", true, 0x0001, -1, "RPL", PEConnRep::READY},
    {"ReceiveWithNothingWaiting", "", "", true, 0x0020, -1, "RPL", PEConnRep::READY},
    {"ReceiveAbortAnswersMinusOne", "", "", true, 0x0200, -1, "RPL", PEConnRep::READY},
    {"GetheaderAnswersZero", "", "", true, 0x8100, 0, "RPL", PEConnRep::READY},
    {"ErrorWithNothingInFlightIsIgnored", "", "", true, 0x0010, -1, "RPL", PEConnRep::READY},
    {"SendAbortWithNothingInFlight", "", "", true, 0x0400, -1, "RPL", PEConnRep::READY},
    {"TwoEventBitsAreRefused", "", "", true, 0x0021, -1, "RPL", PEConnRep::READY},
    {"HighBitAloneIsRefused", "", "", true, 0x8000, -1, "RPL", PEConnRep::READY},
    {"FarHangUp", "", "", true, 0x0004, 0, "RPL", PEConnRep::DELETED},
    {"ErrorWhileOpening", "never", "", false, 0x0010, 0, "CMD_20", PEConnRep::DELETED},
};

// Gives each row a fresh fixture, with its own engine and line, so the rows cannot influence one
// another.
class EventInState : public Paths, public ::testing::WithParamInterface<EventCase> {};

}  // namespace

TEST_P(EventInState, AnswerAndState)
{
    const EventCase& c = GetParam();
    listenPeer = Peer(kServer, "listener", "x");
    ASSERT_EQ(Ask(kServer, Packet(CODE_LISTEN, listenPeer)).code, CODE_RPL_OPEN);
    // The driver does not know the word "nolistener"; it only makes the test choose an address
    // nobody listens on, which ends the open with an error event.
    const std::string address = std::string(c.params) == "nolistener" ? "nowhere" : "x";
    callPeer = Peer(kCaller, "caller", address, c.params);
    ClientPacket dco = Ask(kCaller, Packet(CODE_DCO, callPeer));
    const int path = static_cast<int>(PEPeer(MakeIDP(PENumber(static_cast<uint32_t>(callPeer.value)), 0), 0,
                                             CString(), CString(), CString(), CString(), CString(), CString(),
                                             MakeIDM(MakeInvalidID(), 0))
                                          .GetRep()
                                          ->GetHandleID()
                                          .GetValue()
                                          .ToULong());
    // The path made for the DCO is the newest kind-H number when the peer does not remember it.
    int number = path;
    // Takes the number of the last open call, "open 5" giving 5. It has to come from the journal
    // because the peer may not remember a path that is still opening or has already failed.
    for (const auto& j : line.journal)
        if (j.compare(0, 5, "open ") == 0)
            number = std::stoi(j.substr(5));
    line.sendMode = c.sendMode;
    if (c.event) {
        // Removes the answers to the events of the opening, so that front() is the answer to the
        // event posted next.
        results.clear();
        line.Post(number, c.event);
        Pump();
        ASSERT_FALSE(results.empty());
        EXPECT_EQ(results.front(), c.result);
    }
    ClientPacket late;
    // A DCO that had no answer before the event may have one now: in ErrorWhileOpening the CMD_20
    // is delivered only when 0x0010 has been handled.
    if (e.Deliveries(kCaller) > 0 && !dco.code && e.Take(kCaller, late))
        dco = late;
    const std::string got = dco.code == 0 ? "" : dco.IsError() ? dco.ErrorName() : dco.code == CODE_RPL_OPEN ? "RPL" : "?";
    EXPECT_EQ(got, c.dcoAnswer);
    // Looked up by number after the event, so a path that has gone gives null here.
    PEConnRep* rep = PEConnection(MakeIDH(PENumber(static_cast<uint32_t>(number)), 0), CString(),
                                  MakeIDP(MakeInvalidID(), 0), 0).GetRep();
    if (c.status == PEConnRep::DELETED)
        EXPECT_EQ(rep, nullptr);
    else {
        ASSERT_NE(rep, nullptr);
        EXPECT_EQ(rep->GetConnStatus(), c.status);
    }
    // A failed DCO leaves the peer out of the application's table: the next one is taken.
    if (got != "RPL" && got != "" && std::string(c.params) != "never")
        EXPECT_EQ(Ask(kCaller, Packet(CODE_DCO, callPeer)).ErrorName(), "CMD_20");
    // A path still opening goes as at engine close, answering the DCO that waits on it.
    if (rep && rep->GetConnStatus() == PEConnRep::WAIT_OPEN) {
        const size_t before = e.Deliveries(kCaller);
        // The path never opened, so there is no close event to wait for: the destroy itself has to
        // deliver OTHER_18 to the waiting application.
        rep->Destroy();
        ASSERT_GT(e.Deliveries(kCaller), before);
        ASSERT_TRUE(e.Take(kCaller, late));
        EXPECT_EQ(late.ErrorName(), "OTHER_18");
    }
    // The peers go, and with them every path they still have.
    Ask(kServer, Packet(CODE_DCR, listenPeer));
    Ask(kCaller, Packet(CODE_DCR, callPeer));
    Pump();
    EXPECT_EQ(PERegistry::Count(), base);
}

// GoogleTest builds the test names from this text, so the names in the table have to be unique and
// made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Events, EventInState, ::testing::ValuesIn(kEvents),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- mended faults -----------------------------------------------------------------------

namespace {

std::string ErrorName(const PEPacket& p)
{
    // The code gives the family and the low 16 bits of slot 0 the number: code 0x1801 with 4 in
    // slot 0 is "SEND_4". All codes from 0x1800 to 0x18FF count as SEND. A packet that is none of
    // the three errors gives an empty text.
    const char* family = p.GetCode() == 0x3801 ? "CMD_" : p.GetCode() == 0x5801 ? "OTHER_"
                         : (p.GetCode() & 0xFF00) == 0x1800 ? "SEND_" : nullptr;
    if (!family)
        return "";
    return family + std::to_string(p.GetAddr0().GetValue().ToULong() & 0xFFFF);
}

}  // namespace

TEST_F(Paths, FarRequestAnsweredAtOnceLeavesNoPairAndItsErrorGoesBack)
{
    const ClientAddress path = OpenPair();
    // A server number the far side does not have: the far command answers SEND_14 at once.
    ClientPacket answer = Ask(kCaller, Packet(CODE_SYN, path, ClientAddress(KIND_D, 77), {"?"}));
    EXPECT_EQ(answer.ErrorName(), "SEND_14") << answer.Describe();
    // Goes through the listening, the accepted and the calling port alike, so a leftover on either
    // side of the line is noticed.
    for (auto& entry : line.ports) {
        PEConnRep* rep = PEConnection(MakeIDH(PENumber(static_cast<uint32_t>(entry.first)), 0), CString(),
                                      MakeIDP(MakeInvalidID(), 0), 0).GetRep();
        if (rep) {
            // The pair table ties a far request to the command that runs it here. This request
            // failed while it was being started, so its pair has to be gone again.
            EXPECT_TRUE(rep->GetPairTable().IsEmpty()) << entry.first;
            EXPECT_TRUE(rep->GetWaitingList().IsEmpty()) << entry.first;
        }
    }
    CloseAll(path);
    EXPECT_EQ(PERegistry::Count(), base);
}

// A path still opening when it is destroyed (as at engine close) answers the DCO waiting on it.
TEST_F(Paths, PathThatVanishesWhileOpeningAnswersItsCommand)
{
    callPeer = Peer(kCaller, "caller", "x", "never");
    const size_t before = e.Deliveries(kCaller);
    // The request is taken, yet nothing is delivered: with "never" the driver posts no event, and
    // the DCO waits on the path.
    ASSERT_EQ(e.Request(kCaller, Packet(CODE_DCO, callPeer)).answer, 1);
    EXPECT_EQ(e.Deliveries(kCaller), before);
    ASSERT_FALSE(line.ports.empty());
    // No listener was set up in this test, so the caller's port is the only one in the map.
    const int number = line.ports.begin()->first;
    PEConnection path(MakeIDH(PENumber(static_cast<uint32_t>(number)), 0), CString(), MakeIDP(MakeInvalidID(), 0), 0);
    ASSERT_TRUE(path.IsValid());
    EXPECT_EQ(path.Destroy().Get(), 0);
    EXPECT_FALSE(path.IsValid());
    ClientPacket dco;
    ASSERT_TRUE(e.Take(kCaller, dco));
    EXPECT_EQ(dco.ErrorName(), "OTHER_18");
    // No close was asked of the driver for a path that never opened.
    for (const auto& j : line.journal)
        EXPECT_NE(j.compare(0, 6, "close "), 0) << j;
    // The application may open again.
    EXPECT_EQ(Ask(kCaller, Packet(CODE_DCR, callPeer)).code, CODE_RPL_OPEN);
    EXPECT_EQ(PERegistry::Count(), base);
}

TEST_F(Paths, OpenRefusedAtOnceLeavesNoPath)
{
    callPeer = Peer(kCaller, "caller", "x", "refuse");
    // The word "refuse" belongs to the peer's parameters, so LineOpen and LineListen both return
    // -1 for it. The two commands report that with different errors, CMD_20 and CMD_25.
    EXPECT_EQ(Ask(kCaller, Packet(CODE_DCO, callPeer)).ErrorName(), "CMD_20");
    EXPECT_EQ(Ask(kCaller, Packet(CODE_LISTEN, callPeer)).ErrorName(), "CMD_25");
    Ask(kCaller, Packet(CODE_DCR, callPeer));
    EXPECT_EQ(PERegistry::Count(), base);
}

TEST_F(Paths, SendRefusedByTheDriverAnswersSend4AndLeavesNothingWaiting)
{
    const ClientAddress path = OpenPair();
    line.sendRefused = true;
    // LineSend returns -1 and posts nothing, so the answer has to come from the refused call
    // itself.
    EXPECT_EQ(Ask(kCaller, Packet(CODE_SYN, path, server, {"x"})).ErrorName(), "SEND_4");
    // A NOR's failure is not delivered: the application has only the ACK of its post.
    EXPECT_EQ(Ask(kCaller, Packet(CODE_NOR, path, server, {"x"})).code, 0);
    EXPECT_TRUE(Path(path)->GetWaitingList().IsEmpty());
    // A late transmit report finds nothing in flight.
    line.sendRefused = false;
    // The event 0x0040 normally ends the send in flight. Here it arrives for a send that has
    // already failed, and the count at the end shows that it did no harm to the registry.
    line.Post(static_cast<int>(path.value), 0x0040);
    Pump();
    CloseAll(path);
    EXPECT_EQ(PERegistry::Count(), base);
}

TEST_F(Paths, SendErrorAndSendAbortFailTheRequestInFlight)
{
    const ClientAddress path = OpenPair();
    struct { const char* mode; const char* error; } cases[] = {{"error", "SEND_30"}, {"abort", "SEND_31"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        line.sendMode = c.mode;
        line.journal.clear();
        // In "error" mode the event 0x0010 arrives with bit 0x0800 set and gives SEND_30; in
        // "abort" mode the event 0x0400 gives SEND_31. Neither frame reached the far side, so no
        // reply could have ended the SYN.
        EXPECT_EQ(Ask(kCaller, Packet(CODE_SYN, path, server, {"x"})).ErrorName(), c.error);
        if (std::string(c.mode) == "error") {
            // The error bits are read, then cleared.
            std::vector<std::string> ctrl;
            for (const auto& j : line.journal)
                if (j.compare(0, 5, "ctrl ") == 0)
                    ctrl.push_back(j.substr(j.rfind(' ') + 1));
            // The journal writes codes in decimal: 32 is 0x20, which reads the error bits, and 33
            // is 0x21, which clears them.
            EXPECT_EQ(ctrl, (std::vector<std::string>{"32", "33"}));
        }
        // Answered by the queue: it no longer waits for the far side.
        EXPECT_TRUE(Path(path)->GetWaitingList().IsEmpty());
    }
    line.sendMode = "";
    CloseAll(path);
    EXPECT_EQ(PERegistry::Count(), base);
}

TEST_F(Paths, ReceivedLengthsNoFrameCanHaveAreRefusedUnread)
{
    const ClientAddress path = OpenPair();
    PEConnRep* rep = Path(path);
    ASSERT_NE(rep, nullptr);
    const int number = static_cast<int>(path.value);
    for (uint32_t announce : {0u, 1u, 27u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(announce);
        // For length 0 an empty frame is queued, since an announce of 0 makes LineCtrl report the
        // true size. The other lengths are claimed for a frame of 40 bytes.
        line.ports[number].inbox.push_back(std::string(announce ? 40 : 0, 'X'));
        line.announce = announce;
        line.journal.clear();
        EXPECT_EQ(rep->NotifyReceive().Get(), 1);
        EXPECT_TRUE(line.ports[number].inbox.empty());   // let go at the driver
        ASSERT_FALSE(line.journal.empty());
        // The last call asked for 0 bytes. That makes LineRecv drop the frame, so a refused one
        // cannot stay at the head of the inbox and block those behind it.
        EXPECT_EQ(line.journal.back(), "recv " + std::to_string(number) + " 0");
    }
    line.announce = 0;
    // Garbage of a plausible length: parsed within its bounds and refused.
    for (const std::string& frame : {std::string(28, '\0'), std::string("X") + std::string(40, '\xFF')}) {
        // With announce back at 0 the true lengths 28 and 41 are reported. The first is one more
        // than the refused 27, so the contents have to be what makes NotifyReceive answer 1.
        line.ports[number].inbox.push_back(frame);
        EXPECT_EQ(rep->NotifyReceive().Get(), 1);
    }
    CloseAll(path);
    EXPECT_EQ(PERegistry::Count(), base);
}

TEST_F(Paths, LineAnswersReachOnlyCommandsWaitingOnThePath)
{
    const ClientAddress path = OpenPair();
    PEConnRep* rep = Path(path);
    ASSERT_NE(rep, nullptr);
    // A far reply naming the server's own (not waiting) application command.
    for (uint16_t code : {uint16_t(0x0801), uint16_t(0x0401)}) {
        PEPacket reply;
        const PEID zero = MakeRouteZero(PEKindN);
        reply.CreateInter(MakeIDp(MakeInvalidID(), 1), 1, code, MakeIDC(PENumber(1u), 0), MachineID, zero, zero, 0,
                          nullptr);
        // The packet has to be turned into its line form before its size is taken and it is
        // written out. Serialise is given no length, so the buffer must already have WireSize()
        // bytes.
        ASSERT_EQ(reply.InterToConn().Get(), 0);
        std::string frame(reply.WireSize(), '\0');
        reply.Serialise(&frame[0]);
        // Packets are counted in the registry too, so each one a test makes has to be destroyed
        // for the final comparison with base.
        reply.Destroy();
        line.ports[static_cast<int>(path.value)].inbox.push_back(frame);
        // The answer 0 means that the frame was read and dealt with, although it named a command
        // that waits for nothing on this path.
        EXPECT_EQ(rep->NotifyReceive().Get(), 0);
    }
    // A reply or ack of the engine's for a far command it never got: nothing goes out.
    PEPacket stray = MakeReplyPacket(0x0801);
    SetRouteSlot(stray, 0, MakeIDC(PENumber(5u), 0));
    line.journal.clear();
    const PEObj app = PEObj::Create(MakeIDa(PENumber(kCaller), 0), 0, 0);
    // The first round tries Reply and the second Ack; both have to refuse before anything is
    // handed to the driver.
    for (int ack = 0; ack < 2; ++ack) {
        PEPacket answer = ack ? rep->Ack(stray, app) : rep->Reply(stray, app);
        EXPECT_EQ(ErrorName(answer), "SEND_4");
        answer.Destroy();
    }
    for (const auto& j : line.journal)
        EXPECT_NE(j.compare(0, 5, "send "), 0);
    stray.Destroy();
    CloseAll(path);
    EXPECT_EQ(PERegistry::Count(), base);
}

TEST_F(Paths, DescriptionFillingTheWholeAreaIsCutThere)
{
    // At 1100 characters LineCtrl fills the whole area of 1024 bytes and leaves no terminator, so
    // the engine has to stop at the end of the area by itself.
    line.desc = std::string(1100, 'd');
    const ClientAddress path = OpenPair();
    ClientPacket info = Ask(kCaller, Packet(CODE_DCG, path));
    ASSERT_EQ(info.records.size(), 1u);
    EXPECT_GE(info.records[0].payload.size(), 1023u);
    EXPECT_LE(info.records[0].payload.size(), 1024u);
    CloseAll(path);
}

TEST_F(Paths, MachineRefusedAndCloseRefusedLeavesNoPath)
{
    listenPeer = Peer(kServer, "listener", "x");
    ASSERT_EQ(Ask(kServer, Packet(CODE_LISTEN, listenPeer)).code, CODE_RPL_OPEN);
    // The peer asks for machine 0x99 while the line reports 0x0102030405060708, so the open
    // succeeds at the driver and fails at the check. The engine then closes the path, and as that
    // is refused too, no close event will come to finish it.
    callPeer = Peer(kCaller, "caller", "x", "", ClientAddress(KIND_M, 0x99));
    line.closeResult = -1;
    EXPECT_EQ(Ask(kCaller, Packet(CODE_DCO, callPeer)).ErrorName(), "OTHER_20");
    // Closing works again from here on, because the listening path still has to be closed by
    // CloseAll.
    line.closeResult = 0;
    EXPECT_FALSE(PEPeer(MakeIDP(PENumber(static_cast<uint32_t>(callPeer.value)), 0), 0, CString(), CString(),
                        CString(), CString(), CString(), CString(), MakeIDM(MakeInvalidID(), 0))
                     .GetHandleID()
                     .IsValid());
    Ask(kCaller, Packet(CODE_DCR, callPeer));
    callPeer = ClientAddress();
    CloseAll(ClientAddress());
    EXPECT_EQ(PERegistry::Count(), base);
}

TEST_F(Paths, ClosingAPathForgetsItOnlyWhereThePeerRemembersIt)
{
    listenPeer = Peer(kServer, "listener", "x");
    ASSERT_EQ(Ask(kServer, Packet(CODE_LISTEN, listenPeer)).code, CODE_RPL_OPEN);
    const ClientAddress first = Peer(kCaller, "one", "x");
    const ClientAddress second = Peer(kCaller, "two", "x");
    const ClientAddress p1 = Ask(kCaller, Packet(CODE_DCO, first)).addr[1];
    PEPeer listener(MakeIDP(PENumber(static_cast<uint32_t>(listenPeer.value)), 0), 0, CString(), CString(),
                    CString(), CString(), CString(), CString(), MakeIDM(MakeInvalidID(), 0));
    // The listening peer remembers the path it accepted last, so this has to be read before the
    // second call replaces it.
    const PEID accepted1 = listener.GetHandleID();
    const ClientAddress p2 = Ask(kCaller, Packet(CODE_DCO, second)).addr[1];
    const PEID accepted2 = listener.GetHandleID();
    ASSERT_TRUE(accepted1.IsValid());
    ASSERT_NE(accepted1, accepted2);
    // The first call hangs up: its accepted path closes, the listener still knows the second.
    EXPECT_EQ(Ask(kCaller, Packet(CODE_DCC, p1)).code, CODE_RPL_OPEN);
    // Hanging up the first call also closed accepted1. The peer compares the number before it
    // forgets, so accepted2 stays; after the second close nothing is remembered.
    EXPECT_EQ(listener.GetHandleID(), accepted2);
    EXPECT_EQ(Ask(kCaller, Packet(CODE_DCC, p2)).code, CODE_RPL_OPEN);
    EXPECT_FALSE(listener.GetHandleID().IsValid());
    Ask(kCaller, Packet(CODE_DCR, first));
    Ask(kCaller, Packet(CODE_DCR, second));
    CloseAll(ClientAddress());
    EXPECT_EQ(PERegistry::Count(), base);
}

// Another application that registered the same peer ends it with SHUTDOWN while its UNLISTEN
// waits for the driver's close; the UNLISTEN is answered all the same when the close arrives.
TEST_F(Paths, UnlistenIsAnsweredWhenItsPeerWentBeforeTheClose)
{
    listenPeer = Peer(kServer, "listener", "x");
    ASSERT_EQ(Peer(kCaller, "listener", "x"), listenPeer);   // the same peer, counted up
    ASSERT_EQ(Ask(kServer, Packet(CODE_LISTEN, listenPeer)).code, CODE_RPL_OPEN);
    const size_t before = e.Deliveries(kServer);
    // Sent with e.Request rather than Ask, which would pump: the close event has to stay in the
    // queue until the peer is gone.
    EXPECT_EQ(e.Request(kServer, Packet(CODE_UNLISTEN, listenPeer)).answer, 1);   // close event held
    EXPECT_EQ(e.Deliveries(kServer), before);
    // With pump false the SHUTDOWN is answered while the close of the listening path is still
    // queued.
    EXPECT_EQ(Ask(kCaller, Packet(CODE_SHUTDOWN, listenPeer), false).code, CODE_RPL_OPEN);
    EXPECT_FALSE(PERegistry::Exists(MakeIDP(PENumber(static_cast<uint32_t>(listenPeer.value)), 0)));
    listenPeer = ClientAddress();
    Pump();   // the listening path's close arrives after its peer has gone
    ClientPacket unlistened;
    ASSERT_TRUE(e.Take(kServer, unlistened));
    EXPECT_EQ(unlistened.code, CODE_RPL_OPEN) << unlistened.Describe();
    EXPECT_EQ(PERegistry::Count(), base);   // the UNLISTEN command is not left waiting
}

TEST_F(Paths, UnknownHandlesAreRefused)
{
    for (uint32_t wParam : {0xFFFFu, 0x8000u, 0x0000u, 0x1234u}) {
        SCOPED_TRACE(wParam);
        // Read as signed 16-bit numbers the first two are -1 and -32768, and no path has the
        // number 0 or 0x1234 either. The event 0x0020 is a valid one, so the refusal comes from
        // the handle.
        EXPECT_EQ(OnCmaNotify(e.Msg().cmaNotify, wParam, 0x0020), -1);
    }
}

// ---- the peer ------------------------------------------------------------------------------

namespace {

PEPeer PeerOf(const ClientAddress& a)
{
    // The number alone is enough to reach a registered peer, so the texts are left empty. If no
    // peer has the number, the handle is not valid.
    return PEPeer(MakeIDP(PENumber(static_cast<uint32_t>(a.value)), 0), 0, CString(), CString(), CString(),
                  CString(), CString(), CString(), MakeIDM(MakeInvalidID(), 0));
}

// A request as a command hands it to a peer: the asking command in slot 0.
PEPacket PeerRequest(uint16_t code, const PEID& command = MakeIDC(PENumber(999u), 0))
{
    // The default command C_999 is not in the registry, which does not matter as long as the peer
    // answers the request directly. The caller has to destroy the packet.
    const PEID zero = MakeRouteZero(PEKindN);
    PEPacket p;
    p.CreateInter(MakeIDp(MakeInvalidID(), 1), 1, code, command, zero, zero, zero, 0, nullptr);
    return p;
}

bool Logged(const PETraceCapture& capture, const std::string& line)
{
    return capture.Text(PETraceChannel1).find(line) != std::string::npos;
}

}  // namespace

TEST_F(Paths, RegistrationsAreCountedAndTheLastDcrOrAShutdownDestroysThePeer)
{
    // The same index serves twice: application i makes registration i and sends step i. In
    // ShutdownAfterTwo the first application alone thus ends a peer that both have registered.
    const PEWindow apps[] = {kServer, kCaller};
    const struct {
        const char* name;
        int registrations;                   // one DCP from each of the first n applications
        std::vector<uint16_t> steps;         // DCR from application i at step i, or SHUTDOWN
        std::vector<bool> aliveAfter;
    } cases[] = {
        {"OneDcr", 1, {CODE_DCR}, {false}},
        {"TwoDcrs", 2, {CODE_DCR, CODE_DCR}, {true, false}},
        {"ShutdownAfterOne", 1, {CODE_SHUTDOWN}, {false}},
        {"ShutdownAfterTwo", 2, {CODE_SHUTDOWN}, {false}},
        {"DcrThenShutdown", 2, {CODE_DCR, CODE_SHUTDOWN}, {true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClientAddress peer;
        for (int i = 0; i < c.registrations; ++i) {
            const ClientAddress got = Peer(apps[i], "counted", "x");
            if (i == 0)
                peer = got;
            EXPECT_EQ(got, peer);
        }
        ASSERT_EQ(peer.kind, KIND_P);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            // A SHUTDOWN ignores the count. A DCR takes one off, and the peer goes at zero, so
            // TwoDcrs leaves it alive after step 0 and gone after step 1.
            const ClientPacket answer = Ask(apps[i], Packet(c.steps[i], peer));
            // Answered at once with the peer's own identifier, destroyed or not.
            EXPECT_EQ(answer.code, CODE_RPL_OPEN) << answer.Describe();
            EXPECT_EQ(answer.addr[0], peer);
            for (int slot = 1; slot <= 3; ++slot)
                EXPECT_EQ(answer.addr[slot], ClientAddress(KIND_N, 0)) << slot;
            EXPECT_EQ(PeerOf(peer).IsValid(), c.aliveAfter[i]) << i;
        }
        // A destroyed peer is not found again: the same texts make a new one.
        EXPECT_FALSE(FindPeerByText(PeerList(), CString("counted"), CString("t"), CString("LOOP"), CString("dev"),
                                    CString("x"), CString(""), MakeIDM(MakeInvalidID(), 0))
                         .IsValid());
        // What the applications still hold of it goes when they leave.
        for (PEWindow w : apps) {
            // After a SHUTDOWN an application still has the peer in its own table. Leaving clears
            // that, and connecting again restores the two applications that base includes.
            e.Terminate(w);
            ASSERT_EQ(e.Connect(w), 1u);
        }
        EXPECT_EQ(PERegistry::Count(), base);
    }
}

TEST_F(Paths, DcgAnswersTheSixTextsInOrderAndTheMachineInSlotZero)
{
    const struct {
        const char* name;
        std::vector<std::string> texts;
        ClientAddress machine;
    } cases[] = {
        {"AllTexts", {"name", "time", "LOOP", "dev", "addr", "par"}, ClientAddress(KIND_M, 0x99)},
        {"EmptyTexts", {"", "", "LOOP", "", "", ""}, ClientAddress(KIND_M, 0x77)},
        {"Blanks", {" n ", "t", "LOOP", "d", " ", "p"}, ClientAddress(KIND_M, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The medium is LOOP in each row, since a peer whose medium cannot be loaded is refused.
        const ClientPacket reg = Ask(kCaller, Packet(CODE_DCP, ClientAddress(), c.machine, c.texts));
        ASSERT_EQ(reg.code, CODE_RPL_OPEN) << reg.Describe();
        const ClientPacket info = Ask(kCaller, Packet(CODE_DCG, reg.addr[0]));
        EXPECT_EQ(info.code, CODE_RPL_OPEN) << info.Describe();
        EXPECT_EQ(info.addr[0], c.machine);
        ASSERT_EQ(info.records.size(), 6u);
        for (size_t k = 0; k < 6; ++k) {
            EXPECT_EQ(info.records[k].tag, "RPL0") << k;
            // The texts come back exactly as they were sent: empty ones still have their record,
            // and the blanks in " n " are not trimmed.
            EXPECT_EQ(info.records[k].payload, c.texts[k]) << k;
        }
        EXPECT_EQ(Ask(kCaller, Packet(CODE_DCR, reg.addr[0])).code, CODE_RPL_OPEN);
    }
    EXPECT_EQ(PERegistry::Count(), base);
}

TEST_F(Paths, PeerRefusesWhatItCannotDo)
{
    const ClientAddress peer = Peer(kCaller, "refusing", "x");
    const PEID gonePath = MakeIDH(PENumber(999u), 0);
    const struct {
        const char* name;
        uint16_t code;
        const PEID* open;        // remembered open path, or null
        const PEID* listening;   // remembered listening path, or null
        const char* error;
        const char* line;        // logged by the peer, or null for none
    } cases[] = {
        {"DccIsNotForAPeer", CODE_DCC, nullptr, nullptr, "OTHER_1", "変なコマンドが来た。"},
        {"DataIsNotForAPeer", CODE_SYN, nullptr, nullptr, "OTHER_1", "変なコマンドが来た。"},
        {"UnlistenWithoutListening", CODE_UNLISTEN, nullptr, nullptr, "CMD_29", nullptr},
        {"UnlistenOnAGonePath", CODE_UNLISTEN, nullptr, &gonePath, "OTHER_18", "PEConnection が作成できない。"},
        {"DcoOnAGonePath", CODE_DCO, &gonePath, nullptr, "OTHER_18", "PEConnection が作成できない。"},
        {"ListenOnAGonePath", CODE_LISTEN, nullptr, &gonePath, "OTHER_18", "PEConnection が作成できない。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PEPeer handle = PeerOf(peer);
        ASSERT_TRUE(handle.IsValid());
        // The identifiers are planted directly in the peer. This is how it comes to remember a
        // path, H_999, that is not in the registry.
        handle.SetFirstConn(c.open ? *c.open : MakeIDH(MakeInvalidID(), 0));
        handle.SetListenConnHandle(c.listening ? *c.listening : MakeIDH(MakeInvalidID(), 0));
        line.journal.clear();
        PEPacket request = PeerRequest(c.code);
        PETraceCapture capture;
        // Execute is called on the peer itself, past the application and its command, so the
        // answer is an engine packet the test has to destroy.
        PEPacket answer = handle.Execute(request, PEObj());
        EXPECT_EQ(ErrorName(answer), c.error);
        if (c.line) {
            // A peer's log line starts with its own identifier in brackets, for peer 3 "[P_3]",
            // and ends with "\n\r".
            EXPECT_TRUE(Logged(capture, std::string("[P_") + std::to_string(peer.value) + "]" + c.line + "\n\r"))
                << capture.Text(PETraceChannel1);
        }
        EXPECT_FALSE(Logged(capture, "PEConnection が作成できない。") && !c.line);
        // Nothing reached the driver, and no path was left behind.
        EXPECT_TRUE(line.journal.empty());
        answer.Destroy();
        request.Destroy();
    }
    // Clears the planted identifiers, so that the DCR further down ends a peer that remembers no
    // paths.
    PeerOf(peer).SetFirstConn(MakeIDH(MakeInvalidID(), 0));
    PeerOf(peer).SetListenConnHandle(MakeIDH(MakeInvalidID(), 0));
    // A path's reply for a command that has gone.
    PEPacket reply = PeerRequest(CODE_RPL_OPEN, MakeIDC(PENumber(998u), 0));
    PETraceCapture capture;
    // Slot 0 names command C_998, which does not exist, so the reply cannot be passed on and comes
    // back as an error.
    PEPacket answer = PeerOf(peer).Reply(reply, PEObj());
    EXPECT_EQ(ErrorName(answer), "OTHER_18");
    EXPECT_TRUE(Logged(capture, "リプライを返す PECommand がない。"));
    answer.Destroy();
    reply.Destroy();
    EXPECT_EQ(Ask(kCaller, Packet(CODE_DCR, peer)).code, CODE_RPL_OPEN);
    EXPECT_EQ(PERegistry::Count(), base);
}

TEST_F(Paths, DccOfAPathThatIsNotThereIsRefused)
{
    callPeer = Peer(kCaller, "caller", "x");
    // The first target has the right kind but no path behind it; the second is a peer where a path
    // is expected. Both end in the same error.
    for (const ClientAddress& target : {ClientAddress(KIND_H, 999), callPeer}) {
        SCOPED_TRACE(target.kind);
        PETraceCapture capture;
        EXPECT_EQ(Ask(kCaller, Packet(CODE_DCC, target)).ErrorName(), "CMD_13");
        // The path's peer is asked of a handle without a body.
        EXPECT_TRUE(Logged(capture, "[   Invalid]オブジェクトの実体がない。\n\r")) << capture.Text(PETraceChannel1);
    }
    Ask(kCaller, Packet(CODE_DCR, callPeer));
    EXPECT_EQ(PERegistry::Count(), base);
}

TEST_F(Paths, ListenOnAPeerWithAnOpenPathMakesASecondPath)
{
    const ClientAddress path = OpenPair();
    PEPeer peer = PeerOf(callPeer);
    // The peer remembers the open path before the LISTEN, so the test can show that listening does
    // not replace it.
    ASSERT_EQ(peer.GetHandleID(), MakeIDH(PENumber(static_cast<uint32_t>(path.value)), 0));
    line.journal.clear();
    const ClientPacket listening = Ask(kCaller, Packet(CODE_LISTEN, callPeer));
    EXPECT_EQ(listening.code, CODE_RPL_OPEN) << listening.Describe();
    EXPECT_EQ(listening.addr[0], callPeer);
    // The yes/no value, read by an application as a plain one: 0, the peer has an open path.
    EXPECT_EQ(listening.addr[1], ClientAddress(KIND_N, 0)) << listening.Describe();
    ASSERT_EQ(line.journal.size(), 1u);
    EXPECT_EQ(line.journal[0].compare(0, 7, "listen "), 0);
    // The new call has to use another number: one path cannot be open and listening at once, and
    // the peer keeps the two apart.
    EXPECT_NE(line.journal[0], "listen " + std::to_string(path.value));
    // Both are remembered; the open path is still the one opened first.
    EXPECT_EQ(peer.GetHandleID(), MakeIDH(PENumber(static_cast<uint32_t>(path.value)), 0));
    EXPECT_EQ(peer.GetRep()->GetListenConnHandle(),
              MakeIDH(PENumber(static_cast<uint32_t>(std::stoul(line.journal[0].substr(7)))), 0));
    // A second DCO reaches the same open path and is answered at once.
    ASSERT_EQ(e.Connect(0x00030300), 1u);
    // The third application has to register the peer itself before it may use it. The same texts
    // lead to the same peer, so its DCO finds the path that is already open and only counts up.
    EXPECT_EQ(Peer(0x00030300, "caller", "x"), callPeer);
    const ClientPacket again = Ask(0x00030300, Packet(CODE_DCO, callPeer));
    EXPECT_EQ(again.code, CODE_RPL_OPEN) << again.Describe();
    EXPECT_EQ(again.addr[1], path);
    e.Terminate(0x00030300);
    EXPECT_EQ(Ask(kCaller, Packet(CODE_UNLISTEN, callPeer)).code, CODE_RPL_OPEN);
    // The UNLISTEN is complete once its close event has been pumped by Ask, and only the listening
    // path is forgotten; CloseAll still finds the open one.
    EXPECT_FALSE(peer.GetRep()->GetListenConnHandle().IsValid());
    CloseAll(path);
    EXPECT_EQ(PERegistry::Count(), base);
}

TEST_F(Paths, PeerGoesWithItsPathsOpenOneFirst)
{
    const ClientAddress path = OpenPair();
    PEPeer listener = PeerOf(listenPeer);
    // The listening peer has two paths here: the accepted one, returned as its handle, and the one
    // it still listens on.
    const PEID accepted = listener.GetHandleID();
    const PEID listening = listener.GetRep()->GetListenConnHandle();
    ASSERT_TRUE(accepted.IsValid());
    ASSERT_TRUE(listening.IsValid());
    line.journal.clear();
    PETraceCapture capture;
    EXPECT_EQ(Ask(kServer, Packet(CODE_SHUTDOWN, listenPeer), false).code, CODE_RPL_OPEN);
    // Events are not pumped yet, so the journal shows exactly what the SHUTDOWN itself asked of
    // the driver: one close for each path, the open one first.
    EXPECT_EQ(line.journal, (std::vector<std::string>{"close " + std::to_string(accepted.GetValue().ToULong()),
                                                      "close " + std::to_string(listening.GetValue().ToULong())}));
    const std::string& text = capture.Text(PETraceChannel1);
    const size_t open = text.find("オープンされている通信路がある。クローズします。");
    const size_t waiting = text.find("待ち受け中の通信路がある。クローズします。");
    ASSERT_NE(open, std::string::npos) << text;
    ASSERT_NE(waiting, std::string::npos) << text;
    EXPECT_LT(open, waiting);
    EXPECT_FALSE(listener.IsValid());
    Pump();   // both closes arrive after the peer has gone
    listenPeer = ClientAddress();
    EXPECT_EQ(PEConnection(accepted, CString(), MakeIDP(MakeInvalidID(), 0), 0).GetRep(), nullptr);
    EXPECT_EQ(PEConnection(listening, CString(), MakeIDP(MakeInvalidID(), 0), 0).GetRep(), nullptr);
    // The caller's end was hung up by the far side.
    EXPECT_EQ(Path(path), nullptr);
    Ask(kCaller, Packet(CODE_DCR, callPeer));
    EXPECT_EQ(PERegistry::Count(), base);
}

TEST_F(Paths, FindPeerByTextMatchesAllSixTextsAndTheMachineWhenGiven)
{
    const PEID noMachine = MakeIDM(MakeInvalidID(), 0);
    const PEID m5 = MakeIDM(PENumber(5u), 0);
    auto make = [](const char* name, const PEID& machine) {
        // An invalid number together with the second argument 1 makes the engine choose a free
        // number, so the two peers named "same" get different identifiers.
        return PEPeer(MakeIDP(MakeInvalidID(), 1), 1, CString(name), CString("t"), CString("LOOP"), CString("d"),
                      CString("a"), CString("p"), machine);
    };
    PEPeer withMachine = make("one", m5);
    PEPeer anyMachine = make("two", noMachine);
    PEPeer older = make("same", noMachine);
    PEPeer newer = make("same", noMachine);
    ASSERT_TRUE(withMachine.IsValid() && anyMachine.IsValid() && older.IsValid() && newer.IsValid());
    const struct {
        const char* name;
        const char* text;
        PEID machine;
        PEPeer* found;   // null: none
    } cases[] = {
        {"NoMachineGivenMatchesAny", "one", noMachine, &withMachine},
        {"SameMachine", "one", m5, &withMachine},
        {"OtherMachine", "one", MakeIDM(PENumber(6u), 0), nullptr},
        {"MachineGivenPeerHasNone", "two", m5, nullptr},
        {"CaseDiffers", "ONE", noMachine, nullptr},
        {"TrailingBlank", "one ", noMachine, nullptr},
        {"NewestFirst", "same", noMachine, &newer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A search without a machine takes a peer whatever machine it has. With one, the peer has
        // to have the same: "two", which has none, is not found for M_5.
        const PEID got = FindPeerByText(PeerList(), CString(c.text), CString("t"), CString("LOOP"), CString("d"),
                                        CString("a"), CString("p"), c.machine);
        // Even when nothing is found the result is an identifier of kind P, only without a valid
        // number, so callers have to ask IsValid().
        EXPECT_EQ(got.GetCode(), PECodeP);
        if (c.found) {
            EXPECT_EQ(got, c.found->GetID());
        } else {
            EXPECT_FALSE(got.IsValid());
        }
    }
    // A destroyed peer is never found; the older of the two equal ones is found once the newer
    // has gone.
    newer.Destroy();
    EXPECT_EQ(FindPeerByText(PeerList(), CString("same"), CString("t"), CString("LOOP"), CString("d"), CString("a"),
                             CString("p"), noMachine),
              older.GetID());
    for (PEPeer* p : {&withMachine, &anyMachine, &older})
        p->Destroy();
    EXPECT_FALSE(FindPeerByText(PeerList(), CString("one"), CString("t"), CString("LOOP"), CString("d"),
                                CString("a"), CString("p"), noMachine)
                     .IsValid());
    EXPECT_TRUE(PeerList().IsEmpty());
    EXPECT_EQ(PERegistry::Count(), base);
}

TEST(PeerEntries, AddOnceRemoveOnce)
{
    PEList list;
    const PEID p1 = MakeIDP(PENumber(1u), 0), p2 = MakeIDP(PENumber(2u), 0);
    EXPECT_EQ(AddPeerEntry(list, p1).Get(), 0u);
    // The answer 0 means that the list was changed and 1 that it was not: the entry was already
    // there, or, when removing, was not found.
    EXPECT_EQ(AddPeerEntry(list, p1).Get(), 1u);
    EXPECT_EQ(AddPeerEntry(list, p2).Get(), 0u);
    ASSERT_NE(list.GetHead(), nullptr);
    EXPECT_EQ(static_cast<PEPeerEntry*>(list.GetHead())->GetID(), p2);   // newest first
    EXPECT_EQ(RemovePeerEntry(list, MakeIDP(PENumber(3u), 0)).Get(), 1u);
    EXPECT_EQ(RemovePeerEntry(list, p1).Get(), 0u);
    EXPECT_EQ(RemovePeerEntry(list, p1).Get(), 1u);
    EXPECT_EQ(RemovePeerEntry(list, p2).Get(), 0u);
    EXPECT_TRUE(list.IsEmpty());
}

TEST_F(Paths, PeerWhoseMediumCannotBeLoadedIsNotKept)
{
    const PEID id = MakeIDP(PENumber(40u), 1);
    PETraceCapture capture;
    // The constructor loads the medium. When that fails it deletes the body it has just made, so
    // the caller learns of it only by asking IsValid().
    PEPeer peer(id, 1, CString("n"), CString("t"), CString("NOSUCH"), CString("d"), CString("a"), CString("p"),
                MakeIDM(MakeInvalidID(), 0));
    EXPECT_FALSE(peer.IsValid());
    EXPECT_TRUE(Logged(capture, "[P_40]CMA <NOSUCH> のロードに失敗しました。実体を削除します\n\r"))
        << capture.Text(PETraceChannel1);
    EXPECT_TRUE(PeerList().IsEmpty());
    EXPECT_EQ(PERegistry::Count(), base);
    // Its number is free again.
    EXPECT_TRUE(MakeIDP(PENumber(40u), 1).IsValid());
    // An application's DCP of such a peer is refused.
    EXPECT_EQ(Ask(kCaller, Packet(CODE_DCP, {}, {}, {"n", "t", "NOSUCH", "d", "a", "p"})).ErrorName(), "CMD_24");
    EXPECT_EQ(PERegistry::Count(), base);
}

TEST(PeerHandle, WithoutABodyGivesNothingAndLogsNothing)
{
    PEPeer peer;
    PETraceCapture capture;
    EXPECT_TRUE(peer.GetName().IsEmpty());
    EXPECT_TRUE(peer.GetMedium().IsEmpty());
    EXPECT_TRUE(peer.GetParam().IsEmpty());
    // Without a body the identifiers still have the right kind, M and H, and merely no valid
    // number. Callers can compare or pass them on without a special case.
    EXPECT_EQ(peer.GetMachineID().GetCode(), PECodeM);
    EXPECT_FALSE(peer.GetMachineID().IsValid());
    EXPECT_EQ(peer.GetHandleID().GetCode(), PECodeH);
    EXPECT_FALSE(peer.GetHandleID().IsValid());
    // CountUp answers -1 and the two setters 1, so a caller can tell that nothing was changed; the
    // handle writes no log line about it.
    EXPECT_EQ(peer.CountUp(), -1);
    EXPECT_EQ(peer.SetFirstConn(MakeIDH(PENumber(3u), 0)).Get(), 1u);
    EXPECT_EQ(peer.SetListenConnHandle(MakeIDH(PENumber(3u), 0)).Get(), 1u);
    EXPECT_EQ(capture.Text(PETraceChannel1), "");
    EXPECT_EQ(capture.Text(PETraceChannel2), "");
}

// ---- peers from the settings ------------------------------------------------------------

TEST_F(Paths, PeerLinesAreRegisteredAndListenWhenTheirFlagSaysSo)
{
    e.platform.Set("Peer", "Peer1", "P_21(\"one\",\"t\",\"LOOP\",\"d\",\"first\",\"\")");
    e.platform.Set("Peer", "Peer1Listen", "true");
    // This peer has no listen entry, which counts as no. There is no Peer4 either, and the gap
    // does not keep Peer5 from being read.
    e.platform.Set("Peer", "Peer2", "P_22(\"two\",\"t\",\"LOOP\",\"d\",\"second\",\"\")");
    e.platform.Set("Peer", "Peer3", "P_23(\"three\",\"t\",\"NOSUCH\",\"d\",\"third\",\"\")");
    e.platform.Set("Peer", "Peer3Listen", "TRUE");
    e.platform.Set("Peer", "Peer5", "P_25(\"five\",\"t\",\"LOOP\",\"d\",\"fifth\",\"\")");
    e.platform.Set("Peer", "Peer5Listen", "False");
    line.journal.clear();
    RegisterPeers();
    std::vector<std::string> listens;
    for (const auto& j : line.journal)
        if (j.compare(0, 7, "listen ") == 0)
            listens.push_back(j);
    // Of the four lines only Peer1 listens: Peer2 has no flag, Peer5 says "False", and Peer3 fails
    // on its medium before its "TRUE" is looked at.
    ASSERT_EQ(listens.size(), 1u);
    for (uint32_t n : {21u, 22u, 25u})
        EXPECT_TRUE(PEPeer(MakeIDP(PENumber(n), 0), 0, CString(), CString(), CString(), CString(), CString(),
                           CString(), MakeIDM(MakeInvalidID(), 0)).IsValid()) << n;
    // A peer whose medium cannot be loaded is not registered, and its listen flag is not read.
    EXPECT_FALSE(PEPeer(MakeIDP(PENumber(23u), 0), 0, CString(), CString(), CString(), CString(), CString(),
                        CString(), MakeIDM(MakeInvalidID(), 0)).IsValid());
    bool read3 = false;
    // The platform records each setting that was asked for as section and key, which shows that
    // the flag was not even read.
    for (const auto& r : e.platform.reads)
        read3 = read3 || (r.first == "Peer" && r.second == "Peer3Listen");
    EXPECT_FALSE(read3);
    // The listening peer is reached from an application's DCO on a peer of the same address.
    callPeer = Peer(kCaller, "caller", "first");
    ClientPacket opened = Ask(kCaller, Packet(CODE_DCO, callPeer));
    EXPECT_EQ(opened.code, CODE_RPL_OPEN) << opened.Describe();
    EXPECT_EQ(Ask(kCaller, Packet(CODE_DCC, opened.addr[1])).code, CODE_RPL_OPEN);
    Ask(kCaller, Packet(CODE_DCR, callPeer));
    // No application has registered these peers, so there is no DCR to send. A SHUTDOWN from any
    // application ends them, the listening path of P_21 included.
    for (uint32_t n : {21u, 22u, 25u})
        Ask(kServer, Packet(CODE_SHUTDOWN, ClientAddress(KIND_P, n)));
    Pump();
    EXPECT_EQ(PERegistry::Count(), base);
}

// ---- path commands by state --------------------------------------------------------------

namespace {

std::string Slots(const PEPacket& p)
{
    std::string out;
    for (int n = 0; n < 4; ++n) {
        const PEID id = p.GetAddr(n);
        out += n ? " " : "";
        // Writes the four slots as letter and number, separated by blanks; a slot without a valid
        // number keeps its letter, as in "M_- N_- N_- N_-".
        out += id.IsValid() ? id.ToString().GetString() : std::string(1, id.GetLetter()) + "_-";
    }
    return out;
}

// A slot layout as written in a case: "P" and "H" stand for the peer's and the path's own
// identifiers.
std::string Expand(const std::string& layout, const PEID& peer, const PEID& path)
{
    std::string out;
    size_t from = 0;
    // For peer P_3 and path H_7 the layout "P H N_0 N_0" becomes "P_3 H_7 N_0 N_0". The last token
    // ends at the end of the text, which sets from to one past the size and stops the loop.
    while (from <= layout.size()) {
        size_t end = layout.find(' ', from);
        if (end == std::string::npos)
            end = layout.size();
        const std::string token = layout.substr(from, end - from);
        out += from ? " " : "";
        out += token == "P" ? peer.ToString().GetString() : token == "H" ? path.ToString().GetString() : token;
        from = end + 1;
    }
    return out;
}

// What an answer is: "" none, "RPL" a reply, or the error's name.
std::string AnswerName(const PEPacket& p)
{
    // A command that has to wait for the driver returns a packet without a body; its answer comes
    // later with the event.
    if (!p.GetBody())
        return "";
    if (p.IsReply())
        return "RPL";
    return ErrorName(p);
}

struct CommandCase {
    const char* name;
    uint32_t status;        // set on a fresh path before the command
    const char* medium;
    const char* peer;       // "live", "refuse" (its driver refuses open and listen), "gone"
    bool known;             // the line knows the path's number (its far machine can be asked)
    uint16_t code;
    const char* answer;     // "" (later), "RPL" or an error name
    const char* slots;      // of a reply: P peer, H path, else as written
    uint32_t after;         // the path's status afterwards
    long count;             // its open count afterwards
    const char* call;       // the driver call it made ("" none)
    const char* log;        // a line it wrote on channel 1
};

// Each row that ends in an error leaves status and open count as they were. In a state that does
// not fit, DCO and LISTEN get OTHER_26, while DCC, UNLISTEN, SHUTDOWN and DCG get CMD_26. Data
// sent on a path whose queue has not started gets SEND_4. The number 8453 in the DCR row is its
// code 0x2105 in decimal.
const CommandCase kCommands[] = {
    {"DcoOnAFreshPathWaitsForTheOpen", PEConnRep::INITIAL, "LOOP", "live", false, 0x210D, "", "",
     PEConnRep::WAIT_OPEN, 0, "open", "open 処理"},
    {"DcoWithoutItsMedium", PEConnRep::INITIAL, "NOSUCH", "live", false, 0x210D, "OTHER_18", "",
     PEConnRep::INITIAL, 0, "", "CMA <NOSUCH> が見つかりません。"},
    {"DcoWithoutItsPeer", PEConnRep::INITIAL, "LOOP", "gone", false, 0x210D, "OTHER_18", "",
     PEConnRep::INITIAL, 0, "", "PEPeer が見つからない。"},
    {"DcoRefusedByTheDriver", PEConnRep::INITIAL, "LOOP", "refuse", false, 0x210D, "CMD_20", "",
     PEConnRep::INITIAL, 0, "open", "open 失敗。"},
    {"DcoOnAnOpenPath", PEConnRep::READY, "LOOP", "live", true, 0x210D, "RPL", "P H N_0 N_0",
     PEConnRep::READY, 1, "", "多重オープン成功"},
    {"DcoOnAnOpenPathWhoseMachineCannotBeAsked", PEConnRep::READY, "LOOP", "live", false, 0x210D, "CMD_20", "",
     PEConnRep::READY, 0, "", "マシン ID の照合に失敗。"},
    {"DcoWhileClosing", PEConnRep::WAIT_CLOSE, "LOOP", "live", true, 0x210D, "OTHER_26", "",
     PEConnRep::WAIT_CLOSE, 0, "", "状態がおかしい。<WAIT_CLOSE>"},
    {"DcoOnAListeningPath", PEConnRep::WAIT_CALLED, "LOOP", "live", true, 0x210D, "OTHER_26", "",
     PEConnRep::WAIT_CALLED, 0, "", "状態がおかしい。<WAIT_CALLED>"},
    {"DccWhileOpening", PEConnRep::WAIT_OPEN, "LOOP", "live", true, 0x210E, "CMD_26", "",
     PEConnRep::WAIT_OPEN, 0, "", "状態がおかしい。<WAIT_OPEN>"},
    {"DccOfAnOpenPathWithNoOpener", PEConnRep::READY, "LOOP", "live", true, 0x210E, "OTHER_18", "",
     PEConnRep::READY, 0, "", "通信路がオープンされていないのにハンドルだけがある。おかしい。"},
    {"ShutdownOfAFreshPath", PEConnRep::INITIAL, "LOOP", "live", true, 0x2111, "CMD_26", "",
     PEConnRep::INITIAL, 0, "", "状態がおかしい。<INITIAL>"},
    {"ListenOnAFreshPath", PEConnRep::INITIAL, "LOOP", "live", false, 0x210F, "RPL", "P G_1 N_0 N_0",
     PEConnRep::WAIT_CALLED, 1, "listen", "listen 処理"},
    {"ListenRefusedByTheDriver", PEConnRep::INITIAL, "LOOP", "refuse", false, 0x210F, "CMD_25", "",
     PEConnRep::INITIAL, 0, "listen", "listen 失敗。"},
    {"ListenWithoutItsMedium", PEConnRep::INITIAL, "NOSUCH", "live", false, 0x210F, "OTHER_18", "",
     PEConnRep::INITIAL, 0, "", "CMA <NOSUCH> が見つかりません。"},
    {"ListenOnAnOpenPath", PEConnRep::READY, "LOOP", "live", true, 0x210F, "OTHER_26", "",
     PEConnRep::READY, 0, "", "状態がおかしい。<READY>"},
    {"UnlistenOfAnOpenPath", PEConnRep::READY, "LOOP", "live", true, 0x2110, "CMD_26", "",
     PEConnRep::READY, 0, "", "状態がおかしい。<READY>"},
    {"UnlistenWithNoListener", PEConnRep::WAIT_CALLED, "LOOP", "live", true, 0x2110, "OTHER_18", "",
     PEConnRep::WAIT_CALLED, 0, "", "通信路がオープンされていないのにハンドルだけがある。おかしい。"},
    {"DcgOfAPathNotOpen", PEConnRep::WAIT_OPEN, "LOOP", "live", true, 0x2106, "CMD_26", "",
     PEConnRep::WAIT_OPEN, 0, "", "状態がおかしい。<WAIT_OPEN>"},
    {"DcgOfAnOpenPathWithoutDescription", PEConnRep::READY, "LOOP", "live", true, 0x2106, "RPL",
     "M_- N_- N_- N_-", PEConnRep::READY, 0, "", ""},
    {"DcrIsNoPathCommand", PEConnRep::READY, "LOOP", "live", true, 0x2105, "OTHER_1", "",
     PEConnRep::READY, 0, "", "変なパケットが来た。cmdtype = <8453>"},
    {"NorBeforeTheQueueStarted", PEConnRep::WAIT_OPEN, "LOOP", "live", true, 0x0001, "SEND_4", "",
     PEConnRep::WAIT_OPEN, 0, "", "パケットをキューに登録できなかった。"},
    {"SynOnAListeningPath", PEConnRep::WAIT_CALLED, "LOOP", "live", true, 0x0101, "SEND_4", "",
     PEConnRep::WAIT_CALLED, 0, "", "パケットをキューに登録できなかった。"},
    {"AsyBeforeTheQueueStarted", PEConnRep::INITIAL, "LOOP", "live", true, 0x0301, "SEND_4", "",
     PEConnRep::INITIAL, 0, "", "パケットをキューに登録できなかった。"},
};

class CommandInState : public Paths, public ::testing::WithParamInterface<CommandCase> {};

}  // namespace

TEST_P(CommandInState, AnswerStateCountAndDriverCall)
{
    const CommandCase& c = GetParam();
    // The parameter "never" keeps the driver from posting an event, so a DCO that is accepted
    // stays in WAIT_OPEN while the test looks at it.
    const ClientAddress live = Peer(kCaller, "caller", "x", "never");
    const ClientAddress refusing = Peer(kCaller, "refuser", "x", "refuse");
    const std::string which = c.peer;
    const PEID peer = which == "gone" ? MakeIDP(PENumber(999u), 0)
                                      : MakeIDP(PENumber(static_cast<uint32_t>((which == "live" ? live : refusing).value)), 0);
    // Stands for the asking command: an object of kind C that has an identifier and is in the
    // registry, but runs nothing.
    const PEObj client = PEObj::Create(MakeIDC(MakeInvalidID(), 1), 1, 0);
    const int before = PERegistry::Count();
    {
        // The path is made directly, without a DCO, so it starts in INITIAL with an open count of
        // 0 and no peer remembers it.
        PEConnection path(MakeIDH(MakeInvalidID(), 1), CString(c.medium), peer, 1);
        PEConnRep* rep = path.GetRep();
        ASSERT_NE(rep, nullptr);
        const int number = static_cast<int>(rep->GetID().GetValue().ToULong());
        // Only with an entry in the port map does LineCtrl answer for this number. Without it the
        // far machine cannot be asked, which is what turns a DCO on an open path into CMD_20.
        if (c.known)
            line.ports[number].state = Port::Open;
        // Changes the status and nothing else: a path set to READY this way has an open count of
        // 0, hence the row of an open path with no opener.
        if (c.status != PEConnRep::INITIAL)
            rep->SetStatus(c.status);
        line.journal.clear();
        PEPacket request;
        const PEID zero = MakeRouteZero(PEKindN);
        request.CreateInter(MakeIDp(MakeInvalidID(), 1), 1, c.code, client.GetTargetID(), zero, zero, zero, 0, nullptr);
        PETraceCapture trace;
        PEPacket answer = rep->Execute(request, client);
        EXPECT_EQ(AnswerName(answer), c.answer);
        if (answer.IsReply() && *c.slots) {
            EXPECT_EQ(Slots(answer), Expand(c.slots, peer, rep->GetID()));
        }
        EXPECT_EQ(rep->GetConnStatus(), c.after);
        EXPECT_EQ(rep->GetOpenCount(), c.count);
        std::string calls;
        for (const auto& j : line.journal)
            if (j.compare(0, 5, "ctrl ") != 0)
                calls += j.substr(0, j.find(' '));
        EXPECT_EQ(calls, c.call);
        if (*c.log) {
            EXPECT_NE(trace.Text(PETraceChannel1).find(c.log), std::string::npos) << trace.Text(PETraceChannel1);
        }
        EXPECT_TRUE(rep->GetWaitingList().IsEmpty());
        answer.Destroy();
        request.Destroy();
        // The path goes as the peer would end it; one made to wait for an event that the line
        // will not send leaves the registry by force.
        line.events.clear();
        path.Destroy();
        Pump();
        // Destroy may leave a path waiting for a close event, and a path that the driver never
        // opened might not get one.
        if (path.IsValid())
            rep->ForceDestroy();
    }
    EXPECT_EQ(PERegistry::Count(), before);
    // Destroyed through a copy of the handle, since client itself is const.
    PEObj(client).Destroy();
    Ask(kCaller, Packet(CODE_DCR, live));
    Ask(kCaller, Packet(CODE_DCR, refusing));
    EXPECT_EQ(PERegistry::Count(), base);
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandInState, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the far machine's identifier ----------------------------------------------------------

TEST_F(Paths, MachineIdentifierIsAskedOnceAndChecked)
{
    struct Case {
        const char* name;
        const char* required;   // "none", "same" (the line's far machine), "other"
        bool askFails;
        int result;
        int asked;              // control 0x02 calls over two checks
        const char* log;
    } cases[] = {
        {"AnyMachine", "none", false, 0, 1, "通信先のマシンは誰でもいいらしい。"},
        {"AnyMachineButNoAnswer", "none", true, 1, 2, "CMA からマシン ID を取得できなかった。"},
        {"SameMachine", "same", false, 0, 1, "照合ＯＫ"},
        {"OtherMachine", "other", false, 1, 1, "照合失敗（要求 ID <M_153>, 通信先 ID <M_72623859790382856>）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string which = c.required;
        // For "same" the identifier is built from the line's own eight bytes, so it has to equal
        // the one the engine makes from control 0x02. The number for "other" is 0x99, written as
        // M_153 in the log.
        const PEID required = which == "none"   ? MakeIDM(MakeInvalidID(), 0)
                              : which == "same" ? MakeIDMFromBytes(reinterpret_cast<const unsigned char*>(line.farMid.data()), 0)
                                                : MakeIDM(PENumber(0x99u), 0);
        PEConnection path(MakeIDH(MakeInvalidID(), 1), CString("LOOP"), MakeIDP(PENumber(999u), 0), 1);
        PEConnRep* rep = path.GetRep();
        ASSERT_NE(rep, nullptr);
        const int number = static_cast<int>(rep->GetID().GetValue().ToULong());
        line.ports[number].state = Port::Open;
        line.ctrlFail = c.askFails ? 0x02 : -1;
        line.journal.clear();
        PETraceCapture trace;
        EXPECT_EQ(rep->CheckMachineID(required).Get(), c.result);
        // The second check has to give the same result from the identifier kept by the first, so
        // control 0x02 is counted once. If the asking failed there is nothing to keep, and the
        // second check asks again, which makes two.
        EXPECT_EQ(rep->CheckMachineID(required).Get(), c.result);
        EXPECT_EQ(static_cast<int>(std::count(line.journal.begin(), line.journal.end(),
                                              "ctrl " + std::to_string(number) + " 2")),
                  c.asked);
        EXPECT_NE(trace.Text(PETraceChannel1).find(c.log), std::string::npos) << trace.Text(PETraceChannel1);
        line.ctrlFail = -1;
        line.ports.erase(number);
        path.Destroy();
    }
    EXPECT_EQ(PERegistry::Count(), base);
}

// ---- calls on a listening path -------------------------------------------------------------

TEST_F(Paths, CallsThatMakeNoPath)
{
    listenPeer = Peer(kServer, "listener", "x");
    ASSERT_EQ(Ask(kServer, Packet(CODE_LISTEN, listenPeer)).code, CODE_RPL_OPEN);
    int listening = 0;
    for (const auto& j : line.journal)
        if (j.compare(0, 7, "listen ") == 0)
            listening = std::stoi(j.substr(7));
    // A number of 0 would mean that no listen call was found in the journal, and the event below
    // would then go to no path at all.
    ASSERT_NE(listening, 0);
    // A new path in its first state, used as the target of a call it should not get because it
    // does not listen.
    PEConnection fresh(MakeIDH(MakeInvalidID(), 1), CString("LOOP"), MakeIDP(PENumber(999u), 0), 1);
    const int freshNumber = static_cast<int>(fresh.GetRep()->GetID().GetValue().ToULong());
    struct Case {
        const char* name;
        bool onListener;        // else on a path that does not listen
        int acceptResult;
        int result;
        const char* log;
    } cases[] = {
        {"NothingToAccept", true, -8, 0, ""},
        {"AcceptRefused", true, -3, -1, "cmaAccept 失敗。"},
        {"NotListening", false, 0, -1, "待ち受け状態でない peer_handle に CMA_NOTIFY_CALLED が来た。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line.acceptResult = c.acceptResult;
        const int before = PERegistry::Count();
        PETraceCapture trace;
        // The event is handed over directly, with no caller on the line; what the engine sees
        // comes from acceptResult alone.
        EXPECT_EQ(OnCmaNotify(e.Msg().cmaNotify, static_cast<uint32_t>(c.onListener ? listening : freshNumber), 0x0002),
                  c.result);
        // To accept a call the engine needs a new path for it. When the accept fails, nothing of
        // that may stay in the registry.
        EXPECT_EQ(PERegistry::Count(), before);
        const std::string& text = trace.Text(PETraceChannel1);
        const size_t at = *c.log ? text.find(c.log) : 0;
        EXPECT_NE(at, std::string::npos) << text;
        if (!c.onListener && at != std::string::npos) {
            // A line of its own, with neither the path's nor the global prefix.
            EXPECT_TRUE(at == 0 || text[at - 1] == '\r') << text;
        }
    }
    line.acceptResult = 0;
    fresh.Destroy();
    CloseAll(ClientAddress());
    EXPECT_EQ(PERegistry::Count(), base);
}

// ---- several openers and listeners on one path -----------------------------------------------

TEST_F(Paths, TwoOpenersShareOnePathAndOnlyTheLastCloseReachesTheDriver)
{
    for (const bool shutdown : {false, true}) {
        SCOPED_TRACE(shutdown ? "SHUTDOWN" : "DCC");
        const ClientAddress path = OpenPair();
        // The same peer, registered by the other application too.
        ASSERT_EQ(Peer(kServer, "caller", "x"), callPeer);
        line.journal.clear();
        ClientPacket again = Ask(kServer, Packet(CODE_DCO, callPeer));
        EXPECT_EQ(again.code, CODE_RPL_OPEN) << again.Describe();
        EXPECT_EQ(again.addr[0], callPeer);
        EXPECT_EQ(again.addr[1], path);
        EXPECT_TRUE(line.journal.empty());   // answered at once, nothing asked of the driver
        ASSERT_NE(Path(path), nullptr);
        // The second DCO was answered without the driver and only raised the count, so it now
        // takes two DCCs to close the path.
        EXPECT_EQ(Path(path)->GetOpenCount(), 2);
        // Listening on a peer that has an open path says so (0; 1 when it has none).
        ClientPacket listening = Ask(kCaller, Packet(CODE_LISTEN, callPeer));
        EXPECT_EQ(listening.code, CODE_RPL_OPEN);
        EXPECT_EQ(listening.addr[1].value, 0u);
        // Ends the listening again before the count is tested, so that the closes below concern
        // the shared path alone.
        EXPECT_EQ(Ask(kCaller, Packet(CODE_UNLISTEN, callPeer)).code, CODE_RPL_OPEN);
        line.journal.clear();
        if (shutdown) {
            // Closes at the driver at once, whatever the count.
            ClientPacket done = Ask(kServer, Packet(CODE_SHUTDOWN, path));
            EXPECT_EQ(done.code, CODE_RPL_OPEN) << done.Describe();
            EXPECT_EQ(done.addr[0], path);
        } else {
            ClientPacket first = Ask(kServer, Packet(CODE_DCC, path));
            EXPECT_EQ(first.code, CODE_RPL_OPEN);
            EXPECT_EQ(first.addr[0], path);
            EXPECT_TRUE(line.journal.empty());
            // The first DCC takes the count from 2 to 1 and is answered at once. The second takes
            // it to 0 and closes at the driver.
            EXPECT_EQ(Path(path)->GetOpenCount(), 1);
            EXPECT_EQ(Ask(kCaller, Packet(CODE_DCC, path)).code, CODE_RPL_OPEN);
        }
        ASSERT_FALSE(line.journal.empty());
        EXPECT_EQ(line.journal.front(), "close " + std::to_string(path.value));
        EXPECT_EQ(Path(path), nullptr);
        // The peer was registered by both applications. This takes off the server's registration,
        // and CloseAll the caller's.
        Ask(kServer, Packet(CODE_DCR, callPeer));
        CloseAll(ClientAddress());
        // The loop runs a second time with peers of its own, so the old addresses must not be used
        // by its CloseAll.
        listenPeer = callPeer = ClientAddress();
        EXPECT_EQ(PERegistry::Count(), base);
    }
}

TEST_F(Paths, TwoListenersNeedTwoUnlistens)
{
    listenPeer = Peer(kServer, "listener", "x");
    ASSERT_EQ(Peer(kCaller, "listener", "x"), listenPeer);
    ClientPacket first = Ask(kServer, Packet(CODE_LISTEN, listenPeer));
    EXPECT_EQ(first.code, CODE_RPL_OPEN);
    EXPECT_EQ(first.addr[0], listenPeer);
    EXPECT_EQ(first.addr[1].value, 1u);   // no open path
    ClientPacket second = Ask(kCaller, Packet(CODE_LISTEN, listenPeer));
    EXPECT_EQ(second.code, CODE_RPL_OPEN);
    // Both LISTENs succeeded but the driver was asked once: the second only counted up on the path
    // that was already listening.
    EXPECT_EQ(std::count_if(line.journal.begin(), line.journal.end(),
                            [](const std::string& j) { return j.compare(0, 7, "listen ") == 0; }),
              1);
    line.journal.clear();
    ClientPacket one = Ask(kCaller, Packet(CODE_UNLISTEN, listenPeer));
    EXPECT_EQ(one.code, CODE_RPL_OPEN);
    EXPECT_EQ(one.addr[0], listenPeer);
    EXPECT_TRUE(line.journal.empty());
    // The last one is answered by the close event, and tells no application.
    const size_t notifies = NotifiesTo(kServer).size();
    const size_t before = e.Deliveries(kServer);
    // Sent without Ask, so that the moment between the driver's close and its event can be seen:
    // the close is in the journal and the answer is still to come.
    EXPECT_EQ(e.Request(kServer, Packet(CODE_UNLISTEN, listenPeer)).answer, 1);
    EXPECT_EQ(e.Deliveries(kServer), before);
    ASSERT_FALSE(line.journal.empty());
    EXPECT_EQ(line.journal.front().compare(0, 6, "close "), 0);
    Pump();
    ClientPacket last;
    ASSERT_TRUE(e.Take(kServer, last));
    EXPECT_EQ(last.code, CODE_RPL_OPEN) << last.Describe();
    EXPECT_EQ(last.addr[0], listenPeer);
    // The number of posted notices is the same as before, unlike the close of an open path, which
    // is told to each application.
    EXPECT_EQ(NotifiesTo(kServer).size(), notifies);
    Ask(kCaller, Packet(CODE_DCR, listenPeer));
    Ask(kServer, Packet(CODE_DCR, listenPeer));
    listenPeer = ClientAddress();
    EXPECT_EQ(PERegistry::Count(), base);
}

// ---- a path that goes without its close event ------------------------------------------------

// The driver refuses to close an open path whose peer goes: no close event will come, so the
// path goes at once, and a SYN still waiting on it for the far side's answer is told.
TEST_F(Paths, CommandWaitingOnAPathThatGoesAtOnceIsAnswered)
{
    const ClientAddress path = OpenPair();
    ASSERT_EQ(e.Request(kCaller, Packet(CODE_SYN, path, server, {"hi"})).answer, 1);
    Pump();
    ClientPacket in;
    ASSERT_TRUE(e.Take(kServer, in));   // held by the far server, not answered yet
    // The request has crossed the line, and its command waits on the calling path for the far
    // reply.
    ASSERT_FALSE(Path(path)->GetWaitingList().IsEmpty());
    line.closeResult = -1;
    // The peer is destroyed directly. It closes its path, LineClose refuses, and the path is
    // removed on the spot instead of waiting for 0x0004.
    PEPeer(MakeIDP(PENumber(static_cast<uint32_t>(callPeer.value)), 0), 0, CString(), CString(), CString(),
           CString(), CString(), CString(), MakeIDM(MakeInvalidID(), 0))
        .Destroy();
    line.closeResult = 0;
    EXPECT_EQ(Path(path), nullptr);
    ClientPacket answer;
    ASSERT_TRUE(e.Take(kCaller, answer)) << "the SYN was left waiting";
    EXPECT_EQ(answer.ErrorName(), "SEND_39") << answer.Describe();
    // The far server's late reply finds no path on the calling side.
    ASSERT_EQ(e.Request(kServer, Packet(CODE_RPL, {}, {}, {"late"})).result, 0);
    Pump();
    EXPECT_FALSE(e.Take(kCaller, answer));
    callPeer = ClientAddress();
    CloseAll(ClientAddress());
    EXPECT_EQ(PERegistry::Count(), base);
}

TEST_F(Paths, PeerLinesAreThePeersApplicationsFindByTheirTexts)
{
    e.platform.Set("Peer", "Peer1", "P_31 M_12 (\"one\",\"t\",\"LOOP\",\"d\",\"first\",\"p\")");
    // The two lines differ on purpose: the identifiers P and M may come in either order, and a
    // sixth text left out is read as an empty one.
    e.platform.Set("Peer", "Peer2", "M_13 P_32(\"two\",\"t\",\"LOOP\",\"d\",\"second\")");
    RegisterPeers();
    const struct {
        uint32_t peer;
        std::vector<std::string> texts;
        ClientAddress machine;
    } cases[] = {
        {31, {"one", "t", "LOOP", "d", "first", "p"}, ClientAddress(KIND_M, 12)},
        {32, {"two", "t", "LOOP", "d", "second", ""}, ClientAddress(KIND_M, 13)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.peer);
        const ClientAddress peer(KIND_P, c.peer);
        // The six fields and the decimal machine identifier of the line.
        const ClientPacket info = Ask(kCaller, Packet(CODE_DCG, peer));
        EXPECT_EQ(info.addr[0], c.machine) << info.Describe();
        ASSERT_EQ(info.records.size(), 6u);
        for (size_t k = 0; k < 6; ++k)
            EXPECT_EQ(info.records[k].payload, c.texts[k]) << k;
        // An application naming the same texts gets the same peer, counted once more: its DCR
        // leaves the peer of the settings in place.
        EXPECT_EQ(Ask(kCaller, Packet(CODE_DCP, ClientAddress(), ClientAddress(), c.texts)).addr[0], peer);
        EXPECT_EQ(Ask(kCaller, Packet(CODE_DCR, peer)).code, CODE_RPL_OPEN);
        EXPECT_TRUE(PeerOf(peer).IsValid());
        // With the line's machine identifier as well; with another one it is a peer of its own.
        EXPECT_EQ(Ask(kCaller, Packet(CODE_DCP, ClientAddress(), c.machine, c.texts)).addr[0], peer);
        EXPECT_EQ(Ask(kCaller, Packet(CODE_DCR, peer)).code, CODE_RPL_OPEN);
        // The texts are the same but machine 99 is not the line's, so the engine makes a new peer
        // instead of finding the one from the settings.
        const ClientAddress other = Ask(kCaller, Packet(CODE_DCP, ClientAddress(), ClientAddress(KIND_M, 99), c.texts)).addr[0];
        EXPECT_EQ(other.kind, KIND_P);
        EXPECT_FALSE(other == peer);
        EXPECT_EQ(Ask(kCaller, Packet(CODE_DCR, other)).code, CODE_RPL_OPEN);
        // The DCRs above took off only what the application had added. The registration from the
        // settings has no application behind it and is ended with SHUTDOWN.
        EXPECT_EQ(Ask(kCaller, Packet(CODE_SHUTDOWN, peer)).code, CODE_RPL_OPEN);
        EXPECT_FALSE(PeerOf(peer).IsValid());
    }
    EXPECT_EQ(PERegistry::Count(), base);
}

// ---- frames from the line ------------------------------------------------------------------

namespace {

// The line image of an internal packet.
std::string Frame(uint16_t code, const PEID& s0, const PEID& s1, const PEID& s2, const PEID& s3)
{
    PEPacket p;
    p.CreateInter(MakeIDp(MakeInvalidID(), 1), 1, code, s0, s1, s2, s3, 0, nullptr);
    std::string frame;
    // If the packet cannot be turned into its line form, the result is an empty text. The packet
    // is destroyed either way, since the test counts the registry.
    if (p.InterToConn().Get() == 0) {
        frame.assign(p.WireSize(), '\0');
        p.Serialise(&frame[0]);
    }
    p.Destroy();
    return frame;
}

}  // namespace

// A far request or answer in each code: what the engine does with it, and what goes back.
TEST_F(Paths, FramesFromTheLineAreRoutedByTheirCode)
{
    const ClientAddress path = OpenPair();
    PEConnRep* rep = Path(path);
    ASSERT_NE(rep, nullptr);
    const int number = static_cast<int>(path.value);
    // Number of the accepted path at the other end of the line, where anything the engine sends
    // back arrives.
    const int far = line.ports[number].other;
    const PEID farCommand = MakeIDC(PENumber(0x1234u), 0);
    const PEID nowhere = MakeIDD(PENumber(77u), 0);   // a server this engine does not have
    struct Case {
        const char* name;
        uint16_t code;
        int result;
        uint16_t back;           // code of the answer sent back over the line (0: nothing)
        const char* backSlots;   // its slots as read back by the far side
    } cases[] = {
        {"SynFailingAtOnceIsAnsweredOverTheLine", 0x0101, 0, 0x1801, "C_4660 E_14 D_0 N_-"},
        {"AsyFailingAtOnceIsAnsweredOverTheLine", 0x0301, 0, 0x1801, "C_4660 E_14 D_0 N_-"},
        {"NorFailingAtOnceGetsNothingBack", 0x0001, 0, 0, ""},
        {"UnknownCodeGetsNothingBack", 0x7777, 0, 0, ""},
        {"CancelOfNoRequestGetsNothingBack", 0x0C01, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = PERegistry::Count();
        // The frame is put into the inbox by hand, as if a far engine had sent it: asking command
        // in slot 0, target server D_77 in slot 2. The command number 0x1234 shows up again as
        // C_4660 in the answer.
        line.ports[number].inbox.push_back(Frame(c.code, farCommand, MachineID, nowhere, MakeIDD(PENumber(3u), 0)));
        line.journal.clear();
        line.ports[far].inbox.clear();
        EXPECT_EQ(rep->NotifyReceive().Get(), c.result);
        const bool sent = std::find(line.journal.begin(), line.journal.end(), "send " + std::to_string(number)) !=
                          line.journal.end();
        EXPECT_EQ(sent, c.back != 0);
        if (c.back) {
            ASSERT_EQ(line.ports[far].inbox.size(), 1u);
            const std::string& image = line.ports[far].inbox.front();
            PEPacket answer;
            answer.CreateFromWire(MakeIDp(MakeInvalidID(), 1), image.data(), static_cast<uint32_t>(image.size()));
            ASSERT_TRUE(answer.GetBody());
            // The answer is read back in the same two steps the far engine would take. In this
            // form the asking command is in slot 0 and the error, E_14 for SEND_14, in slot 1.
            ASSERT_EQ(answer.ConnToInter().Get(), 0);
            EXPECT_EQ(answer.GetCode(), c.back);
            EXPECT_EQ(Slots(answer), c.backSlots);
            answer.Destroy();
        }
        // The send posted 0x0020 to the far end and 0x0040 to this one. They are dropped, because
        // the test has read the frame itself and reports the completed send with a direct call
        // below.
        line.events.clear();
        line.ports[far].inbox.clear();
        EXPECT_TRUE(rep->GetPairTable().IsEmpty());
        // The send in flight completes; nothing is left behind.
        if (sent) {
            EXPECT_EQ(rep->NotifyTransmit().Get(), 0);
        }
        // Compared with the count before the frame, so a command or packet left over from this one
        // code is noticed in its own round.
        EXPECT_EQ(PERegistry::Count(), before);
    }
    CloseAll(path);
    EXPECT_EQ(PERegistry::Count(), base);
}

// The calling application cancels its SYN while the far server holds it: the Cancel crosses
// the line, reaches the command that runs the request there, and ends its pair.
TEST_F(Paths, FarCancelReachesTheCommandRunningTheRequest)
{
    const ClientAddress path = OpenPair();
    ASSERT_EQ(e.Request(kCaller, Packet(CODE_SYN, path, server, {"hi"})).answer, 1);
    Pump();
    ClientPacket in;
    ASSERT_TRUE(e.Take(kServer, in));
    PEConnRep* accepted = nullptr;
    for (const auto& entry : line.ports) {
        PEConnRep* rep = PEConnection(MakeIDH(PENumber(static_cast<uint32_t>(entry.first)), 0), CString(),
                                      MakeIDP(MakeInvalidID(), 0), 0).GetRep();
        if (rep && rep != Path(path))
            accepted = rep;
    }
    ASSERT_NE(accepted, nullptr);
    EXPECT_FALSE(accepted->GetPairTable().IsEmpty());
    EXPECT_FALSE(Path(path)->GetWaitingList().IsEmpty());
    // The Cancel names no request in its slots; it concerns the one SYN this application has in
    // progress.
    ASSERT_EQ(e.Request(kCaller, Packet(CODE_CANCEL)).answer, 1);
    Pump();
    ClientPacket cancel;
    ASSERT_TRUE(e.Take(kServer, cancel)) << "the cancel did not reach the far server";
    EXPECT_EQ(cancel.code, CODE_CANCEL);
    // With the pair gone, a late reply from the server would find no request to belong to, and the
    // calling side no longer waits for one.
    EXPECT_TRUE(accepted->GetPairTable().IsEmpty());
    EXPECT_TRUE(Path(path)->GetWaitingList().IsEmpty());
    CloseAll(path);
    EXPECT_EQ(PERegistry::Count(), base);
}

// ---- the driver's events -----------------------------------------------------------------

TEST_F(Paths, EventValuesAcceptedAloneOrWithTheHighBit)
{
    const ClientAddress path = OpenPair();
    const uint32_t number = static_cast<uint32_t>(path.value);
    // A value is accepted if its low word has exactly one known event bit, with or without 0x8000:
    // 0x8100 passes as 0x0100. The value 0x0300 has two bits, 0x8000 has no event, and 0x0008,
    // 0x0080 and 0x0800 are no events.
    const struct { int32_t lParam; int result; } cases[] = {
        {0x0100, 0}, {0x8100, 0}, {0x12340100, 0},   // the high word is not looked at
        {0x0000, -1}, {0x0008, -1}, {0x0080, -1}, {0x0300, -1}, {0x8000, -1}, {0x0800, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lParam);
        PETraceCapture trace;
        EXPECT_EQ(OnCmaNotify(e.Msg().cmaNotify, number, c.lParam), c.result);
        if (c.result != 0) {
            char line1[160];
            std::snprintf(line1, sizeof line1,
                          "]OnCmaNotify: CMA から訳の判らない WM_USER_CMA_NOTIFY を受けた(lParam = %08x)",
                          static_cast<unsigned>(c.lParam));
            EXPECT_NE(trace.Text(PETraceChannel1).find(line1), std::string::npos) << trace.Text(PETraceChannel1);
        }
    }
    EXPECT_EQ(Path(path)->GetConnStatus(), PEConnRep::READY);
    CloseAll(path);
    EXPECT_EQ(PERegistry::Count(), base);
}

// The far side hangs up while a SYN waits for its answer: every application is told that the
// peer's path has gone, and the SYN gets SEND_39.
TEST_F(Paths, FarHangUpAnswersTheWaitingSynAndTellsEveryApplication)
{
    const ClientAddress path = OpenPair();
    ASSERT_EQ(e.Request(kCaller, Packet(CODE_SYN, path, server, {"hi"})).answer, 1);
    Pump();
    ClientPacket in;
    ASSERT_TRUE(e.Take(kServer, in));
    // Forgets the notices of the opening, so that the comparisons below see only what the hang-up
    // caused.
    e.platform.posted.clear();
    // Posted by hand for the calling path alone: LineClose is not involved, so the accepted end
    // hears nothing and stays open.
    line.Post(static_cast<int>(path.value), 0x0004);
    Pump();
    EXPECT_EQ(Path(path), nullptr);
    ClientPacket answer;
    ASSERT_TRUE(e.Take(kCaller, answer));
    EXPECT_EQ(answer.ErrorName(), "SEND_39") << answer.Describe();
    // Closing adds 0x10000 to the peer's number, so peer 3 is told as 0x10003. One notice is
    // expected for each application, whether or not it used the path.
    const std::vector<uint32_t> closed = {static_cast<uint32_t>(callPeer.value) | 0x10000u};
    EXPECT_EQ(NotifiesTo(kServer), closed);
    EXPECT_EQ(NotifiesTo(kCaller), closed);
    // The peer forgets the path, and the application may open it again.
    EXPECT_FALSE(PEPeer(MakeIDP(PENumber(static_cast<uint32_t>(callPeer.value)), 0), 0, CString(), CString(),
                        CString(), CString(), CString(), CString(), MakeIDM(MakeInvalidID(), 0))
                     .GetHandleID()
                     .IsValid());
    // The server still holds the request and may answer it; the SYN has already had its SEND_39.
    ASSERT_EQ(e.Request(kServer, Packet(CODE_RPL, {}, {}, {"late"})).result, 0);
    Pump();
    // The accepted path is still there and goes together with the listening peer when its
    // registration ends.
    CloseAll(ClientAddress());
    EXPECT_EQ(PERegistry::Count(), base);
}
