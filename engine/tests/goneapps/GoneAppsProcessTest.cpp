#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "TovClient.h"

using namespace tovclient;

namespace {

const DWORD kWait = 15000;
const WORD kObjectCount = 0x7F;  // INFO type of tovbench_engine.exe: registered objects

ClientPacket Packet(uint16_t code, ClientAddress a0 = ClientAddress(), ClientAddress a1 = ClientAddress(),
                    std::vector<std::string> texts = {})
{
    return MakeRequest(code, a0, a1, texts, 0);
}

ClientPacket ToServer(uint16_t code, uint64_t server, const std::string& text)
{
    return Packet(code, ClientAddress(KIND_H, 0), ClientAddress(KIND_D, server), {text});
}

// A file of the bin folder, gone before and after.
class TempFile {
public:
    explicit TempFile(const char* name) : path(ProgramFolder() + name) { DeleteFileA(path.c_str()); }
    ~TempFile() { DeleteFileA(path.c_str()); }
    // The numbers written in it so far.
    std::vector<unsigned long long> Numbers() const
    {
        std::ifstream f(path);
        std::vector<unsigned long long> out;
        unsigned long long n;
        while (f >> n)
            out.push_back(n);
        return out;
    }
    const std::string path;
};

class GoneApps : public ::testing::Test {
protected:
    std::unique_ptr<ClientProcess> engine;

    void SetUp() override
    {
        ASSERT_EQ(TovClient::FindEngine(), nullptr) << "an engine is already running";
        StartEngine();
    }
    void TearDown() override
    {
        if (HWND w = TovClient::FindEngine())
            PostMessageA(w, WM_CLOSE, 0, 0);
        DWORD code = 0;
        if (engine)
            engine->Ended(code, kWait);
        engine.reset();
    }
    void StartEngine()
    {
        engine.reset(new ClientProcess(ProgramFolder() + "tovbench_engine.exe", "tovbench_engine.exe"));
        ASSERT_TRUE(engine->Started());
        ASSERT_NE(TovClient::WaitForEngine(kWait), nullptr);
    }
    // The engine ends by itself (bounded wait) with exit code 0.
    void ExpectEngineEnds()
    {
        DWORD code = 1;
        ASSERT_TRUE(engine->Ended(code, kWait)) << "the engine did not close itself";
        EXPECT_EQ(code, 0u);
        EXPECT_EQ(TovClient::FindEngine(), nullptr);
    }
    // Waits (bounded) until the engine holds count objects; the count it holds then.
    long WaitForObjects(TovClient& c, long count, DWORD waitMs = 10000)
    {
        long now = -1;
        TovClient::PumpUntil([&] { return (now = static_cast<long>(c.Info(kObjectCount))) == count; }, waitMs);
        return now;
    }
    uint64_t Register(TovClient& c, const char* name)
    {
        EXPECT_EQ(c.Request(Packet(CODE_DCI, {}, {}, {name}), 1, kWait), TovClient::ANSWER_ACK);
        ClientPacket answer;
        EXPECT_TRUE(c.Receive(answer, kWait));
        EXPECT_EQ(answer.code, CODE_RPL_OPEN) << answer.Describe();
        return answer.addr[0].value;
    }
    // A request and the answer delivered for it.
    ClientPacket Ask(TovClient& c, const ClientPacket& p, LPARAM tag = 9)
    {
        ClientPacket answer;
        EXPECT_EQ(c.Request(p, tag, kWait), TovClient::ANSWER_ACK);
        EXPECT_TRUE(c.Receive(answer, kWait));
        return answer;
    }
};

// A "B_%08X" mapping of the application's name that it holds, one page, smaller than what
// comes next.
class StaleMapping {
public:
    explicit StaleMapping(HWND w)
    {
        char name[32];
        std::snprintf(name, sizeof name, "B_%08X", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(w)));
        m_map = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, name);
    }
    ~StaleMapping() { Release(); }
    void Release()
    {
        if (m_map)
            CloseHandle(m_map);
        m_map = nullptr;
    }
    bool Held() const { return m_map != nullptr; }

private:
    HANDLE m_map = nullptr;
};

const std::string kLarge(6000, 'L');  // more than a page of mapping

}  // namespace

// An application killed while its request is held at a server, twenty times: each time its
// representative goes within a tick or so, the server's answer finds nobody and ends the
// command, and the count is back where it was; the engine still closes itself when the last
// live application leaves.
TEST_F(GoneApps, KilledRequestersLeaveNothingBehind)
{
    TovClient server;
    ASSERT_EQ(server.Connect(kWait), 1);
    const uint64_t id = Register(server, "Hold");
    const long baseline = static_cast<long>(server.Info(kObjectCount));
    ASSERT_EQ(baseline, 1);
    for (int round = 0; round < 20; ++round) {
        LinuxProcess requester("tovclient.exe", "hold " + std::to_string(id) + " round" + std::to_string(round));
        ASSERT_GT(requester.Pid(), 0) << round;
        ClientPacket in;
        ASSERT_TRUE(server.Receive(in, kWait)) << round;
        ASSERT_EQ(in.code, CODE_SYN) << round;
        EXPECT_EQ(in.records[0].payload, "round" + std::to_string(round));
        EXPECT_EQ(server.Info(kObjectCount), baseline + 2) << round;  // the requester and its command
        ASSERT_TRUE(requester.Kill()) << round;
        EXPECT_EQ(WaitForObjects(server, baseline + 1), baseline + 1) << round;  // the command waits
        ASSERT_EQ(server.Request(Packet(CODE_RPL, {}, {}, {"late"}), 2, kWait), TovClient::ANSWER_ACK) << round;
        EXPECT_EQ(WaitForObjects(server, baseline), baseline) << round;
        EXPECT_FALSE(server.HasDelivery()) << round;
    }
    EXPECT_EQ(server.Terminate(kWait), 0x10000);
    ExpectEngineEnds();
}

// A server killed while it holds a caller's request: the caller is answered with an error
// instead of staying busy, the name can be registered by a new server, nothing stays, and
// the last application killed lets the engine close itself.
TEST_F(GoneApps, AKilledServerFreesItsNameAndItsCaller)
{
    TempFile idFile("goneapps-keeper.id");
    auto keeper = std::make_unique<LinuxProcess>("tovclient.exe", "keep Sched '" + idFile.path + "'");
    ASSERT_GT(keeper->Pid(), 0);
    std::vector<unsigned long long> seen;
    TovClient::PumpUntil([&] { return !(seen = idFile.Numbers()).empty(); }, kWait);
    ASSERT_FALSE(seen.empty());
    const uint64_t id = seen[0];
    TovClient caller;
    ASSERT_EQ(caller.Connect(kWait), 1);
    ASSERT_EQ(caller.Request(ToServer(CODE_SYN, id, "q"), 1, kWait), TovClient::ANSWER_ACK);
    TovClient::PumpUntil([&] { return (seen = idFile.Numbers()).size() >= 2; }, kWait);
    ASSERT_EQ(seen.size(), 2u);  // the keeper took the request
    ASSERT_TRUE(keeper->Kill());
    ClientPacket error;
    ASSERT_TRUE(caller.Receive(error, kWait));
    EXPECT_EQ(error.ErrorName(), "SEND_39");
    // Not busy any more.
    EXPECT_EQ(Ask(caller, Packet(CODE_DCG, ClientAddress(KIND_H, 0))).code, CODE_RPL_OPEN);
    EXPECT_EQ(WaitForObjects(caller, 1), 1);
    // The name is free for a new server; the caller reaches it.
    TovClient second;
    ASSERT_EQ(second.Connect(kWait), 1);
    const uint64_t again = Register(second, "Sched");
    ASSERT_EQ(caller.Request(ToServer(CODE_SYN, again, "again"), 2, kWait), TovClient::ANSWER_ACK);
    ClientPacket in;
    ASSERT_TRUE(second.Receive(in, kWait));
    EXPECT_EQ(in.records[0].payload, "again");
    ASSERT_EQ(second.Request(Packet(CODE_RPL, {}, {}, {"re"}), 3, kWait), TovClient::ANSWER_ACK);
    ClientPacket reply;
    ASSERT_TRUE(caller.Receive(reply, kWait));
    EXPECT_EQ(reply.code, CODE_RPL);
    EXPECT_EQ(second.Terminate(kWait), 0x10000);
    EXPECT_EQ(caller.Terminate(kWait), 0x10000);
    ExpectEngineEnds();
    // A server killed when it is the last application: the engine closes itself.
    StartEngine();
    TempFile lastFile("goneapps-last.id");
    keeper = std::make_unique<LinuxProcess>("tovclient.exe", "keep Last '" + lastFile.path + "'");
    ASSERT_GT(keeper->Pid(), 0);
    TovClient::PumpUntil([&] { return !lastFile.Numbers().empty(); }, kWait);
    ASSERT_FALSE(lastFile.Numbers().empty());
    ASSERT_TRUE(keeper->Kill());
    ExpectEngineEnds();
}

// A delivery into a "B_" mapping the application still holds and that is smaller than the
// packet: the sender is answered SEND_4 whether the delivery is made at once or after the
// packet waited in the queue, a reply that cannot reach its requester does not stay, the
// count is back each time and both applications go on being served.
TEST_F(GoneApps, ADeliveryIntoAStaleMappingIsAnsweredWithTheSendError)
{
    TovClient server, caller;
    ASSERT_EQ(server.Connect(kWait), 1);
    ASSERT_EQ(caller.Connect(kWait), 1);
    const uint64_t id = Register(server, "Big");
    const long baseline = static_cast<long>(caller.Info(kObjectCount));
    ASSERT_EQ(baseline, 2);
    {
        StaleMapping stale(server.Window());
        ASSERT_TRUE(stale.Held());
        // At once.
        EXPECT_EQ(Ask(caller, ToServer(CODE_SYN, id, kLarge)).ErrorName(), "SEND_4");
        EXPECT_EQ(caller.Info(kObjectCount), baseline);
        // After waiting in the queue behind a NOR the server has not acknowledged yet.
        ASSERT_EQ(caller.Request(ToServer(CODE_NOR, id, "small"), 1, kWait), TovClient::ANSWER_ACK);
        ASSERT_TRUE(TovClient::PumpUntil([&] { return server.HasDelivery(); }, kWait));
        ASSERT_EQ(caller.Request(ToServer(CODE_SYN, id, kLarge), 2, kWait), TovClient::ANSWER_ACK);
        ClientPacket nor;
        ASSERT_TRUE(server.Receive(nor, kWait));  // its acknowledgement lets the SYN go
        EXPECT_EQ(nor.code, CODE_NOR);
        ClientPacket error;
        ASSERT_TRUE(caller.Receive(error, kWait));
        EXPECT_EQ(error.ErrorName(), "SEND_4");
        EXPECT_EQ(caller.Info(kObjectCount), baseline);
    }
    // The same request once the server has let go of the mapping.
    ASSERT_EQ(caller.Request(ToServer(CODE_SYN, id, kLarge), 3, kWait), TovClient::ANSWER_ACK);
    ClientPacket in;
    ASSERT_TRUE(server.Receive(in, kWait));
    EXPECT_EQ(in.records[0].payload, kLarge);
    // The requester holds a stale mapping when the server's large reply comes.
    {
        StaleMapping stale(caller.Window());
        ASSERT_EQ(server.Request(Packet(CODE_RPL, {}, {}, {kLarge}), 4, kWait), TovClient::ANSWER_ACK);
        EXPECT_EQ(WaitForObjects(caller, baseline), baseline);
        EXPECT_FALSE(caller.HasDelivery());
    }
    // Both are served as before.
    ASSERT_EQ(caller.Request(ToServer(CODE_SYN, id, "after"), 5, kWait), TovClient::ANSWER_ACK);
    ASSERT_TRUE(server.Receive(in, kWait));
    ASSERT_EQ(server.Request(Packet(CODE_RPL, {}, {}, {kLarge}), 6, kWait), TovClient::ANSWER_ACK);
    ClientPacket reply;
    ASSERT_TRUE(caller.Receive(reply, kWait));
    EXPECT_EQ(reply.code, CODE_RPL);
    EXPECT_EQ(reply.records[0].payload, kLarge);
    EXPECT_EQ(caller.Info(kObjectCount), baseline);
    EXPECT_EQ(server.Terminate(kWait), 0x10000);
    EXPECT_EQ(caller.Terminate(kWait), 0x10000);
    ExpectEngineEnds();
}

// An INITIATE while the engine closes is answered as a failed connect; the application waits
// for the engine to end, starts a new one and is served by it. The connected application is
// dropped by the close as before.
TEST_F(GoneApps, AnInitiateDuringTheCloseCountdownIsRefused)
{
    TovClient connected, late;
    ASSERT_EQ(connected.Connect(kWait), 1);
    // WM_CLOSE, then INITIATE: the engine takes them in that order.
    PostMessageA(TovClient::FindEngine(), WM_CLOSE, 0, 0);
    EXPECT_EQ(late.Connect(kWait), 2);
    EXPECT_TRUE(TovClient::PumpUntil([&] { return connected.CountReceived(ClientMessages::Get().terminate, 0) == 1; },
                                     kWait));
    ExpectEngineEnds();
    EXPECT_EQ(late.CountReceived(ClientMessages::Get().terminate, 0), 0);
    // The next engine.
    StartEngine();
    late.SetTarget(TovClient::FindEngine());
    ASSERT_EQ(late.Connect(kWait), 1);
    EXPECT_EQ(Ask(late, Packet(CODE_DCG, ClientAddress(KIND_H, 0))).code, CODE_RPL_OPEN);
    EXPECT_EQ(late.Terminate(kWait), 0x10000);
    ExpectEngineEnds();
}
