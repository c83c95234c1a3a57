// The dispatcher's peer and path commands over stand-in peers and paths: the application's
// tables, DCP matching and counting, and the clean-up when an application leaves.
#include <gtest/gtest.h>

#include <map>

#include "EngineHarness.h"
#include "PEAppRep.h"
#include "PECmdRep.h"

using namespace tovclient;

namespace {

const PEWindow kA = 0x00010100;
const PEWindow kB = 0x00020200;

// A peer or a path: records what it is asked to execute and answers as told.
class Target : public PEObjRep {
public:
    // REPLY and ERROR answer at once and use up the request packet. LATER returns an empty packet,
    // which leaves the command waiting until a test hands it the answer through Reply.
    enum Answer { REPLY, ERROR, LATER };
    explicit Target(const PEID& id) : PEObjRep(id, 0, 0) {}
    PEPacket Execute(PEPacket packet, PEObj) override
    {
        codes.push_back(packet.GetCode());
        if (answer == LATER)
            return PEPacket();
        packet.Destroy();
        return answer == REPLY ? MakeReplyPacket(0x2801) : MakeOtherError(77);
    }
    std::vector<uint16_t> codes;
    Answer answer = REPLY;
    CString texts[6];
    // Starts at 1 for the registration that creates the peer, so a second application brings it to
    // 2.
    long count = 1;
};

// Peers and paths share this list, and a handle stays in it after its object has gone, so a search
// must check for both.
std::vector<PEObj> g_targets;
std::map<uint32_t, uint32_t> g_pathOfPeer;  // peer number -> path number

Target* TargetOf(const PEID& id)
{
    return dynamic_cast<Target*>(PEObj::Create(id, 0, 0).GetObjRep());
}

// A peer matches only if all six texts are equal; an empty identifier says that there is none.
// Dead objects and paths are passed over before their texts are compared.
PEID FindPeer(const CString* texts, const PEID&)
{
    for (const PEObj& h : g_targets) {
        Target* t = dynamic_cast<Target*>(h.GetObjRep());
        if (!t || !t->IsAlive() || t->GetID().GetCode() != PECodeP)
            continue;
        bool same = true;
        for (int i = 0; i < 6; ++i)
            same = same && t->texts[i] == texts[i];
        if (same)
            return t->GetID();
    }
    return PEID();
}

// Keeps one handle in g_targets and returns another to the engine, so tests can still look at the
// peer through the list.
PEObj CreatePeer(const PEID& id, const CString* texts, const PEID&)
{
    Target* t = new Target(id);
    for (int i = 0; i < 6; ++i)
        t->texts[i] = texts[i];
    PEObj h = PEObj::Bind(id, t, 1);
    g_targets.push_back(h);
    return h;
}

long CountUp(const PEID& peer)
{
    Target* t = TargetOf(peer);
    return t ? ++t->count : 0;
}

PEID PeerOfPath(const PEID& path)
{
    for (const auto& p : g_pathOfPeer)
        if (p.second == path.GetValue().ToULong())
            return MakeIDP(PENumber(p.first), 0);
    return PEID();
}

PEID PathOfPeer(const PEID& peer)
{
    auto it = g_pathOfPeer.find(peer.GetValue().ToULong());
    return it == g_pathOfPeer.end() ? PEID() : MakeIDH(PENumber(it->second), 0);
}

// Filled by position, so the order must follow the members of PEPeerServices.
const PEPeerServices kPeers = {FindPeer, CreatePeer, CountUp, PeerOfPath};

ClientPacket Dcp(std::vector<std::string> texts, ClientAddress wanted = ClientAddress())
{
    ClientPacket p;
    p.code = CODE_DCP;
    p.addr[0] = wanted;
    for (const std::string& t : texts)
        p.records.push_back(ClientRecord::Text(t));
    return p;
}

ClientPacket To(uint16_t code, ClientAddress a0)
{
    ClientPacket p;
    p.code = code;
    p.addr[0] = a0;
    return p;
}

// The two differ in four of the six texts, so neither is ever taken for the other.
const std::vector<std::string> kPeerOne = {"Palm", "0", "COM", "COM1", "", "9600"};
const std::vector<std::string> kPeerTwo = {"Desk", "0", "IR", "IR1", "", ""};

class PeerCommands : public ::testing::Test {
protected:
    EngineHarness e;
    const PEPeerServices* previous = nullptr;
    PEAppRep::OpenPathOfPeer previousPath = nullptr;

    void SetUp() override
    {
        // Both hooks outlive the fixture, so the previous values are kept and put back in
        // TearDown.
        previous = SetPeerServices(&kPeers);
        previousPath = PEAppRep::SetOpenPathOfPeer(PathOfPeer);
        g_targets.clear();
        g_pathOfPeer.clear();
        ASSERT_EQ(e.Connect(kA), 1u);
    }
    void TearDown() override
    {
        g_targets.clear();
        SetPeerServices(previous);
        PEAppRep::SetOpenPathOfPeer(previousPath);
    }
    // Works only for requests answered within the call: Request must be accepted and the answer
    // ready for Take. A request to a Target set to LATER has to go through e.Request instead.
    ClientPacket Ask(PEWindow w, const ClientPacket& p)
    {
        EXPECT_EQ(e.Request(w, p).answer, 1);
        ClientPacket answer;
        EXPECT_TRUE(e.Take(w, answer));
        return answer;
    }
    PEAppRep* Rep(PEWindow w) { return PEApp(MakeIDa(PENumber(w), 0), 0).GetAppRep(); }
};

}  // namespace

TEST_F(PeerCommands, DcpRegistersMatchesAndCounts)
{
    ClientPacket first = Ask(kA, Dcp(kPeerOne));
    ASSERT_EQ(first.code, CODE_RPL_OPEN);
    ASSERT_EQ(first.addr[0].kind, KIND_P);
    const PEID peer = MakeIDP(PENumber(static_cast<uint32_t>(first.addr[0].value)), 0);
    EXPECT_TRUE(Rep(kA)->GetDcpTable().Exists(peer));
    // The same again from the same application.
    EXPECT_EQ(Ask(kA, Dcp(kPeerOne)).ErrorName(), "CMD_11");
    // From another application: the existing peer, counted up.
    ASSERT_EQ(e.Connect(kB), 1u);
    // FindPeer finds the peer of kA, so no Target is created: the number comes back unchanged and
    // CountUp takes the count from 1 to 2.
    ClientPacket second = Ask(kB, Dcp(kPeerOne));
    EXPECT_EQ(second.addr[0], first.addr[0]);
    EXPECT_EQ(TargetOf(peer)->count, 2);
    // Another peer wanting the number the first one holds.
    EXPECT_EQ(Ask(kB, Dcp(kPeerTwo, first.addr[0])).ErrorName(), "CMD_24");
    // From the engine itself: registered, no application table.
    const PEID zero = MakeRouteZero(PEKindN);
    std::vector<PEPacketRecord> records;
    for (const std::string& t : kPeerTwo)
        records.emplace_back(CString(t.c_str()), "RPL0");
    PEPacket request;
    // The route addresses are zero and the command is executed directly, so no application window
    // stands behind this request.
    request.CreateInter(MakeIDp(MakeInvalidID(), 1), 1, 0x2104, MakeIDN(MakeInvalidID(), 0), zero, zero, zero,
                        6, records.data());
    PECommand command(MakeIDC(MakeInvalidID(), 1), 1);
    PEPacket answer = command.Execute(request, PEObj());
    EXPECT_EQ(answer.GetCode(), 0x2801);
    answer.Destroy();
    request.Destroy();
    // One peer for kPeerOne and one for kPeerTwo from the engine; the requests refused with CMD_11
    // and CMD_24 left none behind.
    int alive = 0;
    for (const PEObj& h : g_targets)
        alive += h.IsValid();
    EXPECT_EQ(alive, 2);
}

// The table entry is there before the peer has answered, so a failure must take it out again,
// whether it comes at once or later. An entry left behind would make the next DCO fail with
// CMD_43.
TEST_F(PeerCommands, ADcoThatFailsLeavesNoTableEntry)
{
    const ClientPacket reg = Ask(kA, Dcp(kPeerOne));
    const PEID peer = MakeIDP(PENumber(static_cast<uint32_t>(reg.addr[0].value)), 0);
    Target* t = TargetOf(peer);
    // Refused at once.
    t->answer = Target::ERROR;
    EXPECT_EQ(Ask(kA, To(CODE_DCO, reg.addr[0])).ErrorName(), "OTHER_77");
    EXPECT_FALSE(Rep(kA)->GetDcoTable().Exists(peer));
    // Refused later, as an error reply from the peer.
    t->answer = Target::LATER;
    ASSERT_EQ(e.Request(kA, To(CODE_DCO, reg.addr[0])).answer, 1);
    EXPECT_TRUE(Rep(kA)->GetDcoTable().Exists(peer));
    ASSERT_EQ(t->codes.size(), 2u);
    EXPECT_EQ(t->codes[1], 0x210D);
    // The test does not know the number of the waiting command, so it tries the identifiers from 1
    // to 199 until one leads to a PECmdRep.
    PEObj waiting = PEObj::Create(MakeIDC(PENumber(1u), 0), 0, 0);
    for (uint32_t n = 1; n < 200 && !dynamic_cast<PECmdRep*>(waiting.GetObjRep()); ++n)
        waiting = PEObj::Create(MakeIDC(PENumber(n), 0), 0, 0);
    ASSERT_NE(dynamic_cast<PECmdRep*>(waiting.GetObjRep()), nullptr);
    PEPacket error = MakeCmdError(30);
    // Plays the peer's late answer. Reply gives back a receipt that the caller must destroy; the
    // error itself goes on to the application as CMD_30.
    PEPacket receipt = waiting.Reply(error, PEObj::Create(peer, 0, 0));
    EXPECT_TRUE(receipt.IsReply());
    receipt.Destroy();
    EXPECT_FALSE(Rep(kA)->GetDcoTable().Exists(peer));
    ClientPacket failed;
    ASSERT_TRUE(e.Take(kA, failed));
    EXPECT_EQ(failed.ErrorName(), "CMD_30");
    // So the same DCO can be tried again.
    t->answer = Target::REPLY;
    EXPECT_EQ(Ask(kA, To(CODE_DCO, reg.addr[0])).code, CODE_RPL_OPEN);
    EXPECT_EQ(Ask(kA, To(CODE_DCO, reg.addr[0])).ErrorName(), "CMD_43");
}

// A DCC needs an earlier DCO by the application to the peer of that path, and is otherwise refused
// before the path is asked. A shutdown has no such condition.
TEST_F(PeerCommands, DccOnlyForAPathTheApplicationOpenedShutdownForAnyPath)
{
    const ClientPacket reg = Ask(kA, Dcp(kPeerOne));
    const uint32_t peerNumber = static_cast<uint32_t>(reg.addr[0].value);
    Target* path = new Target(MakeIDH(PENumber(5u), 1));
    g_targets.push_back(PEObj::Bind(path->GetID(), path, 1));
    g_pathOfPeer[peerNumber] = 5;
    EXPECT_EQ(Ask(kA, To(CODE_DCC, ClientAddress(KIND_H, 5))).ErrorName(), "CMD_13");
    EXPECT_TRUE(path->codes.empty());
    EXPECT_EQ(Ask(kA, To(CODE_SHUTDOWN, ClientAddress(KIND_H, 5))).code, CODE_RPL_OPEN);
    ASSERT_EQ(path->codes.size(), 1u);
    EXPECT_EQ(path->codes[0], 0x2111);
    EXPECT_EQ(Ask(kA, To(CODE_DCO, reg.addr[0])).code, CODE_RPL_OPEN);
    EXPECT_EQ(Ask(kA, To(CODE_DCC, ClientAddress(KIND_H, 5))).code, CODE_RPL_OPEN);
    EXPECT_EQ(path->codes.back(), 0x210E);
}

// Whether it leaves with TERMINATE or goes without it (its window destroyed, or its handle
// taken by another process), what the application set up is undone the same way.
TEST_F(PeerCommands, AnApplicationThatLeavesUndoesWhatItSetUp)
{
    enum Way { TERMINATE, WINDOW_GONE, WINDOW_REUSED };
    for (Way way : {TERMINATE, WINDOW_GONE, WINDOW_REUSED}) {
        e.platform.deadWindows.clear();
        e.platform.windowProcess.clear();
        // The first pass uses the connection made in SetUp; later ones must connect again because
        // the pass before ended it.
        if (way != TERMINATE) {
            ASSERT_EQ(e.Connect(kA), 1u) << way;
        }
        const ClientPacket one = Ask(kA, Dcp(kPeerOne));
        const ClientPacket two = Ask(kA, Dcp(kPeerTwo));
        EXPECT_EQ(Ask(kA, To(CODE_DCO, one.addr[0])).code, CODE_RPL_OPEN) << way;
        EXPECT_EQ(Ask(kA, To(CODE_DCO, two.addr[0])).code, CODE_RPL_OPEN) << way;
        EXPECT_EQ(Ask(kA, To(CODE_LISTEN, two.addr[0])).code, CODE_RPL_OPEN) << way;
        // Path numbers are 6, 7 and 8 over the passes, so a path never meets the one left in
        // g_targets by an earlier pass.
        Target* path = new Target(MakeIDH(PENumber(6u + way), 1));
        g_targets.push_back(PEObj::Bind(path->GetID(), path, 1));
        g_pathOfPeer[static_cast<uint32_t>(one.addr[0].value)] = 6 + way;  // only the first has a path open
        Target* p1 = TargetOf(MakeIDP(PENumber(static_cast<uint32_t>(one.addr[0].value)), 0));
        Target* p2 = TargetOf(MakeIDP(PENumber(static_cast<uint32_t>(two.addr[0].value)), 0));
        // Forgets the codes sent during the set-up, so the comparisons below see the clean-up
        // alone.
        p1->codes.clear();
        p2->codes.clear();
        PETraceCapture capture;
        // A lost window sends the engine nothing, so those two cases need a tick before it
        // notices. TERMINATE acts without one.
        switch (way) {
        case TERMINATE: EXPECT_EQ(e.Terminate(kA), 0); break;
        case WINDOW_GONE: e.platform.deadWindows.insert(kA); e.Tick(); break;
        case WINDOW_REUSED: e.platform.windowProcess[kA] = 5; e.Tick(); break;
        }
        EXPECT_EQ(Rep(kA), nullptr) << way;
        EXPECT_EQ(p1->codes, std::vector<uint16_t>({0x2105})) << way;          // DCR
        EXPECT_EQ(p2->codes, std::vector<uint16_t>({0x2105, 0x2110})) << way;  // DCR, UNLISTEN
        EXPECT_EQ(path->codes, std::vector<uint16_t>({0x210E})) << way;        // DCC of the open path
        // The second peer has a DCO but no path, so its DCO is undone with this trace line instead
        // of a DCC.
        EXPECT_NE(capture.Text(1).find("オープンされていない。無視する。"), std::string::npos) << way;
        int alive = 0;
        for (const PEObj& h : g_targets)
            alive += h.IsValid();
        EXPECT_EQ(PERegistry::Count(), alive) << way;  // no command left
    }
}
