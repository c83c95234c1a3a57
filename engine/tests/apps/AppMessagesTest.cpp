#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "EngineHarness.h"
#include "PEAppRep.h"
#include "PECmdRep.h"
#include "EngineStartup.h"

using namespace tovclient;

namespace {

const PEWindow kA = 0x00010100;
const PEWindow kB = 0x00020200;

ClientPacket Packet(uint16_t code, ClientAddress a0 = ClientAddress(), ClientAddress a1 = ClientAddress(),
                    std::vector<std::string> texts = {}, uint8_t sub = 0)
{
    return MakeRequest(code, a0, a1, texts, sub);
}

// A data request to a server of this engine (path H 0).
ClientPacket ToLocal(uint16_t code, uint64_t server, std::vector<std::string> texts = {}, uint8_t sub = 0)
{
    return Packet(code, ClientAddress(KIND_H, 0), ClientAddress(KIND_D, server), texts, sub);
}

PEAppRep* Rep(PEWindow w)
{
    return PEApp(MakeIDa(PENumber(w), 0), 0).GetAppRep();
}

// Connects an application and registers a server name; its identifier number.
uint64_t ConnectServer(EngineHarness& e, PEWindow w, const char* name)
{
    EXPECT_EQ(e.Connect(w), 1u);
    EXPECT_EQ(e.Request(w, Packet(CODE_DCI, {}, {}, {name})).answer, 1);
    ClientPacket answer;
    EXPECT_TRUE(e.Take(w, answer));
    EXPECT_EQ(answer.code, CODE_RPL_OPEN);
    EXPECT_EQ(answer.addr[0].kind, KIND_D);
    return answer.addr[0].value;
}

class Apps : public ::testing::Test {
protected:
    EngineHarness e;

    uint64_t Server(PEWindow w, const char* name) { return ConnectServer(e, w, name); }

    // A serves the name, B connects and sends it a request of that code; what reached A.
    void Deliver(uint16_t code, const char* name, ClientPacket& in, uint64_t* server = nullptr,
                 std::vector<std::string> texts = {}, uint8_t sub = 0)
    {
        const uint64_t id = Server(kA, name);
        if (server)
            *server = id;
        ASSERT_EQ(e.Connect(kB), 1u);
        ASSERT_EQ(e.Request(kB, ToLocal(code, id, texts, sub)).answer, 1);
        ASSERT_TRUE(e.Take(kA, in));
    }
};

}  // namespace

TEST_F(Apps, InitiateAnswersConnectedOnceAndFailedForTheSameWindow)
{
    EXPECT_EQ(e.Connect(kA), 1u);
    EXPECT_EQ(e.Connect(kA), 2u);  // the first connection goes on
    ASSERT_NE(Rep(kA), nullptr);
    EXPECT_EQ(Rep(kA)->GetAppStatus(), PEAppRep::READY);
    auto answers = e.PostsTo(kA, e.Msg().initiate);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].wParam, EngineHarness::kEngine);
    EXPECT_EQ(answers[0].lParam, 0x10000);
    EXPECT_EQ(answers[1].lParam, 0x20000);
}

TEST_F(Apps, InitiateWithAHighWordIsNotAnswered)
{
    EXPECT_EQ(OnPimdeConnect(e.Msg().initiate, kA, 0x00010000), 0);
    EXPECT_TRUE(e.platform.posted.empty());
    EXPECT_EQ(Rep(kA), nullptr);
}

TEST_F(Apps, RequestBeforeInitiateIsRefusedWithTheTag)
{
    EngineHarness::Posting p = e.Request(kA, Packet(CODE_NOR), 0x55);
    EXPECT_EQ(p.result, -1);
    EXPECT_EQ(p.answer, 2);
}

TEST_F(Apps, RequestMappingProblems)
{
    ASSERT_EQ(e.Connect(kA), 1u);
    // No mapping at all.
    EXPECT_EQ(OnPimdeRequest(e.Msg().request, kA, 9), -1);
    EXPECT_EQ(e.PostsTo(kA, e.Msg().nak).back().lParam, 9);
    // A view that cannot be mapped.
    e.platform.refuseView = true;
    EXPECT_EQ(e.Request(kA, Packet(CODE_NOR), 10).answer, 2);
    e.platform.refuseView = false;
    EXPECT_TRUE(e.platform.open.empty());
    // An image whose record claims more than the mapping holds: refused like an unreadable
    // mapping, and nothing of the mapping stays open.
    std::vector<unsigned char> image = Packet(CODE_SYN, {}, {}, {"abc"}).Encode();
    image[44 + 4] = 0x7F;
    EngineHarness::Posting p = e.RequestImage(kA, image, 11);
    EXPECT_EQ(p.result, -1);
    EXPECT_EQ(p.answer, 2);
    EXPECT_TRUE(e.platform.open.empty());
    // Bytes that are no packet image: acknowledged, then refused.
    std::vector<unsigned char> junk(64, 'Z');
    p = e.RequestImage(kA, junk, 12);
    EXPECT_EQ(p.answer, 1);
    EXPECT_EQ(p.result, -1);
    // The engine goes on serving the application.
    EXPECT_EQ(Rep(kA)->GetAppStatus(), PEAppRep::READY);
    EXPECT_EQ(e.Request(kA, Packet(CODE_DCG, ClientAddress(KIND_H, 0)), 13).answer, 1);
    ClientPacket answer;
    ASSERT_TRUE(e.Take(kA, answer));
    EXPECT_EQ(answer.code, CODE_RPL_OPEN);
    EXPECT_EQ(answer.addr[0].kind, KIND_M);
}

TEST_F(Apps, TerminateAnswersOnceAndTheLastApplicationClosesTheEngine)
{
    ASSERT_EQ(e.Connect(kA), 1u);
    ASSERT_EQ(e.Connect(kB), 1u);
    EXPECT_EQ(e.Terminate(kA), 0);
    EXPECT_TRUE(e.PostsTo(EngineHarness::kEngine, 0x0010).empty());
    EXPECT_EQ(e.Terminate(kB, 0x10000), 0);
    ASSERT_EQ(e.PostsTo(EngineHarness::kEngine, 0x0010).size(), 1u);  // WM_CLOSE
    for (PEWindow w : {kA, kB}) {
        auto t = e.PostsTo(w, e.Msg().terminate);
        ASSERT_EQ(t.size(), 1u) << w;  // none from the destructor
        EXPECT_EQ(t[0].lParam, 0x10000);
    }
    EXPECT_EQ(Rep(kA), nullptr);
    // TERMINATE from a window that is not connected, and the two wrong kinds.
    EXPECT_EQ(e.Terminate(kA), -1);
    EXPECT_EQ(e.Terminate(kA, 0x20000), -1);
    EXPECT_EQ(e.Terminate(kA, 0x30000), -1);
}

TEST_F(Apps, EngineCloseTellsConnectedApplications)
{
    ASSERT_EQ(e.Connect(kA), 1u);
    OnEngineClose(0x0010, 0, 0);
    PERegistry::Clear();
    auto t = e.PostsTo(kA, e.Msg().terminate);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].lParam, 0);
}

// While the engine closes, an INITIATE gets the answer of a failed connect (the application
// waits for the engine to end and starts a new one) and is logged; nothing is registered and
// the countdown goes on as before. An INITIATE with a high word still gets no answer.
TEST_F(Apps, InitiateDuringTheCloseCountdownIsRefused)
{
    ASSERT_EQ(e.Connect(kA), 1u);
    e.Terminate(kA);  // the last one: the engine closes itself
    ASSERT_EQ(e.PostsTo(EngineHarness::kEngine, 0x0010).size(), 1u);
    OnEngineClose(0x0010, 0, 0);
    PETraceCapture capture;
    EXPECT_EQ(e.Connect(kB), 2u);
    EXPECT_NE(capture.Text(1).find("エンジン終了中なので接続を受け付けない。(hWnd = 20200)\n\r"), std::string::npos);
    EXPECT_EQ(Rep(kB), nullptr);
    EXPECT_EQ(e.Connect(kA), 2u);  // a window that was connected before, likewise
    EXPECT_EQ(OnPimdeConnect(e.Msg().initiate, kB, 0x00010000), 0);
    EXPECT_EQ(e.PostsTo(kB, e.Msg().initiate).size(), 1u);
    EXPECT_TRUE(PERegistry::IsEmpty());
    EXPECT_EQ(ShutdownCountdown, 3);
    e.Tick();
    EXPECT_EQ(e.platform.destroyed, std::vector<PEWindow>({EngineHarness::kEngine}));
}

// Every handler's own line on channel 2, and the refusals on channel 1, as whole lines.
TEST_F(Apps, WhatTheHandlersWriteAndWhere)
{
    struct Case {
        const char* what;
        std::function<void()> call;
        std::vector<std::pair<int, std::string>> lines;  // channel, line
    };
    const Case cases[] = {
        {"INITIATE", [&] { e.Connect(kA); }, {{2, "[OnPimdeConnect](wWnd = 10100)"}}},
        {"INITIATE again", [&] { e.Connect(kA); },
         {{2, "[OnPimdeConnect](wWnd = 10100)"}, {1, "接続準備に失敗した。(hWnd = 10100)"}}},
        {"REQUEST before INITIATE", [&] { e.Request(kB, Packet(CODE_NOR)); },
         {{2, "[OnPimdeRequest](wWnd = 20200)"}, {1, "アプリを作るのに失敗した。(hWnd = 20200)"}}},
        {"REQUEST without a mapping", [&] { OnPimdeRequest(e.Msg().request, kA, 3); },
         {{1, "共有メモリへのハンドルが腐っています。"}}},
        {"REQUEST whose view cannot be mapped",
         [&] {
             e.platform.refuseView = true;
             e.Request(kA, Packet(CODE_NOR));
             e.platform.refuseView = false;
         },
         {{1, "共有メモリへのポインタが取得できない。"}}},
        {"REQUEST whose image claims more than its mapping holds",
         [&] {
             std::vector<unsigned char> image = Packet(CODE_SYN, {}, {}, {"abc"}).Encode();
             image[44 + 4] = 0x7F;
             e.RequestImage(kA, image, 4);
         },
         {{1, "共有メモリへのポインタが取得できない。"}}},
        {"REQUEST", [&] { e.Request(kA, Packet(CODE_DCG, ClientAddress(KIND_H, 0))); },
         {{1, "Script Received: from <65792>"}}},
        {"ACK", [&] { e.Ack(kA); }, {{2, "[OnPimdeAck](wWnd = 10100)"}}},
        {"NAK", [&] { e.Nak(kB); }, {{2, "[OnPimdeNak](wWnd = 20200)"}}},
        {"TERMINATE failed", [&] { e.Terminate(kA, 0x20000); },
         {{2, "[OnPimdeTerminate](wWnd = 10100)"}, {1, "Terminate に失敗。"}}},
        {"TERMINATE of a wrong kind", [&] { e.Terminate(kA, 0x30000); },
         {{1, "変な Terminate メッセージが来た。"}}},
        {"the last application leaves", [&] { e.Terminate(kA); },
         {{2, "アプリがいなくなったのでエンジンを自動終了します。"}}},
    };
    for (const Case& c : cases) {
        PETraceCapture capture;
        c.call();
        for (const auto& line : c.lines) {
            const std::string& text = capture.Text(line.first);
            const std::string end = line.first == 1 ? "\n\r" : "\n";
            const size_t at = text.find(line.second + end);
            ASSERT_NE(at, std::string::npos) << c.what << ": " << line.second;
            // Right after the line start or its source's bracketed prefix ("[Global]").
            EXPECT_TRUE(at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r' || text[at - 1] == ']')
                << c.what << ": " << line.second;
        }
    }
}

TEST_F(Apps, InfoQueries)
{
    e.platform.version = 0x03010000;
    e.platform.Set("TOVEngine", "Path1", "C:\\tov31.exe");
    EXPECT_EQ(OnPimdeInfo(e.Msg().info, 0, 0), 1);
    EXPECT_EQ(OnPimdeInfo(e.Msg().info, 0, 0x10000), 0x03010000);
    EXPECT_EQ(e.platform.versionPaths.back(), "C:\\tov31.exe");
    EXPECT_EQ(OnPimdeInfo(e.Msg().info, 0, 0x50000), 0);
}

TEST_F(Apps, NotifyGoesToTheLowWordWindowAndTerminateToTheFullOne)
{
    ASSERT_EQ(e.Connect(kB), 1u);
    NotifyAllApps(MakeIDP(PENumber(0x10007u), 0));
    ASSERT_EQ(e.PostsTo(kB & 0xFFFF, e.Msg().notify).size(), 1u);
    EXPECT_EQ(e.PostsTo(kB & 0xFFFF, e.Msg().notify)[0].lParam, 0x0007);
    NotifyAllAppsDcc(MakeIDP(PENumber(7u), 0));
    EXPECT_EQ(e.PostsTo(kB & 0xFFFF, e.Msg().notify)[1].lParam, 0x10007);
    EXPECT_EQ(PostTerminateToApp(MakeIDa(PENumber(kB), 0)).Get(), 0);
    EXPECT_EQ(e.PostsTo(kB, e.Msg().terminate).size(), 1u);
}

// ---- between two applications ----------------------------------------------------------------

TEST_F(Apps, SynRoundTripBetweenTwoApplications)
{
    const uint64_t server = Server(kA, "Sched");
    ASSERT_EQ(e.Connect(kB), 1u);
    ASSERT_EQ(e.Request(kB, ToLocal(CODE_SYN, server, {"hi"})).answer, 1);
    EXPECT_EQ(Rep(kB)->GetAppStatus(), PEAppRep::WAIT_RESPONSE);
    ClientPacket in;
    ASSERT_TRUE(e.Take(kA, in));
    EXPECT_EQ(in.code, CODE_SYN);
    EXPECT_EQ(in.addr[0], ClientAddress(KIND_H, 0));
    EXPECT_EQ(in.addr[1], ClientAddress(KIND_D, server));
    EXPECT_EQ(in.addr[2], ClientAddress(KIND_N, 0));
    ASSERT_EQ(in.records.size(), 1u);
    EXPECT_EQ(in.records[0].payload, "hi");
    // A second request while the first is outstanding.
    ASSERT_EQ(e.Request(kB, ToLocal(CODE_SYN, server)).answer, 1);
    ClientPacket busy;
    ASSERT_TRUE(e.Take(kB, busy));
    EXPECT_EQ(busy.ErrorName(), "OTHER_6");
    // The server's reply, without a command identifier: matched through its queue.
    ASSERT_EQ(e.Request(kA, Packet(CODE_RPL, {}, {}, {"re: hi"})).result, 0);
    ClientPacket reply;
    ASSERT_TRUE(e.Take(kB, reply));
    EXPECT_EQ(reply.code, CODE_RPL);
    ASSERT_EQ(reply.records.size(), 1u);
    EXPECT_EQ(reply.records[0].payload, "re: hi");
    EXPECT_EQ(Rep(kB)->GetAppStatus(), PEAppRep::READY);
    // Nothing is left behind: the two applications only.
    EXPECT_EQ(PERegistry::Count(), 2);
}

TEST_F(Apps, NorGetsOnlyTheAckOfItsPost)
{
    const uint64_t server = Server(kA, "Memo");
    ASSERT_EQ(e.Connect(kB), 1u);
    ASSERT_EQ(e.Request(kB, ToLocal(CODE_NOR, server, {"x"})).answer, 1);
    EXPECT_EQ(e.Deliveries(kB), 0u);
    EXPECT_EQ(Rep(kB)->GetAppStatus(), PEAppRep::READY);
    ClientPacket in;
    ASSERT_TRUE(e.Take(kA, in));
    EXPECT_EQ(in.code, CODE_NOR);
    EXPECT_EQ(PERegistry::Count(), 2);
    // A NOR to a server nobody registered: still nothing but the ACK.
    ASSERT_EQ(e.Request(kB, Packet(CODE_NOR, ClientAddress(KIND_H, 0), ClientAddress(KIND_D, 99))).answer, 1);
    EXPECT_EQ(e.Deliveries(kB), 0u);
}

TEST_F(Apps, AsyRoundTripAckThenReply)
{
    uint64_t server = 0;
    ClientPacket in;
    ASSERT_NO_FATAL_FAILURE(Deliver(CODE_ASY, "Todo", in, &server, {"q"}));
    EXPECT_EQ(in.code, CODE_ASY);
    ASSERT_EQ(in.addr[0].kind, KIND_C);  // the waiting command
    EXPECT_EQ(in.addr[1], ClientAddress(KIND_H, 0));
    EXPECT_EQ(in.addr[2], ClientAddress(KIND_D, server));
    const ClientAddress command = in.addr[0];
    ASSERT_EQ(e.Request(kA, Packet(CODE_ACK, command)).result, 0);
    ClientPacket ack;
    ASSERT_TRUE(e.Take(kB, ack));
    EXPECT_EQ(ack.code, CODE_ACK);
    EXPECT_EQ(ack.addr[0], command);
    EXPECT_EQ(Rep(kB)->GetAppStatus(), PEAppRep::WAIT_RESPONSE);
    ASSERT_EQ(e.Request(kA, Packet(CODE_RPL, command, {}, {"done"})).result, 0);
    ClientPacket reply;
    ASSERT_TRUE(e.Take(kB, reply));
    EXPECT_EQ(reply.code, CODE_RPL);
    EXPECT_EQ(reply.addr[0], command);
    EXPECT_EQ(Rep(kB)->GetAppStatus(), PEAppRep::READY);
    EXPECT_EQ(PERegistry::Count(), 2);
}

TEST_F(Apps, AckChecks)
{
    ClientPacket in;
    ASSERT_NO_FATAL_FAILURE(Deliver(CODE_ASY, "Todo", in));
    // Not of kind C: OTHER_2, and the queue is not told of a response.
    e.Request(kA, Packet(CODE_ACK, ClientAddress(KIND_D, 1)));
    EXPECT_EQ(Rep(kA)->GetQueue().GetStatus(), _packetqueue::WAIT_RESPONSE);
    // Another command than the one the queue waits on: OTHER_28.
    e.Request(kA, Packet(CODE_ACK, ClientAddress(KIND_C, in.addr[0].value + 1)));
    EXPECT_EQ(Rep(kA)->GetQueue().GetStatus(), _packetqueue::READY);
    // The B side has heard nothing.
    EXPECT_EQ(e.Deliveries(kB), 0u);
}

TEST_F(Apps, AReplyIsTakenOnlyForACommandTheApplicationHolds)
{
    ClientPacket in;
    ASSERT_NO_FATAL_FAILURE(Deliver(CODE_SYN, "Sched", in));
    // B answers the command that waits for A (and for B's own request): refused, so the
    // command neither ends nor hears of it, and nothing reaches anyone.
    PETraceCapture capture;
    const size_t toA = e.Deliveries(kA), toB = e.Deliveries(kB);
    const int objects = PERegistry::Count();
    for (uint64_t id : {uint64_t(1), uint64_t(2), uint64_t(3)})
        ASSERT_EQ(e.Request(kB, Packet(CODE_RPL, ClientAddress(KIND_C, id))).answer, 1);
    ASSERT_EQ(e.Request(kB, Packet(CODE_RPL, ClientAddress(KIND_H, 0))).answer, 1);
    EXPECT_EQ(capture.Text(2).find("RPL コマンド"), std::string::npos);
    EXPECT_EQ(e.Deliveries(kA), toA);
    EXPECT_EQ(e.Deliveries(kB), toB);
    EXPECT_EQ(PERegistry::Count(), objects);
    EXPECT_EQ(Rep(kB)->GetAppStatus(), PEAppRep::WAIT_RESPONSE);
    // A's own answer still ends it.
    ASSERT_EQ(e.Request(kA, Packet(CODE_RPL)).result, 0);
    ClientPacket reply;
    ASSERT_TRUE(e.Take(kB, reply));
    EXPECT_EQ(reply.code, CODE_RPL);
    EXPECT_EQ(Rep(kB)->GetAppStatus(), PEAppRep::READY);
}

TEST_F(Apps, NakCompletesTheDeliveryLikeAnAck)
{
    const uint64_t server = Server(kA, "Memo");
    ASSERT_EQ(e.Connect(kB), 1u);
    e.Request(kB, ToLocal(CODE_NOR, server, {"1"}));
    e.Request(kB, ToLocal(CODE_NOR, server, {"2"}));
    ASSERT_EQ(e.Deliveries(kA), 2u);  // the DCI answer and the first NOR
    EXPECT_EQ(e.Nak(kA), 0);
    EXPECT_FALSE(e.MappingExists("B_", kA) && e.Deliveries(kA) == 2u);
    ASSERT_EQ(e.Deliveries(kA), 3u);  // the second NOR went out on the NAK
    ClientPacket second;
    ASSERT_TRUE(e.ReadDelivery(kA, second));
    EXPECT_EQ(second.records[0].payload, "2");
}

TEST_F(Apps, LocalDeliveryErrors)
{
    ASSERT_EQ(e.Connect(kB), 1u);
    struct Case { ClientAddress a0; const char* error; };
    const Case cases[] = {
        {ClientAddress(KIND_H, 0), "SEND_14"},  // no server of that identifier
        {ClientAddress(KIND_H, 5), "SEND_13"},  // no such path
    };
    for (const Case& c : cases) {
        ASSERT_EQ(e.Request(kB, Packet(CODE_SYN, c.a0, ClientAddress(KIND_D, 42))).answer, 1);
        ClientPacket answer;
        ASSERT_TRUE(e.Take(kB, answer));
        EXPECT_EQ(answer.ErrorName(), c.error);
        EXPECT_EQ(Rep(kB)->GetAppStatus(), PEAppRep::READY);
    }
    EXPECT_EQ(PERegistry::Count(), 1);
}

TEST_F(Apps, ImmediateAnswersOfTheDispatcher)
{
    ASSERT_EQ(e.Connect(kA), 1u);
    struct Case { const char* what; ClientPacket packet; const char* error; };
    const Case cases[] = {
        {"unused code", Packet(0x2103), "OTHER_1"},
        {"unused code 0x2107", Packet(0x2107), "OTHER_1"},
        {"unused code 0x210C", Packet(0x210C), "OTHER_1"},
        {"outside the table", Packet(0x2130), "OTHER_1"},
        {"DCI without a name", Packet(CODE_DCI), "OTHER_2"},
        {"DCI with an empty name", Packet(CODE_DCI, {}, {}, {""}), "OTHER_27"},
        {"DCJ of no server", Packet(CODE_DCJ, ClientAddress(KIND_D, 9)), "CMD_14"},
        {"DCG of no server", Packet(CODE_DCG, ClientAddress(KIND_D, 9)), "CMD_14"},
        {"DCG of no peer", Packet(CODE_DCG, ClientAddress(KIND_P, 9)), "CMD_12"},
        {"DCG of no path", Packet(CODE_DCG, ClientAddress(KIND_H, 9)), "CMD_13"},
        {"DCG of an error number", Packet(CODE_DCG, ClientAddress(KIND_E, 1)), "OTHER_2"},
        {"DCP without records", Packet(CODE_DCP), "CMD_24"},
        {"DCP with five records", Packet(CODE_DCP, {}, {}, {"a", "b", "c", "d", "e"}), "CMD_24"},
        {"DCR of a peer never registered", Packet(CODE_DCR, ClientAddress(KIND_P, 3)), "CMD_12"},
        {"DCO of no peer", Packet(CODE_DCO, ClientAddress(KIND_P, 3)), "OTHER_2"},
        {"DCO of no peer again", Packet(CODE_DCO, ClientAddress(KIND_P, 3)), "OTHER_2"},
        {"LISTEN of no peer", Packet(CODE_LISTEN, ClientAddress(KIND_P, 3)), "OTHER_2"},
        {"LISTEN of no peer again", Packet(CODE_LISTEN, ClientAddress(KIND_P, 3)), "OTHER_2"},
        {"UNLISTEN not listening", Packet(CODE_UNLISTEN, ClientAddress(KIND_P, 3)), "CMD_45"},
        {"DCC of a path not opened", Packet(CODE_DCC, ClientAddress(KIND_H, 3)), "CMD_13"},
        {"SHUTDOWN of nothing", Packet(CODE_SHUTDOWN, ClientAddress(KIND_H, 3)), "OTHER_2"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(e.Request(kA, c.packet).answer, 1) << c.what;
        ClientPacket answer;
        ASSERT_TRUE(e.Take(kA, answer)) << c.what;
        EXPECT_EQ(answer.ErrorName(), c.error) << c.what;
        EXPECT_EQ(Rep(kA)->GetAppStatus(), PEAppRep::READY) << c.what;
    }
    EXPECT_EQ(PERegistry::Count(), 1);  // every command has gone
    EXPECT_TRUE(Rep(kA)->GetDcoTable().IsEmpty());
    EXPECT_TRUE(Rep(kA)->GetListenTable().IsEmpty());
}

TEST_F(Apps, ServerRegistry)
{
    const uint64_t first = Server(kA, "Sched");
    ASSERT_EQ(e.Connect(kB), 1u);
    // The same name again, from anybody.
    e.Request(kB, Packet(CODE_DCI, {}, {}, {"Sched"}));
    ClientPacket answer;
    ASSERT_TRUE(e.Take(kB, answer));
    EXPECT_EQ(answer.ErrorName(), "CMD_15");
    // Information with a description.
    e.Request(kB, Packet(CODE_DCI, {}, {}, {"Memo", "notes"}));
    ASSERT_TRUE(e.Take(kB, answer));
    const uint64_t memo = answer.addr[0].value;
    e.Request(kA, Packet(CODE_DCG, ClientAddress(KIND_D, memo)));
    ASSERT_TRUE(e.Take(kA, answer));
    ASSERT_EQ(answer.records.size(), 2u);
    EXPECT_EQ(answer.records[0].payload, "Memo");
    EXPECT_EQ(answer.records[1].payload, "notes");
    // The servers of an application that leaves go with it.
    e.Terminate(kB);
    e.Request(kA, Packet(CODE_DCG, ClientAddress(KIND_D, memo)));
    ASSERT_TRUE(e.Take(kA, answer));
    EXPECT_EQ(answer.ErrorName(), "CMD_14");
    e.Request(kA, Packet(CODE_DCJ, ClientAddress(KIND_D, first)));
    ASSERT_TRUE(e.Take(kA, answer));
    EXPECT_EQ(answer.code, CODE_RPL_OPEN);
}

TEST_F(Apps, ATimeOutEndsInSend3WhenTheServerTakesTheCancel)
{
    ClientPacket in;  // delivered and acknowledged, never answered
    ASSERT_NO_FATAL_FAILURE(Deliver(CODE_SYN, "Sched", in, nullptr, {}, 1));
    for (int tick = 1; tick < 10; ++tick)
        OnEngineTimer(0x0113, 1, 0);
    EXPECT_EQ(e.Deliveries(kB), 0u);
    OnEngineTimer(0x0113, 1, 0);
    ClientPacket cancel;
    ASSERT_TRUE(e.Take(kA, cancel));  // the server is told
    EXPECT_EQ(cancel.code, CODE_CANCEL);
    ClientPacket error;
    ASSERT_TRUE(e.Take(kB, error));
    EXPECT_EQ(error.ErrorName(), "SEND_3");
    EXPECT_EQ(Rep(kB)->GetAppStatus(), PEAppRep::READY);
    EXPECT_EQ(TheTimeoutTable().GetCount(), 0);
    EXPECT_EQ(PERegistry::Count(), 2);
}

TEST_F(Apps, TheServerLeavingAnswersItsWaitingCommandsSend39)
{
    ClientPacket in;
    ASSERT_NO_FATAL_FAILURE(Deliver(CODE_ASY, "Sched", in));
    e.Terminate(kA);  // before its Ack: the waiting ASY command takes the error
    ClientPacket error;
    ASSERT_TRUE(e.Take(kB, error));
    EXPECT_EQ(error.code, CODE_SEND_ERROR);
    EXPECT_EQ(error.addr[0], in.addr[0]);  // an ASY's answers carry its command first
    EXPECT_EQ(error.addr[1], ClientAddress(KIND_E, 39));
    EXPECT_EQ(Rep(kB)->GetAppStatus(), PEAppRep::READY);
    EXPECT_EQ(PERegistry::Count(), 1);
}

TEST_F(Apps, TheApplicationCancelsItsOwnRequest)
{
    ClientPacket in;
    ASSERT_NO_FATAL_FAILURE(Deliver(CODE_SYN, "Sched", in));
    ASSERT_EQ(e.Request(kB, Packet(CODE_CANCEL)).answer, 1);
    EXPECT_EQ(Rep(kB)->GetAppStatus(), PEAppRep::READY);
    ClientPacket cancel;
    ASSERT_TRUE(e.Take(kA, cancel));
    EXPECT_EQ(cancel.code, CODE_CANCEL);
    EXPECT_EQ(PERegistry::Count(), 2);
}

TEST_F(Apps, ConfiguredServerNamesKeepTheirIdentifiers)
{
    e.platform.Set("Server", "Serv1", "Sched");
    e.platform.Set("Server", "Serv2", "Sched");
    e.platform.Set("Server", "Serv4", "Memo");
    LoadServerNames();
    const PEID sched = FindServerNameID(CString("Sched"));
    const PEID memo = FindServerNameID(CString("Memo"));
    ASSERT_TRUE(sched.IsValid());
    ASSERT_TRUE(memo.IsValid());
    EXPECT_EQ(memo.GetValue().ToULong(), sched.GetValue().ToULong() + 2);  // the duplicate took one
    // Registered, deleted and registered again: the same identifier each time.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(Server(kA, "Sched"), sched.GetValue().ToULong());
        e.Request(kA, Packet(CODE_DCJ, ClientAddress(KIND_D, sched.GetValue().ToULong())));
        ClientPacket answer;
        ASSERT_TRUE(e.Take(kA, answer));
        EXPECT_EQ(answer.code, CODE_RPL_OPEN);
        e.Terminate(kA);
    }
}

namespace {

// A command that hands packets to an application and takes its receipts.
class Sender : public PEObjRep {
public:
    Sender() : PEObjRep(MakeIDC(MakeInvalidID(), 1), 1, 0) {}
};

PEID Id(char kind, uint32_t n)
{
    switch (kind) {
    case 'C': return MakeIDC(PENumber(n), 0);
    case 'D': return MakeIDD(PENumber(n), 0);
    case 'H': return MakeIDH(PENumber(n), 0);
    case 'P': return MakeIDP(PENumber(n), 0);
    case 'E': return MakeIDE(PENumber(n));
    default: return MakeIDN(MakeInvalidID(), 0);  // empty
    }
}

struct Slot {
    char kind;
    uint32_t n;
};

}  // namespace

TEST_F(Apps, RoutesOfWhatIsDeliveredToAnApplication)
{
    struct Case {
        const char* what;
        uint16_t code;
        Slot in[4];
        ClientAddress out[4];
    };
    const ClientAddress none(KIND_N, 0);
    const Case cases[] = {
        {"NOR from a path", 0x0001, {{'C', 7}, {'D', 3}, {'H', 5}, {'D', 9}},
         {ClientAddress(KIND_H, 5), ClientAddress(KIND_D, 3), none, none}},
        {"NOR, slot 2 not a path", 0x0001, {{'C', 7}, {'D', 3}, {'P', 2}, {'D', 9}},
         {ClientAddress(KIND_D, 3), none, none, none}},
        {"SYN from a path", 0x0101, {{'C', 7}, {'D', 3}, {'H', 5}, {'D', 9}},
         {ClientAddress(KIND_H, 5), ClientAddress(KIND_D, 3), none, none}},
        {"SYN, slot 2 not a path", 0x0101, {{'C', 7}, {'D', 3}, {'E', 2}, {'D', 9}},
         {ClientAddress(KIND_D, 3), none, none, none}},
        {"ASY from a path", 0x0301, {{'C', 7}, {'D', 3}, {'H', 5}, {'D', 9}},
         {ClientAddress(KIND_C, 7), ClientAddress(KIND_H, 5), ClientAddress(KIND_D, 3), none}},
        {"ASY, slot 2 not a path", 0x0301, {{'C', 7}, {'D', 3}, {'P', 2}, {'D', 9}},
         {ClientAddress(KIND_C, 7), ClientAddress(KIND_D, 3), none, none}},
    };
    for (const Case& c : cases) {
        EngineHarness fresh;
        ASSERT_EQ(fresh.Connect(kA), 1u);
        Sender* s = new Sender;
        PEObj sender = PEObj::Bind(s->GetID(), s, 1);
        PEPacket packet;
        packet.CreateInter(MakeIDp(MakeInvalidID(), 1), 1, c.code, Id(c.in[0].kind, c.in[0].n),
                           Id(c.in[1].kind, c.in[1].n), Id(c.in[2].kind, c.in[2].n), Id(c.in[3].kind, c.in[3].n), 0,
                           nullptr);
        PEPacket answer = PEApp(MakeIDa(PENumber(kA), 0), 0).Execute(packet, sender);
        EXPECT_EQ(answer.GetBody() != nullptr, c.code == 0x0001) << c.what;  // a NOR is answered at once
        answer.Destroy();
        ClientPacket delivered;
        ASSERT_TRUE(fresh.ReadDelivery(kA, delivered)) << c.what;
        EXPECT_EQ(delivered.code, c.code) << c.what;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(delivered.addr[i], c.out[i]) << c.what << " slot " << i;
        // SYN and ASY wait for the application's answer in its pending table.
        EXPECT_EQ(Rep(kA)->GetPendingTable().Exists(Id('C', 7)), c.code != 0x0001) << c.what;
    }
}

TEST_F(Apps, AnErrorAnswerWithoutANumberCarriesE18)
{
    ASSERT_EQ(e.Connect(kA), 1u);
    // The application's own request is waiting; its command answers with a bare error.
    Sender* s = new Sender;
    PEObj command = PEObj::Bind(s->GetID(), s, 1);
    const PEID empty = MakeIDN(MakeInvalidID(), 0);
    PEPacket error;
    error.CreateInter(MakeIDp(MakeInvalidID(), 1), 1, 0x5801, empty, empty, empty, empty, 0, nullptr);
    PEPacket receipt = PEApp(MakeIDa(PENumber(kA), 0), 0).Reply(error, command);
    EXPECT_TRUE(receipt.IsReply());
    receipt.Destroy();
    ClientPacket delivered;
    ASSERT_TRUE(e.ReadDelivery(kA, delivered));
    EXPECT_EQ(delivered.ErrorName(), "OTHER_18");
}

TEST_F(Apps, OneRequestOfItsOwnAtATime)
{
    uint64_t server = 0;
    ClientPacket in;
    ASSERT_NO_FATAL_FAILURE(Deliver(CODE_SYN, "Sched", in, &server));
    const int objects = PERegistry::Count();
    struct Case { const char* what; ClientPacket packet; bool answered; };
    const Case cases[] = {
        {"NOR", ToLocal(CODE_NOR, server), false},
        {"SYN", ToLocal(CODE_SYN, server), true},
        {"ASY", ToLocal(CODE_ASY, server), true},
        {"DCG", Packet(CODE_DCG, ClientAddress(KIND_H, 0)), true},
        {"DCI", Packet(CODE_DCI, {}, {}, {"Other"}), true},
    };
    for (const Case& c : cases) {
        const size_t before = e.Deliveries(kB);
        ASSERT_EQ(e.Request(kB, c.packet).answer, 1) << c.what;
        ASSERT_EQ(e.Deliveries(kB), before + (c.answered ? 1 : 0)) << c.what;
        if (c.answered) {
            ClientPacket busy;
            ASSERT_TRUE(e.Take(kB, busy));
            EXPECT_EQ(busy.ErrorName(), "OTHER_6") << c.what;
        }
        EXPECT_EQ(e.Deliveries(kA), 2u) << c.what;  // nothing more reached the server
        EXPECT_EQ(PERegistry::Count(), objects) << c.what;
    }
}

TEST_F(Apps, ACommandWhoseRequesterHasGoneEndsWithItsAnswer)
{
    const uint64_t server = Server(kA, "Sched");
    struct Case { const char* what; uint8_t sub; bool timeOut; };
    const Case cases[] = {{"answered", 0, false}, {"timed out", 1, true}};
    for (const Case& c : cases) {
        ASSERT_EQ(e.Connect(kB), 1u) << c.what;
        ASSERT_EQ(e.Request(kB, ToLocal(CODE_SYN, server, {}, c.sub)).answer, 1);
        ClientPacket in;
        ASSERT_TRUE(e.Take(kA, in)) << c.what;
        e.Terminate(kB);  // the requester leaves with its request outstanding
        if (c.timeOut) {
            for (int tick = 0; tick < 10; ++tick)
                OnEngineTimer(0x0113, 1, 0);
            ClientPacket cancel;
            ASSERT_TRUE(e.Take(kA, cancel)) << c.what;
            EXPECT_EQ(cancel.code, CODE_CANCEL) << c.what;
        } else {
            e.Request(kA, Packet(CODE_RPL));
        }
        EXPECT_EQ(PERegistry::Count(), 1) << c.what;  // the server application only
        EXPECT_EQ(TheTimeoutTable().GetCount(), 0) << c.what;
    }
}

// ---- applications that go without TERMINATE --------------------------------------------------

namespace {

// A data request to a local server carrying one text record of size bytes.
ClientPacket Big(uint16_t code, uint64_t server, size_t size)
{
    return ToLocal(code, server, {std::string(size, 'x')});
}

// The application holds a delivery mapping of its name that is smaller than what comes next.
void HoldStaleMapping(EngineHarness& e, PEWindow w)
{
    e.platform.Provide(EngineHarness::Name("B_", w), std::vector<unsigned char>(16, 0), 16);
}

}  // namespace

// A server holds B's request when it goes: however it goes, B is answered SEND_39, the name
// can be registered again and nothing of the server stays. Only TERMINATE is answered; a
// window that has gone, or now belongs to another process, gets nothing posted at all.
TEST_F(Apps, AServerThatGoesIsUndoneAsItsTerminateWouldUndoIt)
{
    enum Way { TERMINATE, WINDOW_GONE, WINDOW_REUSED };
    struct Case { const char* what; Way way; };
    const Case cases[] = {
        {"TERMINATE", TERMINATE}, {"window gone", WINDOW_GONE}, {"handle reused by another process", WINDOW_REUSED}};
    const PEWindow kC = 0x00030300;
    for (const Case& c : cases) {
        EngineHarness fresh;
        const uint64_t server = ConnectServer(fresh, kA, "Sched");
        ASSERT_EQ(fresh.Connect(kB), 1u);
        ASSERT_EQ(fresh.Request(kB, ToLocal(CODE_SYN, server, {"q"})).answer, 1);
        ClientPacket in;
        ASSERT_TRUE(fresh.Take(kA, in)) << c.what;
        const size_t postsToA = fresh.platform.posted.size();
        PETraceCapture capture;
        switch (c.way) {
        case TERMINATE: fresh.Terminate(kA); break;
        case WINDOW_GONE: fresh.platform.deadWindows.insert(kA); fresh.Tick(); break;
        case WINDOW_REUSED: fresh.platform.windowProcess[kA] = 7; fresh.Tick(); break;
        }
        EXPECT_EQ(Rep(kA), nullptr) << c.what;
        ClientPacket error;
        ASSERT_TRUE(fresh.Take(kB, error)) << c.what;
        EXPECT_EQ(error.ErrorName(), "SEND_39") << c.what;
        EXPECT_EQ(Rep(kB)->GetAppStatus(), PEAppRep::READY) << c.what;
        EXPECT_EQ(PERegistry::Count(), 1) << c.what;  // B only
        EXPECT_FALSE(TheApplicationList().Exists(PEAppEntry(MakeIDa(PENumber(kA), 0)))) << c.what;
        EXPECT_TRUE(TheApplicationList().Exists(PEAppEntry(MakeIDa(PENumber(kB), 0)))) << c.what;
        EXPECT_TRUE(fresh.PostsTo(EngineHarness::kEngine, 0x0010).empty()) << c.what;  // B is still there
        size_t laterToA = 0;
        for (size_t i = postsToA; i < fresh.platform.posted.size(); ++i)
            laterToA += fresh.platform.posted[i].window == kA;
        EXPECT_EQ(laterToA, c.way == TERMINATE ? 1u : 0u) << c.what;
        if (c.way != TERMINATE) {
            const char* line = c.way == WINDOW_GONE
                                   ? "アプリのウィンドウがなくなった。Terminate されたものとして片付ける。"
                                   : "アプリのウィンドウが別のプロセスのものになった。Terminate されたものとして片付ける。";
            EXPECT_NE(capture.Text(1).find(line), std::string::npos) << c.what;
        }
        // Its name is free for a new server.
        ASSERT_EQ(fresh.Connect(kC), 1u);
        EXPECT_EQ(fresh.Request(kC, Packet(CODE_DCI, {}, {}, {"Sched"})).answer, 1);
        ClientPacket again;
        ASSERT_TRUE(fresh.Take(kC, again));
        EXPECT_EQ(again.code, CODE_RPL_OPEN) << c.what;
    }
}

TEST_F(Apps, TheLastApplicationGoneWithoutTerminateClosesTheEngine)
{
    ASSERT_EQ(e.Connect(kA), 1u);
    ASSERT_EQ(e.Connect(kB), 1u);
    e.platform.deadWindows.insert(kA);
    e.Tick();
    EXPECT_EQ(Rep(kA), nullptr);
    EXPECT_TRUE(e.PostsTo(EngineHarness::kEngine, 0x0010).empty());
    e.Tick();  // nothing more to remove
    e.platform.windowProcess[kB] = 9;
    e.Tick();
    EXPECT_EQ(Rep(kB), nullptr);
    EXPECT_EQ(e.PostsTo(EngineHarness::kEngine, 0x0010).size(), 1u);  // WM_CLOSE
    EXPECT_TRUE(e.PostsTo(kA, e.Msg().terminate).empty());
    EXPECT_TRUE(e.PostsTo(kB, e.Msg().terminate).empty());
}

// A post that fails makes the engine look at the application once the message is handled:
// one whose window has gone is removed at once; a live one is left as it is.
TEST_F(Apps, AFailedPostIsLookedAtOnceTheMessageIsHandled)
{
    struct Case { const char* what; bool windowGone; };
    const Case cases[] = {{"window gone", true}, {"window there, post refused", false}};
    for (const Case& c : cases) {
        EngineHarness fresh;
        const uint64_t server = ConnectServer(fresh, kA, "Sched");
        ASSERT_EQ(fresh.Connect(kB), 1u);
        if (c.windowGone)
            fresh.platform.deadWindows.insert(kA);
        else
            fresh.platform.refusedPosts.insert(kA);
        ASSERT_EQ(fresh.Request(kB, ToLocal(CODE_SYN, server, {"q"})).answer, 1);
        ClientPacket error;
        ASSERT_TRUE(fresh.Take(kB, error)) << c.what;
        EXPECT_EQ(error.ErrorName(), "SEND_4") << c.what;
        EXPECT_EQ(Rep(kB)->GetAppStatus(), PEAppRep::READY) << c.what;
        if (c.windowGone) {
            EXPECT_EQ(Rep(kA), nullptr) << c.what;
            EXPECT_EQ(PERegistry::Count(), 1) << c.what;
        } else {
            ASSERT_NE(Rep(kA), nullptr) << c.what;
            EXPECT_EQ(Rep(kA)->GetAppStatus(), PEAppRep::READY) << c.what;
            EXPECT_TRUE(Rep(kA)->GetPendingTable().IsEmpty()) << c.what;
            fresh.Tick();
            EXPECT_NE(Rep(kA), nullptr) << c.what;
            fresh.platform.refusedPosts.clear();
            ASSERT_EQ(fresh.Request(kB, ToLocal(CODE_SYN, server, {"again"})).answer, 1);
            ClientPacket in;
            ASSERT_TRUE(fresh.Take(kA, in)) << c.what;  // the server is served as before
            EXPECT_EQ(PERegistry::Count(), 3) << c.what;
        }
    }
}

// Window handles are reused: the same value in another process's hands is not the
// application that connected with it. Its INITIATE is a new application; the old
// representative makes way without anything posted to the window but the answer.
TEST_F(Apps, AReusedWindowHandleIsANewApplication)
{
    e.platform.windowProcess[kA] = 100;
    uint64_t server = Server(kA, "Sched");
    EXPECT_EQ(Rep(kA)->GetProcess(), 100u);
    EXPECT_EQ(e.Connect(kA), 2u);  // the same application again: refused, it goes on
    ASSERT_NE(Rep(kA), nullptr);
    e.platform.windowProcess[kA] = 200;
    const size_t posts = e.platform.posted.size();
    EXPECT_EQ(e.Connect(kA), 1u);
    ASSERT_EQ(e.platform.posted.size(), posts + 1);  // the INITIATE answer only
    ASSERT_NE(Rep(kA), nullptr);
    EXPECT_EQ(Rep(kA)->GetProcess(), 200u);
    EXPECT_EQ(Rep(kA)->GetAppStatus(), PEAppRep::READY);
    e.Tick();
    EXPECT_NE(Rep(kA), nullptr);  // the new one lives
    // The old one's server went with it.
    EXPECT_EQ(e.Request(kA, Packet(CODE_DCG, ClientAddress(KIND_D, server))).answer, 1);
    ClientPacket info;
    ASSERT_TRUE(e.Take(kA, info));
    EXPECT_EQ(info.ErrorName(), "CMD_14");
    EXPECT_EQ(PERegistry::Count(), 1);
}

// A delivery whose mapping cannot be made (the application still holds a smaller one of the
// name) fails like a failed post: the sender is answered SEND_4, packet and command go, and
// the queue goes on. At once, or later when it waited in the queue; and a reply that cannot
// reach its requester does not keep its command.
TEST_F(Apps, ADeliveryIntoAStaleMappingIsAnsweredWithTheSendError)
{
    // At once: the server's queue is free.
    uint64_t server = Server(kA, "Sched");
    ASSERT_EQ(e.Connect(kB), 1u);
    const int objects = PERegistry::Count();
    HoldStaleMapping(e, kA);
    ASSERT_EQ(e.Request(kB, Big(CODE_SYN, server, 5000)).answer, 1);
    ClientPacket error;
    ASSERT_TRUE(e.Take(kB, error));
    EXPECT_EQ(error.ErrorName(), "SEND_4");
    EXPECT_EQ(PERegistry::Count(), objects);
    EXPECT_TRUE(Rep(kA)->GetPendingTable().IsEmpty());
    EXPECT_EQ(Rep(kA)->GetQueue().GetStatus(), _packetqueue::READY);
    e.platform.Withdraw(EngineHarness::Name("B_", kA));
    // Later: a NOR is still unacknowledged when the large SYN comes; the server acknowledges
    // the NOR while it still holds that delivery's mapping.
    ASSERT_EQ(e.Request(kB, ToLocal(CODE_NOR, server, {"first"})).answer, 1);
    ASSERT_EQ(e.Deliveries(kA), 2u);
    ASSERT_EQ(e.Request(kB, Big(CODE_SYN, server, 5000)).answer, 1);
    EXPECT_EQ(e.Deliveries(kA), 2u);  // waits
    ++e.platform.mappings[EngineHarness::Name("B_", kA)]->handles;  // the server's own handle
    e.Ack(kA);
    ASSERT_TRUE(e.Take(kB, error));
    EXPECT_EQ(error.ErrorName(), "SEND_4");
    EXPECT_EQ(Rep(kB)->GetAppStatus(), PEAppRep::READY);
    EXPECT_EQ(PERegistry::Count(), objects);
    EXPECT_TRUE(Rep(kA)->GetPendingTable().IsEmpty());
    EXPECT_EQ(Rep(kA)->GetQueue().GetStatus(), _packetqueue::READY);
    e.platform.Withdraw(EngineHarness::Name("B_", kA));
    // The requester holds the stale mapping when the server's large reply comes.
    ASSERT_EQ(e.Request(kB, ToLocal(CODE_SYN, server, {"q"})).answer, 1);
    ClientPacket in;
    ASSERT_TRUE(e.Take(kA, in));
    HoldStaleMapping(e, kB);
    ASSERT_EQ(e.Request(kA, Packet(CODE_RPL, {}, {}, {std::string(5000, 'y')})).answer, 1);
    EXPECT_EQ(PERegistry::Count(), objects);
    EXPECT_EQ(Rep(kB)->GetAppStatus(), PEAppRep::READY);
    e.platform.Withdraw(EngineHarness::Name("B_", kB));
    // Both go on being served.
    ASSERT_EQ(e.Request(kB, ToLocal(CODE_SYN, server, {"again"})).answer, 1);
    ASSERT_TRUE(e.Take(kA, in));
    EXPECT_EQ(in.records[0].payload, "again");
    ASSERT_EQ(e.Request(kA, Packet(CODE_RPL, {}, {}, {"done"})).answer, 1);
    ClientPacket reply;
    ASSERT_TRUE(e.Take(kB, reply));
    EXPECT_EQ(reply.code, CODE_RPL);
    EXPECT_EQ(PERegistry::Count(), objects);
}
