/*
 * Runs the real engine as its own process and talks to it through TovClient objects, as
 * applications do. SetUp starts the engine and waits for its window; a test then exchanges
 * requests and answers with it and, in most tests, makes the last client leave. The engine must
 * then end by itself, which ExpectEngineEnds checks before TearDown. An accepted request gives
 * ANSWER_ACK first, and its result or error comes as a separate packet through Receive. SetUp
 * insists that no engine is running, so these tests cannot run side by side.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TovClient.h"

using namespace tovclient;

namespace {

// Milliseconds allowed for one wait, so a hanging engine fails the test instead of blocking it.
const DWORD kWait = 15000;

// The engine or a second client, started from the bin folder.
class Process : public ClientProcess {
public:
    // The base class takes the program path first and the command line second, the reverse of this
    // constructor.
    Process(const std::string& commandLine, const std::string& program)
        : ClientProcess(ProgramFolder() + program, commandLine)
    {
    }
    bool Ended(DWORD& code, DWORD waitMs = kWait) const { return ClientProcess::Ended(code, waitMs); }
};

ClientPacket Packet(uint16_t code, ClientAddress a0 = ClientAddress(), ClientAddress a1 = ClientAddress(),
                    std::vector<std::string> texts = {}, uint8_t sub = 0)
{
    return MakeRequest(code, a0, a1, texts, sub);
}

class AppsProcess : public ::testing::Test {
protected:
    std::unique_ptr<Process> engine;

    void SetUp() override
    {
        ASSERT_EQ(TovClient::FindEngine(), nullptr) << "an engine is already running";
        engine.reset(new Process("tov3.exe", "tov3.exe"));
        ASSERT_TRUE(engine->Started());
        ASSERT_NE(TovClient::WaitForEngine(kWait), nullptr);
    }
    void TearDown() override
    {
        if (HWND w = TovClient::FindEngine())
            PostMessageA(w, WM_CLOSE, 0, 0);
        DWORD code = 0;
        engine->Ended(code);
        engine.reset();
    }
    // The engine ends by itself (bounded wait) with exit code 0.
    void ExpectEngineEnds()
    {
        // Starts at 1 so that a code never filled in is not taken for success.
        DWORD code = 1;
        ASSERT_TRUE(engine->Ended(code)) << "the engine did not close itself";
        EXPECT_EQ(code, 0u);
        EXPECT_EQ(TovClient::FindEngine(), nullptr);
    }
    // Registers the name with a DCI and returns the number from the answer, which callers use as a
    // KIND_D address.
    uint64_t Register(TovClient& c, const char* name)
    {
        EXPECT_EQ(c.Request(Packet(CODE_DCI, {}, {}, {name}), 1, kWait), TovClient::ANSWER_ACK);
        ClientPacket answer;
        EXPECT_TRUE(c.Receive(answer, kWait));
        EXPECT_EQ(answer.code, CODE_RPL_OPEN);
        return answer.addr[0].value;
    }
};

}  // namespace

TEST_F(AppsProcess, InitiateToTerminateAndTheEngineClosesItself)
{
    TovClient app;
    EXPECT_EQ(app.Info(0), 1);
    ASSERT_EQ(app.Connect(kWait), 1);
    EXPECT_EQ(app.Terminate(kWait), 0x10000);
    ExpectEngineEnds();
    // Exactly one TERMINATE reached the application.
    EXPECT_EQ(app.CountReceived(ClientMessages::Get().terminate, 0x10000), 1);
    EXPECT_EQ(app.CountReceived(ClientMessages::Get().terminate, 0), 0);
}

TEST_F(AppsProcess, SynRoundTripWithAServerInAnotherProcess)
{
    const std::string idFile = ProgramFolder() + "appsprocess-server.id";
    // An identifier left by an earlier run would end the wait below at once with a wrong number.
    DeleteFileA(idFile.c_str());
    Process server("tovclient.exe serve Sched \"" + idFile + "\" 1", "tovclient.exe");
    ASSERT_TRUE(server.Started());
    uint64_t id = 0;
    // The extraction fails until the server has written its number, and id stays 0 if that does
    // not happen within kWait.
    TovClient::PumpUntil([&] {
        std::ifstream f(idFile);
        return static_cast<bool>(f >> id);
    }, kWait);
    ASSERT_NE(id, 0u);
    TovClient caller;
    ASSERT_EQ(caller.Connect(kWait), 1);
    ASSERT_EQ(caller.Request(Packet(CODE_SYN, ClientAddress(KIND_H, 0), ClientAddress(KIND_D, id), {"hello"}), 1, kWait),
              TovClient::ANSWER_ACK);
    ClientPacket reply;
    ASSERT_TRUE(caller.Receive(reply, kWait));
    EXPECT_EQ(reply.code, CODE_RPL);
    ASSERT_EQ(reply.records.size(), 1u);
    EXPECT_EQ(reply.records[0].payload, "re: hello");
    DWORD code = 1;
    ASSERT_TRUE(server.Ended(code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(caller.Terminate(kWait), 0x10000);
    ExpectEngineEnds();
    DeleteFileA(idFile.c_str());
}

TEST_F(AppsProcess, ASecondRequestIsRefusedAndATimeOutEndsInSend3)
{
    TovClient server, caller;
    ASSERT_EQ(server.Connect(kWait), 1);
    ASSERT_EQ(caller.Connect(kWait), 1);
    const uint64_t id = Register(server, "Todo");
    // Time-out byte 1: ten ticks of the engine's one-second timer.
    ASSERT_EQ(caller.Request(Packet(CODE_SYN, ClientAddress(KIND_H, 0), ClientAddress(KIND_D, id), {"q"}, 1), 1, kWait),
              TovClient::ANSWER_ACK);
    ClientPacket in;
    ASSERT_TRUE(server.Receive(in, kWait));  // acknowledged, never answered
    // The first request is still open, so this one is acknowledged but answered with an error; the
    // SYN goes on undisturbed until its time-out.
    ASSERT_EQ(caller.Request(Packet(CODE_DCG, ClientAddress(KIND_H, 0)), 2, kWait), TovClient::ANSWER_ACK);
    ClientPacket busy;
    ASSERT_TRUE(caller.Receive(busy, kWait));
    EXPECT_EQ(busy.ErrorName(), "OTHER_6");
    ClientPacket cancel;
    // Ten one-second ticks leave little of the 15 seconds in kWait, so this wait has a longer
    // limit. At expiry the server gets a CANCEL and the caller SEND_3.
    ASSERT_TRUE(server.Receive(cancel, 30000));
    EXPECT_EQ(cancel.code, CODE_CANCEL);
    ClientPacket error;
    ASSERT_TRUE(caller.Receive(error, kWait));
    EXPECT_EQ(error.ErrorName(), "SEND_3");
    // The caller may ask again.
    ASSERT_EQ(caller.Request(Packet(CODE_DCG, ClientAddress(KIND_H, 0)), 3, kWait), TovClient::ANSWER_ACK);
    ClientPacket info;
    ASSERT_TRUE(caller.Receive(info, kWait));
    EXPECT_EQ(info.code, CODE_RPL_OPEN);
    EXPECT_EQ(server.Terminate(kWait), 0x10000);
    EXPECT_EQ(caller.Terminate(kWait), 0x10000);
    ExpectEngineEnds();
}

TEST_F(AppsProcess, AMappingThatClaimsMoreThanItHoldsIsRefusedAndServingGoesOn)
{
    TovClient app;
    ASSERT_EQ(app.Connect(kWait), 1);
    // A valid image with one byte changed, so the false length is the only reason for the refusal.
    // 0x40 as the top byte of a 32-bit length is 0x40000000, or 1,073,741,824 bytes.
    std::vector<unsigned char> image = Packet(CODE_DCG, ClientAddress(KIND_H, 0), {}, {"abc"}).Encode();
    image[44 + 4] = 0x40;  // the record claims a gigabyte
    EXPECT_EQ(app.RequestImage(image, 5, kWait), TovClient::ANSWER_NAK);
    // A request before INITIATE from another window is refused too.
    TovClient stranger;
    EXPECT_EQ(stranger.Request(Packet(CODE_DCG, ClientAddress(KIND_H, 0)), 6, kWait), TovClient::ANSWER_NAK);
    // The engine goes on serving.
    ASSERT_EQ(app.Request(Packet(CODE_DCG, ClientAddress(KIND_H, 0)), 7, kWait), TovClient::ANSWER_ACK);
    ClientPacket info;
    // The refused image left no packet behind: the first one received is the answer to request 7.
    ASSERT_TRUE(app.Receive(info, kWait));
    EXPECT_EQ(info.code, CODE_RPL_OPEN);
    EXPECT_EQ(info.addr[0].kind, KIND_M);
    EXPECT_EQ(app.Terminate(kWait), 0x10000);
    ExpectEngineEnds();
}

namespace {

// "Path1" of section "TOVEngine" while it lives; removed again afterwards.
class Path1Setting {
public:
    explicit Path1Setting(const char* value)
    {
        // The length passed with the value counts the closing zero, which a REG_SZ value has to
        // include.
        if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Tolva\\Tov3\\TOVEngine", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &m_key, nullptr) == ERROR_SUCCESS)
            RegSetValueExA(m_key, "Path1", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                           static_cast<DWORD>(strlen(value) + 1));
    }
    ~Path1Setting()
    {
        if (m_key) {
            RegDeleteValueA(m_key, "Path1");
            RegCloseKey(m_key);
        }
    }

private:
    HKEY m_key = nullptr;
};

}  // namespace

TEST_F(AppsProcess, InfoAnswersPresenceAndTheVersionOfPath1)
{
    TovClient app;
    EXPECT_EQ(app.Info(0), 1);
    EXPECT_EQ(app.Info(5), 0);
    EXPECT_EQ(app.Info(1), -1);  // the default "tov31.exe" is not there
    {
        Path1Setting path("tov3.exe");  // product version 3.1.0.1, read anew at each query
        EXPECT_EQ(app.Info(1), 0x03010001);
    }
    {
        Path1Setting path("tovclient.exe");  // no version resource
        EXPECT_EQ(app.Info(1), -1);
    }
    // Info needs no connection, so no application ever leaves here to end the engine; the close
    // has to be posted.
    PostMessageA(TovClient::FindEngine(), WM_CLOSE, 0, 0);
    ExpectEngineEnds();
}
