// Raw mode at the engine: the request gate, the raw client's requests and answers, deliveries
// and held errors, bad request memories, and the raw path's states against the driver's events.
#include <gtest/gtest.h>

#include "EngineGlobals.h"
#include "PEAppEntry.h"
#include "PEConnRep.h"
#include "PERegistry.h"
#include "RawHarness.h"

namespace {

const int kNone = -1;

}  // namespace

using Answer = RawFixture::Answer;
using Answers = std::vector<RawFixture::Answer>;

class RawMode : public RawFixture {};

TEST_F(RawMode, GateAnswersOnlyTheConnectedApplication)
{
    struct Step {
        const char* what;
        PEWindow window;
        int command, status, peer;
        int result;
        Answers answers;
    } steps[] = {
        {"no client: close", kApp, RawClose, 0, 3, -1, {{kApp, RawClose, RawNoClient, 3}}},
        {"no client: terminate", kApp, RawTerminate, 0, 0, -1, {{kApp, RawTerminate, RawNoClient, 0}}},
        {"initiate with a status is ignored", kApp, RawInitiate, 1, 0, 0, {}},
        {"initiate", kApp, RawInitiate, 0, 0, 0, {{kApp, RawInitiate, RawDone, 0}}},
        {"second application", kOther, RawInitiate, 0, 0, -1, {{kOther, RawInitiate, RawOtherApp, 0}}},
        {"same application again", kApp, RawInitiate, 0, 0, -1, {{kApp, RawInitiate, RawOtherApp, 0}}},
        {"other application's close", kOther, RawClose, 0, 7, -1, {{kOther, RawClose, RawOtherApp, 7}}},
        {"command 9 is the engine's", kApp, RawError, 0, 0, -1, {}},
        {"unknown command", kApp, 10, 0, 0, -1, {}},
        {"close of no path", kApp, RawClose, 0, 7, -1, {{kApp, RawClose, RawNoPath, 7}}},
        {"terminate", kApp, RawTerminate, 0, 0, 0, {{kApp, RawTerminate, RawDone, 0}}},
        {"after terminate", kApp, RawSend, 0, 1, -1, {{kApp, RawSend, RawNoClient, 1}}},
        {"the other may now come", kOther, RawInitiate, 0, 0, 0, {{kOther, RawInitiate, RawDone, 0}}},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(Raw(s.window, s.command, s.status, s.peer), s.result) << s.what;
        EXPECT_EQ(Fresh(), s.answers) << s.what;
    }
    // The 0x500 of a refused initiate, as posted.
    bool seen500 = false;
    for (const auto& p : e.platform.posted)
        seen500 |= p.window == kOther && p.lParam == 0x500;
    EXPECT_TRUE(seen500);
}

TEST_F(RawMode, RequestsWithAStatusByteDoNothing)
{
    Connect();
    const int peer = OpenPath("a");
    const size_t journal = wire.journal.size();
    struct Case {
        int command;
        std::vector<unsigned char> image;
    } cases[] = {
        {RawOpen, OpenText("b", "")},
        {RawClose, {}},
        {RawSend, SendImage("x")},
        {RawGetstat, {0, 0, 0, 0x20}},
        {RawSetstat, {0, 0, 0, 0x01, 0, 0, 0, 1, 'x'}},
        {RawCancel, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RawWith(kApp, c.command, c.image, 1, peer), -1) << c.command;
        EXPECT_EQ(Fresh(), Answers()) << c.command;
    }
    EXPECT_EQ(wire.journal.size(), journal);
    EXPECT_EQ(Path(peer)->GetRawStatus(), PERawConnRep::READY);
}

TEST_F(RawMode, OpenSendReceiveCloseLeaveNothingBehind)
{
    Connect();
    const int peer = OpenPath("a");
    ASSERT_NE(peer, 0);
    EXPECT_EQ(wire.journal.front(), "openlow " + std::to_string(peer) + " a");

    // The same six strings again: refused while the first path is open.
    EXPECT_EQ(RawWith(kApp, RawOpen, OpenText("a", "")), -1);
    EXPECT_EQ(Fresh(), (Answers{{kApp, RawOpen, RawNoPath, 0}}));

    const std::string payload("raw\0bytes\xff", 10);
    EXPECT_EQ(RawWith(kApp, RawSend, SendImage(payload), 0, peer), 0);
    EXPECT_EQ(Pump(), (std::vector<int>{0, 0}));
    EXPECT_EQ(Fresh(), (Answers{{kApp, RawSend, RawDone, peer}, {kApp, RawRecv, RawData, peer}}));
    std::string got;
    ASSERT_TRUE(ReadResult(kApp, got));
    EXPECT_EQ(got, payload);

    // The application has taken the data: the result memory goes, nothing is answered.
    EXPECT_EQ(Raw(kApp, RawRecv, 1, peer), 0);
    EXPECT_EQ(Fresh(), Answers());
    EXPECT_FALSE(MappingExists("TOV_RAW_B_", kApp));

    EXPECT_EQ(Raw(kApp, RawClose, 0, peer), 0);
    EXPECT_EQ(Fresh(), Answers());
    EXPECT_EQ(Pump(), (std::vector<int>{0}));
    EXPECT_EQ(Fresh(), (Answers{{kApp, RawClose, RawDone, peer}}));
    EXPECT_EQ(Path(peer), nullptr);

    EXPECT_EQ(Raw(kApp, RawTerminate), 0);
    EXPECT_EQ(PERegistry::Count(), base);
    EXPECT_FALSE(RawClientID.IsValid());
}

TEST_F(RawMode, DeliveriesOfTwoPathsKeepTheirOrder)
{
    Connect();
    const int p1 = OpenPath("one");
    const int p2 = OpenPath("two");
    wire.Arrive(p1, "first");
    wire.Arrive(p2, "second");
    wire.Arrive(p1, "third");
    Pump();
    // One delivery at a time: the others wait for the application's recv.
    EXPECT_EQ(Fresh(), (Answers{{kApp, RawRecv, RawData, p1}}));
    std::string got;
    ASSERT_TRUE(ReadResult(kApp, got));
    EXPECT_EQ(got, "first");

    struct Next {
        int taken;
        int peer;
        const char* data;
    } order[] = {{p1, p2, "second"}, {p2, p1, "third"}};
    for (const Next& n : order) {
        EXPECT_EQ(Raw(kApp, RawRecv, 1, n.taken), 0);
        EXPECT_EQ(Fresh(), (Answers{{kApp, RawRecv, RawData, n.peer}})) << n.data;
        ASSERT_TRUE(ReadResult(kApp, got));
        EXPECT_EQ(got, n.data);
        EXPECT_EQ(wire.events.size(), 0u);
    }
    EXPECT_EQ(Raw(kApp, RawRecv, 1, p1), 0);
    EXPECT_EQ(Fresh(), Answers());
    EXPECT_FALSE(MappingExists("TOV_RAW_B_", kApp));
    // Every block was read from the driver exactly once.
    EXPECT_EQ(wire.Count("recv "), 3);
}

TEST_F(RawMode, WaitingDeliveryThatNoLongerFitsLetsItsPathGoOn)
{
    Connect();
    const int p1 = OpenPath("one");
    const int p2 = OpenPath("two");
    wire.Arrive(p1, "small");
    wire.Arrive(p2, std::string(10000, 'b'));
    Pump();
    EXPECT_EQ(Fresh(), (Answers{{kApp, RawRecv, RawData, p1}}));
    // The application keeps its handle of the one-page result memory past its recv.
    const std::string name = Name("TOV_RAW_B_", kApp);
    ++e.platform.mappings[name]->handles;
    EXPECT_EQ(Raw(kApp, RawRecv, 1, p1), 0);
    EXPECT_EQ(Fresh(), Answers());
    EXPECT_EQ(e.platform.mappings[name]->bytes.size(), 4096u);
    EXPECT_EQ(Path(p2)->GetCma2App(), PERawConnRep::WAIT_RECV);
    e.platform.Withdraw(name);
    // Its next block is delivered as usual.
    wire.Arrive(p2, "next");
    Pump();
    EXPECT_EQ(Fresh(), (Answers{{kApp, RawRecv, RawData, p2}}));
}

TEST_F(RawMode, ErrorsWaitUntilTheApplicationHasTakenItsData)
{
    Connect();
    const int p1 = OpenPath("one");
    const int p2 = OpenPath("two");
    wire.Arrive(p1, "data");
    Pump();
    EXPECT_EQ(Fresh(), (Answers{{kApp, RawRecv, RawData, p1}}));

    // Two errors on the other path while the data waits: nothing now, only the latest later.
    wire.ports[p2].errorBits = 0x0001;
    EXPECT_EQ(Notify(p2, EvError), 0);
    wire.ports[p2].errorBits = 0x0010;
    EXPECT_EQ(Notify(p2, EvError), 0);
    EXPECT_EQ(Fresh(), Answers());

    EXPECT_EQ(Raw(kApp, RawRecv, 1, p1), 0);
    EXPECT_FALSE(MappingExists("TOV_RAW_B_", kApp));
    // The error carries the path it happened on, not the one the recv was about.
    EXPECT_EQ(Fresh(), (Answers{{kApp, RawError, 6, p2}}));

    // With nothing waiting an error is answered at once.
    wire.ports[p1].errorBits = 0x8001;
    EXPECT_EQ(Notify(p1, EvError), 0);
    EXPECT_EQ(Fresh(), (Answers{{kApp, RawError, 2, p1}}));
}

TEST_F(RawMode, RecvWithStatusZeroIsAnsweredNine)
{
    Connect();
    const int peer = OpenPath("a");
    wire.Arrive(peer, "x");
    Pump();
    Fresh();
    EXPECT_EQ(Raw(kApp, RawRecv, 0, peer), -1);
    EXPECT_EQ(Fresh(), (Answers{{kApp, RawRecv, RawBadRecv, peer}}));
    // Nothing else changed: the data is still there and the recv that follows takes it.
    EXPECT_TRUE(MappingExists("TOV_RAW_B_", kApp));
    EXPECT_EQ(Path(peer)->GetCma2App(), PERawConnRep::SENDING);
    EXPECT_EQ(Raw(kApp, RawRecv, 1, peer), 0);
    EXPECT_EQ(Path(peer)->GetCma2App(), PERawConnRep::WAIT_RECV);
}

TEST_F(RawMode, BadRequestMemoriesAreAnsweredAndLoseNothing)
{
    Connect();
    const int peer = OpenPath("a");
    wire.echo = false;
    struct Case {
        const char* what;
        int command;
        bool present;
        std::vector<unsigned char> image;
        int status;
    } cases[] = {
        {"open without memory", RawOpen, false, {}, RawNoClient},
        {"send without memory", RawSend, false, {}, RawNoClient},
        {"send of three bytes", RawSend, true, {0, 0, 1}, RawNoClient},
        {"send longer than its memory", RawSend, true, {0, 0, 0, 9, 'a', 'b'}, RawNoClient},
        {"send of 4 GiB", RawSend, true, {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, RawNoClient},
        {"getstat of two bytes", RawGetstat, true, {0, 0x20}, RawNoClient},
        {"setstat without length", RawSetstat, true, {0, 0, 0, 1, 0}, RawNoClient},
        {"setstat longer than its memory", RawSetstat, true, {0, 0, 0, 1, 0, 0, 1, 0, 'x'}, RawNoClient},
        {"getstat of a code not passed on", RawGetstat, true, {0, 0, 0, 0x03}, RawFailed},
        {"setstat of a code not passed on", RawSetstat, true, {0, 0, 0, 0x02, 0, 0, 0, 1, 'x'}, RawFailed},
    };
    for (const Case& c : cases) {
        const int result = c.present ? RawWith(kApp, c.command, c.image, 0, peer) : Raw(kApp, c.command, 0, peer);
        EXPECT_EQ(result, -1) << c.what;
        const int answerPeer = c.command == RawOpen ? 0 : peer;
        EXPECT_EQ(Fresh(), (Answers{{kApp, c.command, c.status, answerPeer}})) << c.what;
    }
    EXPECT_EQ(wire.Count("send "), 0);
    EXPECT_EQ(wire.Count("ctrl "), 0);
    // The path is as it was: a good send goes out.
    EXPECT_EQ(RawWith(kApp, RawSend, SendImage("ok"), 0, peer), 0);
    EXPECT_EQ(wire.Count("send "), 1);
    EXPECT_EQ(Path(peer)->GetApp2Cma(), PERawConnRep::SENDING);
}

TEST_F(RawMode, ResultMemoryStillHeldAndTooSmallIsNotWritten)
{
    Connect();
    const int peer = OpenPath("a");
    // The application still holds an old result memory of 8 bytes.
    const std::string name = Name("TOV_RAW_B_", kApp);
    e.platform.Provide(name, {0, 0, 0, 4, 'o', 'l', 'd', '!'});
    wire.Arrive(peer, std::string(100, 'n'));
    Pump();
    EXPECT_EQ(Fresh(), Answers());
    std::string got;
    ASSERT_TRUE(ReadResult(kApp, got));
    EXPECT_EQ(got, "old!");
    EXPECT_EQ(e.platform.mappings[name]->bytes.size(), 8u);

    // A value of the driver does not fit either: (6, 2).
    EXPECT_EQ(RawWith(kApp, RawGetstat, {0, 0, 0, 0x02}, 0, peer), -1);
    EXPECT_EQ(Fresh(), (Answers{{kApp, RawGetstat, RawNoClient, peer}}));
    // One that fits is written into it.
    EXPECT_EQ(RawWith(kApp, RawGetstat, {0, 0, 0, 0x20}, 0, peer), 0);
    EXPECT_EQ(Fresh(), (Answers{{kApp, RawGetstat, RawDone, peer}}));
    ASSERT_TRUE(ReadResult(kApp, got));
    EXPECT_EQ(got.size(), 4u);
    e.platform.Withdraw(name);
}

TEST_F(RawMode, ValueIsNotWrittenOverDataNotYetTaken)
{
    Connect();
    const int peer = OpenPath("a");
    wire.Arrive(peer, "received");
    Pump();
    Fresh();
    EXPECT_EQ(RawWith(kApp, RawGetstat, {0, 0, 0, 0x20}, 0, peer), -1);
    EXPECT_EQ(Fresh(), (Answers{{kApp, RawGetstat, RawNoClient, peer}}));
    std::string got;
    ASSERT_TRUE(ReadResult(kApp, got));
    EXPECT_EQ(got, "received");
    // Once taken, the value is read.
    EXPECT_EQ(Raw(kApp, RawRecv, 1, peer), 0);
    EXPECT_EQ(RawWith(kApp, RawGetstat, {0, 0, 0, 0x20}, 0, peer), 0);
    EXPECT_EQ(Fresh(), (Answers{{kApp, RawGetstat, RawDone, peer}}));
}

TEST_F(RawMode, InitiateThatCannotBeRegisteredLeavesNoClient)
{
    // A path numbered like the window holds the identifier (paths and raw clients share a code).
    const PEWindow window = 0x0123;
    PEConnection path(MakeIDH(PENumber(window), 1), CString("RAW"), MakeIDP(MakeInvalidID(), 0), 1);
    ASSERT_TRUE(path.IsValid());
    EXPECT_EQ(Raw(window, RawInitiate), -1);
    EXPECT_EQ(Fresh(), Answers());
    EXPECT_FALSE(RawClientID.IsValid());
    // Another application is not refused as if one were connected.
    Connect(kOther);
    EXPECT_EQ(Raw(kOther, RawTerminate), 0);
    EXPECT_EQ(Fresh(), (Answers{{kOther, RawTerminate, RawDone, 0}}));
    path.Destroy();
    EXPECT_EQ(PERegistry::Count(), base);
    Connect(window);
}

TEST_F(RawMode, DriverValuesArePassedThrough)
{
    Connect();
    const int peer = OpenPath("a");
    std::string got;
    EXPECT_EQ(RawWith(kApp, RawGetstat, {0, 0, 0, 0x02}, 0, peer), 0);
    EXPECT_EQ(Fresh(), (Answers{{kApp, RawGetstat, RawDone, peer}}));
    ASSERT_TRUE(ReadResult(kApp, got));
    EXPECT_EQ(got, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
    EXPECT_EQ(RawWith(kApp, RawGetstat, {0, 0, 0, 0x66}, 0, peer), 0);
    ASSERT_TRUE(ReadResult(kApp, got));
    EXPECT_EQ(got, "\x0A\x0B\x0C\x0D");
    Fresh();

    // A value shorter than the driver reads reaches it padded with zeros; none at all as null.
    EXPECT_EQ(RawWith(kApp, RawSetstat, {0, 0, 0, 0x67, 0, 0, 0, 1, 0x5A}, 0, peer), 0);
    EXPECT_EQ(Fresh(), (Answers{{kApp, RawSetstat, RawDone, peer}}));
    EXPECT_EQ(wire.setStatBytes, (std::vector<unsigned char>{0x5A, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(RawWith(kApp, RawSetstat, {0, 0, 0, 0x10, 0, 0, 0, 0}, 0, peer), 0);
    EXPECT_TRUE(wire.setStatNull);

    wire.failCode = 0x0C;
    EXPECT_EQ(RawWith(kApp, RawGetstat, {0, 0, 0, 0x0C}, 0, peer), -1);
    EXPECT_EQ(Fresh(), (Answers{{kApp, RawSetstat, RawDone, peer}, {kApp, RawGetstat, RawFailed, peer}}));
}

TEST_F(RawMode, SendsAndCancels)
{
    Connect();
    const int peer = OpenPath("a");
    wire.echo = false;
    EXPECT_EQ(Raw(kApp, RawCancel, 0, peer), -1);                        // nothing to cancel
    EXPECT_EQ(Fresh(), (Answers{{kApp, RawCancel, RawFailed, peer}}));
    EXPECT_EQ(wire.Count("ctrl "), 0);

    EXPECT_EQ(RawWith(kApp, RawSend, SendImage("one"), 0, peer), 0);
    EXPECT_EQ(RawWith(kApp, RawSend, SendImage("two"), 0, peer), -1);   // one at a time
    EXPECT_EQ(Fresh(), (Answers{{kApp, RawSend, RawFailed, peer}}));
    EXPECT_EQ(wire.Count("send "), 1);

    EXPECT_EQ(Raw(kApp, RawCancel, 0, peer), 0);
    EXPECT_EQ(Fresh(), (Answers{{kApp, RawSend, RawAborted, peer}}));
    EXPECT_EQ(wire.Count("ctrl " + std::to_string(peer) + " 23"), 1);

    wire.shortSend = true;
    EXPECT_EQ(RawWith(kApp, RawSend, SendImage("three"), 0, peer), -1);
    EXPECT_EQ(Fresh(), (Answers{{kApp, RawSend, RawFailed, peer}}));
    EXPECT_EQ(Path(peer)->GetApp2Cma(), PERawConnRep::WAIT_RECV);
}

TEST_F(RawMode, FailedOpensLeaveNoPathAndMayBeRetried)
{
    Connect();
    // The driver refuses at once: the path object goes.
    wire.openResult = -5;
    EXPECT_EQ(RawWith(kApp, RawOpen, OpenText("a", "")), -1);
    EXPECT_EQ(Fresh(), (Answers{{kApp, RawOpen, RawFailed, 0}}));
    EXPECT_EQ(PERegistry::Count(), base + 1);   // the raw client only

    // An unknown medium.
    wire.openResult = 0;
    EXPECT_EQ(RawWith(kApp, RawOpen, OpenText("a", "", "NONE")), -1);
    EXPECT_EQ(Fresh(), (Answers{{kApp, RawOpen, RawFailed, 0}}));
    EXPECT_EQ(PERegistry::Count(), base + 1);

    // The open fails later at the driver: reported, and not taken into the table.
    EXPECT_EQ(RawWith(kApp, RawOpen, OpenText("a", "fail")), 0);
    Pump();
    const int failed = wire.lastOpened;
    EXPECT_EQ(Fresh(), (Answers{{kApp, RawOpen, RawFailed, failed}}));
    EXPECT_EQ(Raw(kApp, RawClose, 0, failed), -1);
    EXPECT_EQ(Fresh(), (Answers{{kApp, RawClose, RawNoPath, failed}}));
    // The same six strings open now.
    EXPECT_EQ(RawWith(kApp, RawOpen, OpenText("a", "fail")), 0);
    Pump();
    EXPECT_EQ(Fresh().size(), 1u);
    EXPECT_EQ(PERaw::Create(RawClientID, 0).GetRep()->GetConnTable().IsEmpty(), true);
}

TEST_F(RawMode, PacketPathIsNoRawPath)
{
    Connect();
    // A packet path registered under a number the application names.
    PEConnection packetPath(MakeIDH(MakeInvalidID(), 1), CString("RAW"), MakeIDP(MakeInvalidID(), 0), 1);
    ASSERT_TRUE(packetPath.IsValid());
    const int number = static_cast<int>(packetPath.GetID().GetValue().ToULong());
    EXPECT_EQ(RawWith(kApp, RawSend, SendImage("x"), 0, number), -1);
    EXPECT_EQ(Raw(kApp, RawCancel, 0, number), -1);
    EXPECT_EQ(Raw(kApp, RawRecv, 1, number), -1);
    EXPECT_EQ(Fresh(), (Answers{{kApp, RawSend, RawNoPath, number}, {kApp, RawCancel, RawNoPath, number}}));
    EXPECT_EQ(wire.journal.size(), 0u);
    packetPath.Destroy();
}

TEST_F(RawMode, TerminateClosesPathsAndTheLastLeaverClosesTheEngine)
{
    Connect();
    const int peer = OpenPath("a");
    // An application of the packet side is still there: no close of the engine yet.
    ASSERT_EQ(e.Connect(0x00050500), 1u);
    EXPECT_EQ(Raw(kApp, RawTerminate), 0);
    EXPECT_EQ(Fresh(), (Answers{{kApp, RawTerminate, RawDone, 0}}));
    EXPECT_EQ(wire.Count("close " + std::to_string(peer)), 1);
    EXPECT_TRUE(e.PostsTo(EngineHarness::kEngine, 0x0010).empty());
    // The driver's close finds no raw client: the path stays until the engine ends.
    EXPECT_EQ(Pump(), (std::vector<int>{-1}));
    ASSERT_NE(Path(peer), nullptr);
    EXPECT_EQ(Path(peer)->GetRawStatus(), PERawConnRep::INVALID);

    e.Terminate(0x00050500);
    EXPECT_EQ(e.PostsTo(EngineHarness::kEngine, 0x0010).size(), 1u);
}

TEST_F(RawMode, RawClientLeavingLastClosesTheEngine)
{
    ASSERT_EQ(e.Connect(0x00050500), 1u);
    Connect();
    e.Terminate(0x00050500);
    EXPECT_TRUE(e.PostsTo(EngineHarness::kEngine, 0x0010).empty());
    EXPECT_EQ(Raw(kApp, RawTerminate), 0);
    EXPECT_EQ(e.PostsTo(EngineHarness::kEngine, 0x0010).size(), 1u);
}

TEST_F(RawMode, EngineCloseDropsTheClient)
{
    Connect();
    const int peer = OpenPath("a");
    wire.Arrive(peer, "x");
    Pump();
    Fresh();
    OnEngineClose(0x0010, 0, 0);
    EXPECT_EQ(Fresh(), (Answers{{kApp, RawTerminate, RawData, 0}}));
    EXPECT_FALSE(RawClientID.IsValid());
    EXPECT_FALSE(MappingExists("TOV_RAW_B_", kApp));
    EXPECT_TRUE(TheRawClientList().IsEmpty());
    // Its own ending is no leaving: the engine is closing already.
    EXPECT_TRUE(e.PostsTo(EngineHarness::kEngine, 0x0010).empty());
    EXPECT_EQ(PERegistry::Count(), 0);
}

TEST(RawErrorBits, LowestBitWithACodeDecides)
{
    struct Case {
        uint32_t bits;
        int code;
    } cases[] = {{0x0001, 2}, {0x0006, 3}, {0x0004, 4}, {0x0008, 5}, {0x0010, 6}, {0x0020, 7},
                 {0x0040, 8}, {0x0080, 1}, {0x0100, 9}, {0x0200, 10}, {0x0400, 11}, {0x0800, 12},
                 {0x1000, 1}, {0x7000, 1}, {0x8000, 13}, {0x8001, 2}, {0x8080, 13}, {0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(PERawConnRep::ErrorCodeOfBits(c.bits), c.code) << std::hex << c.bits;
}

// ---- the raw path's states against the driver's events --------------------------------------

class RawPathStates : public RawFixture {
protected:
    int peer = 0;

    // Brings a path to a state by a sequence of steps; the driver's events of the steps are
    // handed over only where a step says so.
    void Reach(const std::vector<std::string>& steps)
    {
        Connect();
        for (const std::string& s : steps) {
            if (s == "open") {
                EXPECT_EQ(RawWith(kApp, RawOpen, OpenText("a", "silent")), 0);
                peer = wire.lastOpened;
            } else if (s == "opened") {
                EXPECT_EQ(Notify(peer, EvOpen), 0);
            } else if (s == "send") {
                wire.echo = false;
                EXPECT_EQ(RawWith(kApp, RawSend, SendImage("s"), 0, peer), 0);
            } else if (s == "deliver") {
                wire.Arrive(peer, "d");
                wire.events.clear();
                EXPECT_EQ(Notify(peer, EvReceive), 0);
            } else if (s == "close") {
                EXPECT_EQ(Raw(kApp, RawClose, 0, peer), 0);
            } else if (s == "terminate") {
                EXPECT_EQ(Raw(kApp, RawTerminate), 0);
            } else if (s == "opened-alone") {
                EXPECT_EQ(Notify(peer, EvOpen), -1);
            }
            wire.events.clear();
        }
        Fresh();
    }
};

TEST_F(RawPathStates, EventsInEveryState)
{
    enum { Gone = 100 };
    struct Case {
        const char* what;
        std::vector<std::string> steps;
        int event;
        uint32_t bits;       // error bits the driver reports
        int result;          // of OnCmaNotify
        int status;          // afterwards, or Gone
        int command, answer; // the answer to the application, or kNone
    } cases[] = {
        {"opening, open", {"open"}, EvOpen, 0, 0, PERawConnRep::READY, RawOpen, RawDone},
        {"opening, error", {"open"}, EvError, 4, 0, PERawConnRep::WAIT_OPEN, RawOpen, RawFailed},
        {"opening, close", {"open"}, EvClose, 0, -1, PERawConnRep::WAIT_OPEN, kNone, 0},
        {"opening, receive", {"open"}, EvReceive, 0, -1, PERawConnRep::WAIT_OPEN, kNone, 0},
        {"ready, open", {"open", "opened"}, EvOpen, 0, -1, PERawConnRep::READY, kNone, 0},
        {"ready, transmit without send", {"open", "opened"}, EvTransmit, 0, -1, PERawConnRep::READY, kNone, 0},
        {"ready, idle error", {"open", "opened"}, EvError, 0x0006, 0, PERawConnRep::READY, RawError, 3},
        {"ready, receive", {"open", "opened"}, EvReceive, 0, 0, PERawConnRep::READY, RawRecv, RawData},
        {"ready, receive abort", {"open", "opened"}, EvRecvabort, 0, 0, PERawConnRep::READY, RawRecv, RawAborted},
        {"ready, send abort", {"open", "opened"}, EvSendabort, 0, 0, PERawConnRep::READY, RawSend, RawAborted},
        {"ready, call", {"open", "opened"}, EvCalled, 0, -1, PERawConnRep::READY, kNone, 0},
        {"ready, header", {"open", "opened"}, EvGetheader, 0, -1, PERawConnRep::READY, kNone, 0},
        {"ready, close from far", {"open", "opened"}, EvClose, 0, -1, PERawConnRep::READY, kNone, 0},
        {"sending, transmit", {"open", "opened", "send"}, EvTransmit, 0, 0, PERawConnRep::READY, RawSend, RawDone},
        {"sending, send abort", {"open", "opened", "send"}, EvSendabort, 0, 0, PERawConnRep::READY, RawSend,
         RawAborted},
        {"sending, error", {"open", "opened", "send"}, EvError, 0x0800, 0, PERawConnRep::READY, RawSend, RawFailed},
        {"delivered, more data", {"open", "opened", "deliver"}, EvReceive, 0, 0, PERawConnRep::READY, kNone, 0},
        {"delivered, receive abort", {"open", "opened", "deliver"}, EvRecvabort, 0, -1, PERawConnRep::READY, kNone,
         0},
        {"closing, close", {"open", "opened", "close"}, EvClose, 0, 0, Gone, RawClose, RawDone},
        {"closing, error", {"open", "opened", "close"}, EvError, 0x0040, 0, PERawConnRep::WAIT_CLOSE, RawClose,
         RawFailed},
        {"client gone, close", {"open", "opened", "terminate"}, EvClose, 0, -1, PERawConnRep::INVALID, kNone, 0},
        {"client gone, open", {"open", "terminate"}, EvOpen, 0, -1, PERawConnRep::WAIT_ERRCLOSE, kNone, 0},
        {"error close, close", {"open", "terminate", "opened-alone"}, EvClose, 0, -1, PERawConnRep::INVALID, kNone,
         0},
        {"client gone, receive", {"open", "opened", "terminate"}, EvReceive, 0, -1, PERawConnRep::WAIT_CLOSE,
         kNone, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetEngineState();
        RawFixture::TearDown();
        RawFixture::SetUp();
        seen = 0;
        e.platform.posted.clear();
        Reach(c.steps);
        ASSERT_NE(Path(peer), nullptr);
        wire.ports[peer].errorBits = c.bits;
        if (c.event == EvReceive || c.event == EvRecvabort)
            wire.ports[peer].inbox.push_back("r");
        EXPECT_EQ(Notify(peer, c.event), c.result);
        PERawConnRep* path = Path(peer);
        if (c.status == Gone)
            EXPECT_EQ(path, nullptr);
        else if (path)
            EXPECT_EQ(path->GetRawStatus(), static_cast<uint32_t>(c.status))
                << PERawConnRep::StatusName(path->GetRawStatus());
        else
            ADD_FAILURE() << "the path is gone";
        const Answers answers = Fresh();
        if (c.command == kNone)
            EXPECT_EQ(answers, Answers());
        else
            EXPECT_EQ(answers, (Answers{{kApp, c.command, c.answer, peer}}));
        // The client leaves: nothing is left beside the path itself (which a close it cannot
        // report keeps until the engine ends).
        if (RawClientID.IsValid())
            EXPECT_EQ(Raw(kApp, RawTerminate), 0);
        Pump();
        EXPECT_LE(PERegistry::Count(), base + 1);
    }
}

TEST_F(RawPathStates, MoreDataIsFetchedByTheRecv)
{
    Reach({"open", "opened", "deliver"});
    // Two blocks come while the application still has the first: each recv fetches the next.
    wire.Arrive(peer, "second");
    wire.Arrive(peer, "third");
    EXPECT_EQ(Pump(), (std::vector<int>{0, 0}));
    EXPECT_TRUE(Path(peer)->HasMoreData());
    EXPECT_EQ(Fresh(), Answers());
    for (const char* expected : {"second", "third"}) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(Raw(kApp, RawRecv, 1, peer), 0);
        EXPECT_EQ(Fresh(), (Answers{{kApp, RawRecv, RawData, peer}}));
        std::string got;
        ASSERT_TRUE(ReadResult(kApp, got));
        EXPECT_EQ(got, expected);
    }
    EXPECT_FALSE(Path(peer)->HasMoreData());
    EXPECT_EQ(Raw(kApp, RawRecv, 1, peer), 0);   // the last block taken: nothing more to fetch
    EXPECT_EQ(Fresh(), Answers());
}

// A block announced larger than any line carries is let go at the driver, so the next block
// is the next one the application gets.
TEST_F(RawPathStates, OverlongBlockIsLetGoAtTheDriver)
{
    Reach({"open", "opened"});
    wire.announce = PERawConnRep::MaxReceive + 1;
    wire.Arrive(peer, "overlong");
    EXPECT_EQ(Pump(), (std::vector<int>{-1}));
    EXPECT_EQ(wire.Count("recv " + std::to_string(peer) + " 0"), 1);
    EXPECT_TRUE(wire.ports[peer].inbox.empty());
    EXPECT_EQ(Fresh(), Answers());
    wire.announce = 0;
    wire.Arrive(peer, "next");
    EXPECT_EQ(Pump(), (std::vector<int>{0}));
    EXPECT_EQ(Fresh(), (Answers{{kApp, RawRecv, RawData, peer}}));
    std::string got;
    ASSERT_TRUE(ReadResult(kApp, got));
    EXPECT_EQ(got, "next");
}
