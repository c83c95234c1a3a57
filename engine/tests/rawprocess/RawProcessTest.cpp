// Raw mode against the engine as a process: tov3.exe started by the test with the loopback and
// TCP media, the test as the raw application (and as a packet application where a listening
// peer is needed). Over TCP the far end is the test's own socket, which answers every block
// with the same bytes.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PEConnPacket.h"
#include "RawClient.h"
#include "TcpEchoEnd.h"
#include "TovClient.h"

using namespace rawclient;

namespace {

const DWORD kWait = 15000;

// Medium1 LOOP and Medium2 TCP of section "Medium" while it lives.
class MediumSettings {
public:
    MediumSettings()
    {
        if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Tolva\\Tov3\\Medium", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &m_key, nullptr) != ERROR_SUCCESS)
            return;
        Set("Medium1", "LOOP");
        Set("Medium2", "TCP");
    }
    ~MediumSettings()
    {
        if (!m_key)
            return;
        RegDeleteValueA(m_key, "Medium1");
        RegDeleteValueA(m_key, "Medium2");
        RegCloseKey(m_key);
    }

private:
    void Set(const char* key, const char* value)
    {
        RegSetValueExA(m_key, key, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), static_cast<DWORD>(strlen(value) + 1));
    }
    HKEY m_key = nullptr;
};


class RawProcess : public ::testing::Test {
protected:
    std::unique_ptr<MediumSettings> settings;
    std::unique_ptr<tovclient::ClientProcess> engine;

    void SetUp() override
    {
        ASSERT_EQ(FindWindowA("TOVEngineWClass", "TOVEngine"), nullptr) << "an engine is already running";
        settings.reset(new MediumSettings);
        engine.reset(new tovclient::ClientProcess(tovclient::ProgramFolder() + "tov3.exe", "tov3.exe"));
        ASSERT_TRUE(engine->Started());
        ASSERT_TRUE(RawClient::PumpUntil([] { return FindWindowA("TOVEngineWClass", "TOVEngine") != nullptr; },
                                         kWait));
    }
    void TearDown() override
    {
        if (HWND w = FindWindowA("TOVEngineWClass", "TOVEngine"))
            PostMessageA(w, WM_CLOSE, 0, 0);
        DWORD code = 0;
        engine->Ended(code, kWait);
        engine.reset();
        settings.reset();
    }
    void ExpectEngineEnds()
    {
        DWORD code = 1;
        ASSERT_TRUE(engine->Ended(code, kWait)) << "the engine did not close itself";
        EXPECT_EQ(code, 0u);
    }
    static void Expect(const Answer& a, int command, int status, int peer = -1)
    {
        EXPECT_EQ(a.command, command);
        EXPECT_EQ(a.status, status) << "command " << a.command;
        if (peer >= 0)
            EXPECT_EQ(a.peer, peer);
    }
};

OpenFields Fields(const std::string& medium, const std::string& device, const std::string& address,
                  const std::string& param = "")
{
    OpenFields f;
    f.name = "raw path";
    f.time = "0";
    f.medium = medium;
    f.device = device;
    f.address = address;
    f.param = param;
    return f;
}

}  // namespace

TEST_F(RawProcess, OneApplicationAtATimeAndTheLastLeaverClosesTheEngine)
{
    RawClient first, second;
    Expect(first.Initiate(kWait), INITIATE, 1, 0);
    Expect(second.Initiate(kWait), INITIATE, 5, 0);
    second.Request(CLOSE, 0, 7);
    Expect(second.Wait(CLOSE, kWait), CLOSE, 5, 7);
    EXPECT_FALSE(first.Pending());
    Expect(first.Terminate(kWait), TERMINATE, 1, 0);
    ExpectEngineEnds();
}

TEST_F(RawProcess, BlocksOverTheSocketComeBackUnchanged)
{
    EchoEnd echo;
    RawClient raw;
    Expect(raw.Initiate(kWait), INITIATE, 1);
    const Answer opened = raw.Open(Fields("TCP", "127.0.0.1", std::to_string(echo.Port())), kWait);
    Expect(opened, OPEN, 1);
    ASSERT_NE(opened.peer, 0);
    const int peer = opened.peer;

    std::string value;
    Expect(raw.GetStat(peer, 0x02, value, kWait), GETSTAT, 1, peer);
    EXPECT_EQ(value, std::string(reinterpret_cast<const char*>(EchoEnd::kMid), 8));

    const std::string blocks[] = {std::string("raw\0bytes\xff", 10), std::string(1, '\0'),
                                  std::string(65536, 'z'), "last"};
    for (const std::string& block : blocks) {
        Expect(raw.Send(peer, block, kWait), SEND, 1, peer);
        std::string got;
        Expect(raw.Receive(got, kWait), RECV, 0, peer);
        EXPECT_EQ(got, block);
    }
    EXPECT_EQ(echo.Blocks(), 4);

    // A request memory whose length field runs past its end (the mapped region is whole pages):
    // refused, and the path goes on.
    std::vector<uint8_t> overlong = RawClient::Counted("abc");
    overlong[1] = 0x01;
    raw.Request(SEND, 0, peer, &overlong);
    Expect(raw.Wait(SEND, kWait), SEND, 2, peer);
    Expect(raw.Send(peer, "after", kWait), SEND, 1, peer);
    std::string got;
    Expect(raw.Receive(got, kWait), RECV, 0, peer);
    EXPECT_EQ(got, "after");

    Expect(raw.Close(peer, kWait), CLOSE, 1, peer);
    Expect(raw.Terminate(kWait), TERMINATE, 1);
    ExpectEngineEnds();
}

TEST_F(RawProcess, LoopbackOpensSendsCancelsAndFails)
{
    RawClient raw;
    Expect(raw.Initiate(kWait), INITIATE, 1);
    // Nobody listens on the address, the driver reports an error, the driver refuses.
    Expect(raw.Open(Fields("LOOP", "dev", "nobody"), kWait), OPEN, 8);
    Expect(raw.Open(Fields("LOOP", "dev", "x", "open=error:0004"), kWait), OPEN, 8);
    Expect(raw.Open(Fields("LOOP", "dev", "x", "open=refuse"), kWait), OPEN, 8, 0);
    Expect(raw.Open(Fields("NONE", "dev", "x"), kWait), OPEN, 8, 0);

    // A packet application listens on "lo"; the raw path reaches it.
    tovclient::TovClient app;
    ASSERT_EQ(app.Connect(kWait), 1);
    tovclient::ClientPacket dcp;
    dcp.code = tovclient::CODE_DCP;
    for (const char* t : {"listener", "0", "LOOP", "dev", "lo", ""})
        dcp.records.push_back(tovclient::ClientRecord::Text(t));
    ASSERT_EQ(app.Request(dcp, 1, kWait), tovclient::TovClient::ANSWER_ACK);
    tovclient::ClientPacket answer;
    ASSERT_TRUE(app.Receive(answer, kWait));
    tovclient::ClientPacket listen;
    listen.code = tovclient::CODE_LISTEN;
    listen.addr[0] = answer.addr[0];
    ASSERT_EQ(app.Request(listen, 2, kWait), tovclient::TovClient::ANSWER_ACK);
    ASSERT_TRUE(app.Receive(answer, kWait));
    ASSERT_EQ(answer.code, tovclient::CODE_RPL_OPEN);

    const Answer opened = raw.Open(Fields("LOOP", "dev", "lo"), kWait);
    Expect(opened, OPEN, 1);
    const int peer = opened.peer;
    // The same six strings again while it is open.
    Expect(raw.Open(Fields("LOOP", "dev", "lo"), kWait), OPEN, 7, 0);

    // Bytes that are no packet reach the engine's packet path on the far end, which drops them.
    Expect(raw.Send(peer, "not a packet", kWait), SEND, 1, peer);
    // A data request in the line form is run there: no such server, and the error comes back
    // over the line as plain bytes.
    const PEID none = MakeIDM(MakeInvalidID(), 0);
    PEConnPacket syn(0x0101, none, none, MakeIDD(PENumber(30000u), 0), MakeIDD(PENumber(0u), 0),
                     MakeIDC(PENumber(77u), 0), 0, nullptr);
    std::string frame(syn.WireSize(), '\0');
    syn.Serialise(&frame[0]);
    Expect(raw.Send(peer, frame, kWait), SEND, 1, peer);
    std::string back;
    Expect(raw.Receive(back, kWait), RECV, 0, peer);
    PEConnPacket reply;
    ASSERT_TRUE(reply.Parse(back.data(), static_cast<uint32_t>(back.size())));
    EXPECT_EQ(ConnByteToCode(reply) & 0xF000, 0x1000) << std::hex << ConnByteToCode(reply);

    // Values of the driver: 0x20 is read; a code not passed on is refused.
    std::string value;
    Expect(raw.GetStat(peer, 0x20, value, kWait), GETSTAT, 1, peer);
    EXPECT_EQ(value.size(), 4u);
    Expect(raw.GetStat(peer, 0x03, value, kWait), GETSTAT, 8, peer);
    Expect(raw.SetStat(peer, 0x01, "\x01", kWait), SETSTAT, 1, peer);

    Expect(raw.Close(peer, kWait), CLOSE, 1, peer);
    Expect(raw.Close(peer, kWait), CLOSE, 7, peer);

    // A send the line holds, cancelled; a send the line aborts.
    const Answer held = raw.Open(Fields("LOOP", "dev", "lo", "send=hold"), kWait);
    Expect(held, OPEN, 1);
    const std::vector<uint8_t> image = RawClient::Counted("held");
    raw.Request(SEND, 0, held.peer, &image);   // the line keeps it: no answer until the cancel
    raw.Request(CANCEL, 0, held.peer);
    Expect(raw.Wait(SEND, kWait), SEND, 3, held.peer);
    const Answer aborting = raw.Open(Fields("LOOP", "dev", "lo", "send=abort"), kWait);
    Expect(aborting, OPEN, 1);
    Expect(raw.Send(aborting.peer, "gone", kWait), SEND, 3, aborting.peer);

    app.Terminate(kWait);
    Expect(raw.Terminate(kWait), TERMINATE, 1);
    ExpectEngineEnds();
}
