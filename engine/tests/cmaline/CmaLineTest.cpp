// The carrying stand-in drivers on their own: the test loads CMALOOP.DLL and CMATCP.DLL, acts
// as the engine window and checks the events each driver posts, in order, per number.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CmaLine.h"

namespace {

struct Driver {
    HMODULE module = nullptr;
    CmaInitProc init = nullptr;
    CmaOpenProc open = nullptr;
    CmaListenProc listen = nullptr;
    CmaAcceptProc accept = nullptr;
    CmaCtrlProc ctrl = nullptr;
    CmaRecvProc recv = nullptr;
    CmaSendProc send = nullptr;
    CmaCloseProc close = nullptr;
    StandinDeliverProc deliver = nullptr;
    StandinEventProc event = nullptr;
    StandinReleaseProc release = nullptr;
    StandinPortsProc ports = nullptr;
};

template <class T> void Resolve(HMODULE module, const char* name, T& proc)
{
    proc = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

Driver Load(const char* file)
{
    Driver d;
    d.module = LoadLibraryA(file);
    if (!d.module)
        return d;
    Resolve(d.module, "cmaInit", d.init);
    Resolve(d.module, "cmaOpen", d.open);
    Resolve(d.module, "cmaListen", d.listen);
    Resolve(d.module, "cmaAccept", d.accept);
    Resolve(d.module, "cmaCtrl", d.ctrl);
    Resolve(d.module, "cmaRecv", d.recv);
    Resolve(d.module, "cmaSend", d.send);
    Resolve(d.module, "cmaClose", d.close);
    Resolve(d.module, "StandinDeliver", d.deliver);
    Resolve(d.module, "StandinEvent", d.event);
    Resolve(d.module, "StandinRelease", d.release);
    Resolve(d.module, "StandinPorts", d.ports);
    static const uint8_t id[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    if (d.init)
        d.init(id);
    return d;
}

const char* EventName(int event)
{
    switch (event) {
    case CMA_EVENT_OPEN: return "OPEN";
    case CMA_EVENT_CALLED: return "CALLED";
    case CMA_EVENT_CLOSE: return "CLOSE";
    case CMA_EVENT_ERROR: return "ERROR";
    case CMA_EVENT_RECEIVE: return "RECEIVE";
    case CMA_EVENT_TRANSMIT: return "TRANSMIT";
    case CMA_EVENT_GETHEADER: return "GETHEADER";
    case CMA_EVENT_RECVABORT: return "RECVABORT";
    case CMA_EVENT_SENDABORT: return "SENDABORT";
    default: return "?";
    }
}

struct Posted {
    int peer;
    int event;
    unsigned high;
};

UINT g_notify = 0;
std::vector<Posted>* g_events = nullptr;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == g_notify && g_events) {
        g_events->push_back({static_cast<int16_t>(wParam & 0xFFFF), static_cast<int>(lParam & 0xFFFF),
                             static_cast<unsigned>(lParam) >> 16});
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class CmaLineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_notify = RegisterWindowMessageA("VEMOMSG_CMA_NOTIFY");
        WNDCLASSA wc = {};
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "CmaLineTestWindow";
        RegisterClassA(&wc);
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    void SetUp() override
    {
        m_window = CreateWindowA("CmaLineTestWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        ASSERT_TRUE(m_window);
        g_events = &m_events;
    }
    void TearDown() override
    {
        Pump(50);
        g_events = nullptr;
        DestroyWindow(m_window);
    }

    CmaWindow Window() const { return static_cast<CmaWindow>(reinterpret_cast<uintptr_t>(m_window)); }

    // Takes the posted events in until there are at least count of them, or a bounded while.
    void Pump(DWORD idleMs, size_t count = 0)
    {
        DWORD waited = 0;
        for (;;) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            if ((count && m_events.size() >= count) || waited >= (count ? 10000 : idleMs))
                return;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            waited += 10;
        }
    }

    // Takes events in until a call has arrived on the number (bounded); a number that never
    // listened gets no wait.
    void WaitForCall(int peer)
    {
        for (int i = 0; i < 1000 && m_listened.count(peer); ++i) {
            for (const Posted& p : m_events)
                if (p.peer == peer && p.event == CMA_EVENT_CALLED)
                    return;
            Pump(10);
        }
    }

    // The events taken in so far, each number's in its own order: "1:CALLED 2:OPEN".
    std::string Events(bool byPeer = true)
    {
        std::vector<Posted> sorted = m_events;
        if (byPeer)
            std::stable_sort(sorted.begin(), sorted.end(),
                             [](const Posted& a, const Posted& b) { return a.peer < b.peer; });
        std::string text;
        for (const Posted& p : sorted)
            text += (text.empty() ? "" : " ") + std::to_string(p.peer) + ":" + EventName(p.event);
        m_events.clear();
        return text;
    }

    static uint32_t Ctrl32(const Driver& d, int peer, int code, int* result = nullptr)
    {
        uint32_t value = 0xDEADBEEF;
        int r = d.ctrl(peer, code, &value);
        if (result)
            *result = r;
        return r == 0 ? value : 0xFFFFFFFF;
    }

    // Takes a frame on a number as the engine does: its length from control 0x0E, then cmaRecv.
    static std::string Take(const Driver& d, int peer)
    {
        uint32_t length = 0;
        if (d.ctrl(peer, CMA_CTRL_RECV_LENGTH, &length) != 0)
            return "(none)";
        std::string bytes(length, '\0');
        int n = d.recv(peer, length ? &bytes[0] : nullptr, static_cast<int32_t>(length));
        if (n != static_cast<int>(length))
            return "(short)";
        return bytes;
    }

    static int Send(const Driver& d, int peer, const std::string& bytes)
    {
        return d.send(peer, bytes.data(), static_cast<int32_t>(bytes.size()));
    }

    HWND m_window = nullptr;
    std::vector<Posted> m_events;
    std::map<int, bool> m_listened;
};

const Driver& Loop()
{
    static Driver d = Load("CMALOOP.DLL");
    return d;
}

const Driver& Tcp()
{
    static Driver d = Load("CMATCP.DLL");
    return d;
}

TEST_F(CmaLineTest, BothDriversLoadWithTheirTestExports)
{
    for (const Driver* d : {&Loop(), &Tcp()}) {
        ASSERT_TRUE(d->module);
        EXPECT_TRUE(d->open && d->listen && d->accept && d->ctrl && d->recv && d->send && d->close);
        EXPECT_TRUE(d->deliver && d->event && d->release && d->ports);
    }
}

// One step of an event-order case and the result it must give.
enum Op { Listen, Open, Accept, SendN, Close, Stop, Release, TakeN, Bits, Clear, Ports, WaitN };
struct Step {
    Op op;
    int peer;
    int arg;        // Accept: the new number; SendN: bytes; WaitN: events taken in so far
    long expected;  // the call's result; TakeN: bytes taken (-1 none); Bits: error bits
};

struct OrderCase {
    const char* name;
    const char* callerParams;    // of every Open
    const char* listenerParams;  // of every Listen
    std::vector<Step> steps;
    const char* events;          // every event afterwards, each number's in its order
};

class EventOrder : public CmaLineTest, public ::testing::WithParamInterface<OrderCase> {
protected:
    void Run(const Driver& d, const std::string& address)
    {
        const OrderCase& c = GetParam();
        int index = 0;
        for (const Step& s : c.steps) {
            SCOPED_TRACE("step " + std::to_string(index++));
            long got = 0;
            switch (s.op) {
            case Listen:
                m_listened[s.peer] = true;
                got = d.listen(s.peer, Window(), "127.0.0.1", address.c_str(), c.listenerParams); break;
            case Open: got = d.open(s.peer, Window(), "127.0.0.1", address.c_str(), c.callerParams); break;
            case Accept:
                WaitForCall(s.peer);
                got = d.accept(s.peer, s.arg);
                break;
            case SendN: got = d.send(s.peer, std::string(s.arg, 'a').data(), s.arg); break;
            case Close: got = d.close(s.peer); break;
            case Stop: got = static_cast<long>(d.ctrl(s.peer, CMA_CTRL_STOP_SEND, &got)); break;
            case Release: got = d.release(s.peer); break;
            case TakeN: {
                // A frame that must come may still be on its way (TCP): wait for it, bounded.
                uint32_t ready = 0;
                for (int i = 0; i < 500 && s.expected >= 0 && d.ctrl(s.peer, CMA_CTRL_RECV_LENGTH, &ready) != 0; ++i)
                    Pump(20);
                Pump(20);
                std::string frame = Take(d, s.peer);
                got = frame == "(none)" ? -1 : frame == "(short)" ? -2 : static_cast<long>(frame.size());
                break;
            }
            case Bits: got = static_cast<long>(Ctrl32(d, s.peer, CMA_CTRL_ERROR_BITS)); break;
            case Clear: got = d.ctrl(s.peer, CMA_CTRL_CLEAR_ERROR, &got); break;
            case Ports: got = d.ports(); break;
            case WaitN:   // a driver thread's events (TCP) come when they come: bounded wait
                Pump(0, static_cast<size_t>(s.arg));
                got = m_events.size() >= static_cast<size_t>(s.arg) ? 0 : -1;
                break;
            }
            EXPECT_EQ(got, s.expected);
        }
        // Every expected event, however late its thread posts it (bounded), then a short quiet
        // while for any that should not come.
        size_t expected = 0;
        for (const char* e = c.events; *e; ++e)
            expected += *e == ':';
        Pump(150, expected);
        Pump(150);
        EXPECT_EQ(Events(), c.events);
        EXPECT_EQ(d.ports(), 0);
    }
};

// Numbers: 1 listens, 2 calls, 3 is the accepted end. Results: -8 nothing to accept.
const OrderCase kOrders[] = {
    {"FrameCrossesThenBothEndsClose", "", "",
     {{Listen, 1, 0, 0}, {Open, 2, 0, 0}, {Accept, 1, 3, 0}, {SendN, 2, 100, 100},
      {TakeN, 3, 0, 100}, {SendN, 3, 7, 7}, {TakeN, 2, 0, 7}, {Close, 2, 0, 0}, {Close, 1, 0, 0}},
     "1:CALLED 1:CLOSE 2:OPEN 2:TRANSMIT 2:RECEIVE 2:CLOSE 3:RECEIVE 3:TRANSMIT 3:CLOSE"},
    {"EmptyAndLargeFramesKeepTheirLength", "", "",
     {{Listen, 1, 0, 0}, {Open, 2, 0, 0}, {Accept, 1, 3, 0}, {SendN, 2, 0, 0}, {SendN, 2, 65536, 65536},
      {TakeN, 3, 0, 0}, {TakeN, 3, 0, 65536}, {TakeN, 3, 0, -1}, {Close, 3, 0, 0}, {Close, 1, 0, 0}},
     "1:CALLED 1:CLOSE 2:OPEN 2:TRANSMIT 2:TRANSMIT 2:CLOSE 3:RECEIVE 3:RECEIVE 3:CLOSE"},
    {"FarHangUpAnswersTheLaterClose", "", "",
     {{Listen, 1, 0, 0}, {Open, 2, 0, 0}, {Accept, 1, 3, 0}, {Close, 3, 0, 0}, {Close, 2, 0, 0},
      {Close, 2, 0, -1}, {Close, 1, 0, 0}},
     "1:CALLED 1:CLOSE 2:OPEN 2:CLOSE 3:CLOSE"},
    {"OpenWithNoOneListeningFailsAsError", "", "",
     {{Open, 2, 0, 0}, {Bits, 2, 0, 0x0004}, {Clear, 2, 0, 0}, {Bits, 2, 0, 0}, {Ports, 0, 0, 0}},
     "2:ERROR"},
    {"OpenErrorCarriesItsBits", "open=error:0x0140", "",
     {{Open, 2, 0, 0}, {Bits, 2, 0, 0x0140}, {Clear, 2, 0, 0}, {Bits, 2, 0, 0}}, "2:ERROR"},
    {"RefusedOpenPostsNothing", "open=refuse", "", {{Open, 2, 0, -1}, {Ports, 0, 0, 0}}, ""},
    {"OpenThatNeverCompletesClosesOnRequest", "open=never", "",
     {{Open, 2, 0, 0}, {Ports, 0, 0, 1}, {SendN, 2, 5, -1}, {Close, 2, 0, 0}}, "2:CLOSE"},
    {"CallerClosingBeforeTheAcceptLeavesNothingToAccept", "", "",
     {{Listen, 1, 0, 0}, {Open, 2, 0, 0}, {Close, 2, 0, 0}, {Accept, 1, 3, -8}, {Close, 1, 0, 0}},
     "1:CALLED 1:CLOSE 2:CLOSE"},
    {"ListenerThatTakesNoCallAnswersMinus8", "", "accept=none",
     {{Listen, 1, 0, 0}, {Open, 2, 0, 0}, {Accept, 1, 3, -8}, {Close, 2, 0, 0}, {Close, 1, 0, 0}},
     "1:CALLED 1:CLOSE 2:CLOSE"},
    {"ListenerThatRefusesTheCall", "", "accept=refuse",
     {{Listen, 1, 0, 0}, {Open, 2, 0, 0}, {Accept, 1, 3, -3}, {Close, 2, 0, 0}, {Close, 1, 0, 0}},
     "1:CALLED 1:CLOSE 2:CLOSE"},
    {"SecondListenerOnOneAddressIsRefused", "", "",
     {{Listen, 1, 0, 0}, {Listen, 4, 0, -1}, {Listen, 1, 0, -1}, {Close, 1, 0, 0}, {Close, 4, 0, -1}},
     "1:CLOSE"},
    {"AbortedSendReachesNoOne", "send=abort", "",
     {{Listen, 1, 0, 0}, {Open, 2, 0, 0}, {Accept, 1, 3, 0}, {SendN, 2, 30, 30}, {TakeN, 3, 0, -1},
      {Close, 2, 0, 0}, {Close, 1, 0, 0}},
     "1:CALLED 1:CLOSE 2:OPEN 2:SENDABORT 2:CLOSE 3:CLOSE"},
    {"SendErrorSetsBitsUntilCleared", "send=error:0x0800", "",
     {{Listen, 1, 0, 0}, {Open, 2, 0, 0}, {Accept, 1, 3, 0}, {SendN, 2, 30, 30}, {Bits, 2, 0, 0x0800},
      {Clear, 2, 0, 0}, {Bits, 2, 0, 0}, {Close, 2, 0, 0}, {Close, 1, 0, 0}},
     "1:CALLED 1:CLOSE 2:OPEN 2:ERROR 2:CLOSE 3:CLOSE"},
    {"HeldSendStoppedReportsNothing", "send=hold", "",
     {{Listen, 1, 0, 0}, {Open, 2, 0, 0}, {Accept, 1, 3, 0}, {SendN, 2, 30, 30}, {SendN, 2, 30, -1},
      {Stop, 2, 0, 0}, {Stop, 2, 0, -1}, {TakeN, 3, 0, -1}, {Close, 2, 0, 0}, {Close, 1, 0, 0}},
     "1:CALLED 1:CLOSE 2:OPEN 2:CLOSE 3:CLOSE"},
    {"HeldSendReleasedIsCarried", "send=hold", "",
     {{Listen, 1, 0, 0}, {Open, 2, 0, 0}, {Accept, 1, 3, 0}, {SendN, 2, 30, 30}, {Release, 2, 0, 0},
      {Stop, 2, 0, -1}, {TakeN, 3, 0, 30}, {Close, 2, 0, 0}, {Close, 1, 0, 0}},
     "1:CALLED 1:CLOSE 2:OPEN 2:TRANSMIT 2:CLOSE 3:RECEIVE 3:CLOSE"},
    {"CloseDuringASendAbortsItAndHangsUp", "send=hangup", "",
     {{Listen, 1, 0, 0}, {Open, 2, 0, 0}, {Accept, 1, 3, 0}, {SendN, 2, 30, 30}, {SendN, 2, 30, -1},
      {Close, 1, 0, 0}},
     "1:CALLED 1:CLOSE 2:OPEN 2:SENDABORT 2:CLOSE 3:CLOSE"},
    {"ReceiveAbortDropsTheFrame", "", "recv=abort",
     {{Listen, 1, 0, 0}, {Open, 2, 0, 0}, {Accept, 1, 3, 0}, {SendN, 2, 30, 30}, {TakeN, 3, 0, -1},
      {Close, 2, 0, 0}, {Close, 1, 0, 0}},
     "1:CALLED 1:CLOSE 2:OPEN 2:TRANSMIT 2:CLOSE 3:RECVABORT 3:CLOSE"},
    {"NumbersNotHeldAreRefused", "", "",
     {{SendN, 9, 5, -1}, {Close, 9, 0, -1}, {TakeN, 9, 0, -1}, {Accept, 9, 10, -1}, {Release, 9, 0, -1}},
     ""},
};

class LoopEventOrder : public EventOrder {};
TEST_P(LoopEventOrder, EventsFollowEachCall)
{
    Run(Loop(), std::string("x-") + GetParam().name);
}
INSTANTIATE_TEST_SUITE_P(Loop, LoopEventOrder, ::testing::ValuesIn(kOrders),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CmaLineTest, LoopMachineIdentifierAndDescription)
{
    const Driver& d = Loop();
    ASSERT_EQ(d.listen(1, Window(), "", "mid", ""), 0);
    ASSERT_EQ(d.open(2, Window(), "", "mid", "mid=1122334455667788;desc=far side"), 0);
    Pump(0, 1);
    ASSERT_EQ(d.accept(1, 3), 0);
    uint8_t mid[8] = {};
    ASSERT_EQ(d.ctrl(2, CMA_CTRL_MACHINE_ID, mid), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(mid), 8), "\x11\x22\x33\x44\x55\x66\x77\x88");
    ASSERT_EQ(d.ctrl(3, CMA_CTRL_MACHINE_ID, mid), 0);   // the id the driver was initialised with
    EXPECT_EQ(std::string(reinterpret_cast<char*>(mid), 8), std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
    char desc[CMA_DESCRIPTION_SIZE];
    ASSERT_EQ(d.ctrl(2, CMA_CTRL_DESCRIPTION, desc), 0);
    EXPECT_STREQ(desc, "far side");
    ASSERT_EQ(d.ctrl(3, CMA_CTRL_DESCRIPTION, desc), 0);
    EXPECT_STREQ(desc, "Loopback line mid");
    EXPECT_NE(d.ctrl(1, CMA_CTRL_MACHINE_ID, mid), 0);    // a listening end has no far machine
    ASSERT_EQ(d.close(2), 0);
    ASSERT_EQ(d.close(1), 0);
    Pump(100);
    Events();
    EXPECT_EQ(d.ports(), 0);
}

TEST_F(CmaLineTest, LoopInjectedFramesAndEvents)
{
    const Driver& d = Loop();
    ASSERT_EQ(d.listen(1, Window(), "", "inj", ""), 0);
    Pump(50);
    EXPECT_EQ(d.deliver(1, "abc", 3), 0);
    EXPECT_EQ(d.event(1, CMA_EVENT_ERROR | 0x8000, 0x0041), 0);
    EXPECT_EQ(d.event(1, CMA_EVENT_GETHEADER, 0), 0);
    Pump(0, 3);
    EXPECT_EQ(Take(d, 1), "abc");
    EXPECT_EQ(Ctrl32(d, 1, CMA_CTRL_ERROR_BITS), 0x0041u);
    EXPECT_EQ(d.deliver(77, "abc", 3), -1);
    // A received frame longer than asked for is consumed and the count says so.
    EXPECT_EQ(d.deliver(1, "abcdef", 6), 0);
    char buffer[16];
    EXPECT_EQ(d.recv(1, buffer, 16), 6);
    EXPECT_EQ(d.recv(1, buffer, 16), -1);
    EXPECT_EQ(d.event(1, CMA_EVENT_CLOSE, 0), 0);
    EXPECT_EQ(d.ports(), 0);
    EXPECT_EQ(d.close(1), 0);   // its close was reported already
    Pump(100);
    std::vector<Posted> events = m_events;
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[1].event, CMA_EVENT_ERROR | 0x8000);
    EXPECT_EQ(Events(), "1:RECEIVE 1:? 1:GETHEADER 1:RECEIVE 1:CLOSE");
}

TEST_F(CmaLineTest, LoopCallerNameIsAnAtom)
{
    const Driver& d = Loop();
    ASSERT_EQ(d.listen(1, Window(), "", "atom", ""), 0);
    ASSERT_EQ(d.open(2, Window(), "", "atom", ""), 0);
    Pump(0, 1);
    ASSERT_EQ(m_events.size(), 1u);
    char name[256] = {};
    UINT n = GlobalGetAtomNameA(static_cast<ATOM>(m_events[0].high), name, sizeof name);
    EXPECT_GT(n, 0u);
    EXPECT_STREQ(name, "loop:atom#2");
    ASSERT_EQ(d.accept(1, 3), 0);
    ASSERT_EQ(d.close(2), 0);
    ASSERT_EQ(d.close(1), 0);
    Pump(100);
    Events();
}

// ---- TCP ----

int FreePort()
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at);
    int length = sizeof at;
    getsockname(s, reinterpret_cast<sockaddr*>(&at), &length);
    closesocket(s);
    return ntohs(at.sin_port);
}

const OrderCase kTcpOrders[] = {
    {"FrameCrossesThenBothEndsClose", "", "",
     {{Listen, 1, 0, 0}, {Open, 2, 0, 0}, {Accept, 1, 3, 0}, {WaitN, 0, 2, 0}, {SendN, 2, 100, 100},
      {TakeN, 3, 0, 100}, {SendN, 3, 70000, 70000}, {TakeN, 2, 0, 70000}, {Close, 2, 0, 0},
      {Close, 1, 0, 0}},
     "1:CALLED 1:CLOSE 2:OPEN 2:TRANSMIT 2:RECEIVE 2:CLOSE 3:RECEIVE 3:TRANSMIT 3:CLOSE"},
    {"OpenWithNoOneListeningFailsAsError", "", "",
     {{Open, 2, 0, 0}, {WaitN, 0, 1, 0}, {Bits, 2, 0, 0x0004}, {Clear, 2, 0, 0}}, "2:ERROR"},
    {"AbortedSendReachesNoOne", "send=abort", "",
     {{Listen, 1, 0, 0}, {Open, 2, 0, 0}, {Accept, 1, 3, 0}, {WaitN, 0, 2, 0}, {SendN, 2, 30, 30},
      {TakeN, 3, 0, -1}, {Close, 3, 0, 0}, {Close, 1, 0, 0}},
     "1:CALLED 1:CLOSE 2:OPEN 2:SENDABORT 2:CLOSE 3:CLOSE"},
    {"ListenerClosesWithNoCall", "", "", {{Listen, 1, 0, 0}, {Close, 1, 0, 0}}, "1:CLOSE"},
};

class TcpEventOrder : public EventOrder {};
TEST_P(TcpEventOrder, EventsFollowEachCall)
{
    Run(Tcp(), std::to_string(FreePort()));
}
INSTANTIATE_TEST_SUITE_P(Tcp, TcpEventOrder, ::testing::ValuesIn(kTcpOrders),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CmaLineTest, TcpEndsExchangeMachineIdentifiers)
{
    const Driver& d = Tcp();
    std::string port = std::to_string(FreePort());
    ASSERT_EQ(d.listen(1, Window(), "127.0.0.1", port.c_str(), ""), 0);
    ASSERT_EQ(d.open(2, Window(), "127.0.0.1", port.c_str(), "desc=named here"), 0);
    Pump(0, 2);
    // The caller's name is its address, in an atom that lives until the call is taken.
    char name[256] = {};
    for (const Posted& p : m_events)
        if (p.event == CMA_EVENT_CALLED)
            GlobalGetAtomNameA(static_cast<ATOM>(p.high), name, sizeof name);
    EXPECT_EQ(std::string(name).compare(0, 10, "127.0.0.1:"), 0) << name;
    ASSERT_EQ(d.accept(1, 3), 0);
    uint8_t mid[8] = {};
    ASSERT_EQ(d.ctrl(3, CMA_CTRL_MACHINE_ID, mid), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(mid), 8), std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
    char desc[CMA_DESCRIPTION_SIZE];
    ASSERT_EQ(d.ctrl(3, CMA_CTRL_DESCRIPTION, desc), 0);
    EXPECT_STREQ(desc, "TCP line");
    ASSERT_EQ(d.ctrl(2, CMA_CTRL_DESCRIPTION, desc), 0);
    EXPECT_STREQ(desc, "named here");
    ASSERT_EQ(d.close(3), 0);
    ASSERT_EQ(d.close(1), 0);
    Pump(0, 5);   // CALLED, OPEN, and the three closes
    EXPECT_EQ(Events(), "1:CALLED 1:CLOSE 2:OPEN 2:CLOSE 3:CLOSE");
    EXPECT_EQ(d.ports(), 0);
}

TEST_F(CmaLineTest, TcpOnlyReachesTheLoopbackAddress)
{
    const Driver& d = Tcp();
    EXPECT_EQ(d.open(2, Window(), "192.0.2.1", "80", ""), -1);
    EXPECT_EQ(d.listen(1, Window(), "127.0.0.1", "0", ""), -1);
    EXPECT_EQ(d.listen(1, Window(), "127.0.0.1", "port", ""), -1);
    EXPECT_EQ(d.ports(), 0);
}

} // namespace
