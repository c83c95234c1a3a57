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
    {"CloseWithAHeldSendAbortsItFirst", "send=hold", "",
     {{Listen, 1, 0, 0}, {Open, 2, 0, 0}, {Accept, 1, 3, 0}, {SendN, 2, 30, 30}, {Close, 2, 0, 0},
      {Stop, 2, 0, -1}, {Close, 1, 0, 0}},
     "1:CALLED 1:CLOSE 2:OPEN 2:SENDABORT 2:CLOSE 3:CLOSE"},
    {"FarHangUpAbortsAHeldSendFirst", "send=hold", "",
     {{Listen, 1, 0, 0}, {Open, 2, 0, 0}, {Accept, 1, 3, 0}, {SendN, 2, 30, 30}, {Close, 3, 0, 0},
      {Release, 2, 0, -1}, {Close, 2, 0, 0}, {Close, 1, 0, 0}},
     "1:CALLED 1:CLOSE 2:OPEN 2:SENDABORT 2:CLOSE 3:CLOSE"},
    {"ListenerStoppingFailsTheCallerItDidNotTake", "", "",
     {{Listen, 1, 0, 0}, {Open, 2, 0, 0}, {Close, 1, 0, 0}, {Bits, 2, 0, 0x0004}, {Ports, 0, 0, 0},
      {Close, 2, 0, -1}},
     "1:CALLED 1:CLOSE 2:ERROR"},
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
    // Asked for fewer bytes than the frame holds: a failed receive, and the frame is gone.
    EXPECT_EQ(d.deliver(1, "abcdef", 6), 0);
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(d.recv(1, buffer, 3), -1);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(Take(d, 1), "(none)");
    EXPECT_EQ(d.event(1, CMA_EVENT_CLOSE, 0), 0);
    EXPECT_EQ(d.ports(), 0);
    EXPECT_EQ(d.close(1), 0);   // its close was reported already
    Pump(100);
    std::vector<Posted> events = m_events;
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[1].event, CMA_EVENT_ERROR | 0x8000);
    EXPECT_EQ(Events(), "1:RECEIVE 1:? 1:GETHEADER 1:RECEIVE 1:RECEIVE 1:CLOSE");
}

// Controls that fill nothing need no area (a raw application's set request may come without
// one); controls that fill one refuse a missing area instead of writing through it.
TEST_F(CmaLineTest, ControlsTakeAnAreaOnlyWhereTheyFillOne)
{
    const Driver& d = Loop();
    ASSERT_EQ(d.listen(1, Window(), "", "area", ""), 0);
    ASSERT_EQ(d.open(2, Window(), "", "area", "send=hold"), 0);
    Pump(0, 1);
    ASSERT_EQ(d.accept(1, 3), 0);
    ASSERT_EQ(Send(d, 2, "held"), 4);
    ASSERT_EQ(d.deliver(2, "x", 1), 0);
    const struct {
        int code;
        int expected;
    } cases[] = {{CMA_CTRL_CLEAR_ERROR, 0}, {CMA_CTRL_STOP_SEND, 0}, {0x67, 0}, {0x01, 0},
                 {CMA_CTRL_MACHINE_ID, -1}, {CMA_CTRL_DESCRIPTION, -1}, {CMA_CTRL_RECV_LENGTH, -1},
                 {CMA_CTRL_ERROR_BITS, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(d.ctrl(2, c.code, nullptr), c.expected) << "code " << c.code;
    EXPECT_EQ(Take(d, 2), "x");
    ASSERT_EQ(d.close(2), 0);
    ASSERT_EQ(d.close(1), 0);
    Pump(0, 6);
    EXPECT_EQ(Events(), "1:CALLED 1:CLOSE 2:OPEN 2:RECEIVE 2:CLOSE 3:CLOSE");
    EXPECT_EQ(d.ports(), 0);
}

// The stand-in with no line holds the numbers it was given: a send on one is swallowed and
// reported, a close is answered by its close event, and anything else is refused.
TEST_F(CmaLineTest, JournalStandInReportsSendsAndCloses)
{
    HMODULE module = LoadLibraryA("CMAFAKE.DLL");
    ASSERT_TRUE(module);
    CmaOpenProc open = nullptr;
    CmaListenProc listen = nullptr;
    CmaCtrlProc ctrl = nullptr;
    CmaSendProc send = nullptr;
    CmaCloseProc close = nullptr;
    Resolve(module, "cmaOpen", open);
    Resolve(module, "cmaListen", listen);
    Resolve(module, "cmaCtrl", ctrl);
    Resolve(module, "cmaSend", send);
    Resolve(module, "cmaClose", close);
    ASSERT_TRUE(open && listen && ctrl && send && close);
    EXPECT_EQ(open(5, Window(), "d", "a", "p"), 0);
    EXPECT_EQ(open(5, Window(), "d", "a", "p"), -1);   // in use
    EXPECT_EQ(listen(6, Window(), "d", "a", "p"), 0);
    EXPECT_EQ(send(5, "abcd", 4), 4);
    EXPECT_EQ(send(7, "abcd", 4), -1);
    uint32_t length = 0;
    EXPECT_NE(ctrl(5, CMA_CTRL_RECV_LENGTH, &length), 0);   // nothing ever arrives
    EXPECT_EQ(ctrl(5, CMA_CTRL_CLEAR_ERROR, nullptr), 0);
    EXPECT_EQ(close(5), 0);
    EXPECT_EQ(close(5), -1);
    EXPECT_EQ(close(6), 0);
    EXPECT_EQ(send(5, "abcd", 4), -1);
    Pump(0, 3);
    Pump(50);
    EXPECT_EQ(Events(false), "5:TRANSMIT 5:CLOSE 6:CLOSE");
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
    {"ClosedListenerLetsItsPortGoAtOnce", "", "",
     {{Listen, 1, 0, 0}, {Close, 1, 0, 0}, {Listen, 4, 0, 0}, {Close, 4, 0, 0}}, "1:CLOSE 4:CLOSE"},
    {"ListenerStoppingFailsTheCallerItDidNotTake", "", "",
     {{Listen, 1, 0, 0}, {Open, 2, 0, 0}, {WaitN, 0, 1, 0}, {Close, 1, 0, 0}, {WaitN, 0, 3, 0},
      {Bits, 2, 0, 0x0004}, {Ports, 0, 0, 0}, {Close, 2, 0, -1}},
     "1:CALLED 1:CLOSE 2:ERROR"},
    {"CloseWithAHeldSendAbortsItFirst", "send=hold", "",
     {{Listen, 1, 0, 0}, {Open, 2, 0, 0}, {Accept, 1, 3, 0}, {WaitN, 0, 2, 0}, {SendN, 2, 30, 30},
      {Close, 2, 0, 0}, {Close, 1, 0, 0}},
     "1:CALLED 1:CLOSE 2:OPEN 2:SENDABORT 2:CLOSE 3:CLOSE"},
    {"FarHangUpAbortsAHeldSendFirst", "send=hold", "",
     {{Listen, 1, 0, 0}, {Open, 2, 0, 0}, {Accept, 1, 3, 0}, {WaitN, 0, 2, 0}, {SendN, 2, 30, 30},
      {Close, 3, 0, 0}, {WaitN, 0, 5, 0}, {Close, 2, 0, 0}, {Close, 1, 0, 0}},
     "1:CALLED 1:CLOSE 2:OPEN 2:SENDABORT 2:CLOSE 3:CLOSE"},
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
    Pump(0, 1);
    Pump(50);
    // The caller's open waits for the call to be taken. The caller's name is its address, in
    // an atom that lives until the call is taken.
    ASSERT_EQ(m_events.size(), 1u);
    ASSERT_EQ(m_events[0].event, CMA_EVENT_CALLED);
    char name[256] = {};
    GlobalGetAtomNameA(static_cast<ATOM>(m_events[0].high), name, sizeof name);
    EXPECT_EQ(std::string(name).compare(0, 10, "127.0.0.1:"), 0) << name;
    ASSERT_EQ(d.accept(1, 3), 0);
    Pump(0, 2);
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

// A far end written by hand, so that it can do what no driver would: send garbage, stop in
// the middle of a frame, hang up at any point, or never read. Every wait is bounded.
class FarEnd {
public:
    FarEnd() = default;
    FarEnd(const FarEnd&) = delete;
    FarEnd& operator=(const FarEnd&) = delete;
    ~FarEnd()
    {
        if (m_socket != INVALID_SOCKET)
            closesocket(m_socket);
        if (m_listening != INVALID_SOCKET)
            closesocket(m_listening);
    }
    bool Connect(int port)
    {
        m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in to = Address(port);
        return connect(m_socket, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 && Bound();
    }
    // Listens on a free port and gives its number.
    int Listen()
    {
        m_listening = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in at = Address(0);
        bind(m_listening, reinterpret_cast<sockaddr*>(&at), sizeof at);
        listen(m_listening, 1);
        int length = sizeof at;
        getsockname(m_listening, reinterpret_cast<sockaddr*>(&at), &length);
        return ntohs(at.sin_port);
    }
    bool Accept()
    {
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(m_listening, &ready);
        timeval wait = {10, 0};
        if (select(0, &ready, nullptr, nullptr, &wait) != 1)
            return false;
        m_socket = accept(m_listening, nullptr, nullptr);
        return m_socket != INVALID_SOCKET && Bound();
    }
    bool Write(const std::string& bytes)
    {
        return send(m_socket, bytes.data(), static_cast<int>(bytes.size()), 0) == static_cast<int>(bytes.size());
    }
    static std::string Hello(const std::string& desc = "far")
    {
        std::string hello = std::string("TOVL") + std::string("\x11\x22\x33\x44\x55\x66\x77\x88", 8);
        hello += static_cast<char>(desc.size() >> 8);
        hello += static_cast<char>(desc.size());
        return hello + desc;
    }
    static std::string Frame(const std::string& bytes)
    {
        uint32_t n = static_cast<uint32_t>(bytes.size());
        std::string head = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                            static_cast<char>(n)};
        return head + bytes;
    }
    // Reads the driver's hello: magic, identifier, description length and text.
    bool ReadHello()
    {
        char head[14];
        if (!ReadAll(head, sizeof head) || std::memcmp(head, "TOVL", 4) != 0)
            return false;
        std::string text((static_cast<uint8_t>(head[12]) << 8) | static_cast<uint8_t>(head[13]), '\0');
        return text.empty() || ReadAll(&text[0], text.size());
    }
    bool ReadAll(char* data, size_t length)
    {
        while (length) {
            int n = recv(m_socket, data, static_cast<int>(length), 0);
            if (n <= 0)
                return false;
            data += n;
            length -= static_cast<size_t>(n);
        }
        return true;
    }
    // True while the driver still holds the connection and has sent nothing on it: a look
    // that does not wait.
    bool StillHeld()
    {
        u_long on = 1, off = 0;
        ioctlsocket(m_socket, FIONBIO, &on);
        char byte;
        int n = recv(m_socket, &byte, 1, MSG_PEEK);
        bool held = n < 0 && WSAGetLastError() == WSAEWOULDBLOCK;
        ioctlsocket(m_socket, FIONBIO, &off);
        return held;
    }
    // Hangs up its sending side; it can still hear the driver let go.
    void HangUp() { shutdown(m_socket, SD_SEND); }
    // True when the driver has let go of the connection (end of stream or reset), within the
    // bound.
    bool DriverLetGo()
    {
        char byte;
        for (int i = 0; i < 1000; ++i) {
            int n = recv(m_socket, &byte, 1, 0);
            if (n == 0)
                return true;
            if (n < 0)   // reset (it let go with bytes unread) or the bound ran out
                return WSAGetLastError() != WSAETIMEDOUT;
        }
        return false;
    }

private:
    static sockaddr_in Address(int port)
    {
        sockaddr_in at = {};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        at.sin_port = htons(static_cast<u_short>(port));
        return at;
    }
    bool Bound()
    {
        DWORD timeout = 10000;
        setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
        return true;
    }

    SOCKET m_socket = INVALID_SOCKET;
    SOCKET m_listening = INVALID_SOCKET;
};

// What a far end does after its call has been accepted, and what the accepted number hears.
struct FarCase {
    const char* name;
    std::string bytes;   // written after the hello, then the far end hangs up
    const char* events;
};

class TcpFarEnd : public CmaLineTest, public ::testing::WithParamInterface<FarCase> {};

TEST_P(TcpFarEnd, AcceptedEndHearsWholeFramesThenTheHangUp)
{
    const Driver& d = Tcp();
    const int port = FreePort();
    ASSERT_EQ(d.listen(1, Window(), "127.0.0.1", std::to_string(port).c_str(), ""), 0);
    FarEnd remote;
    ASSERT_TRUE(remote.Connect(port));
    ASSERT_TRUE(remote.Write(FarEnd::Hello()));
    Pump(0, 1);
    ASSERT_EQ(d.accept(1, 3), 0);
    ASSERT_TRUE(remote.ReadHello());   // taking the call answers it
    ASSERT_TRUE(remote.Write(GetParam().bytes));
    remote.HangUp();
    // The hang-up is a close event, and the driver lets go of the connection at once, before
    // the engine closes the number.
    for (int i = 0; i < 500 && std::none_of(m_events.begin(), m_events.end(), [](const Posted& p) {
                        return p.peer == 3 && p.event == CMA_EVENT_CLOSE;
                    });
         ++i)
        Pump(20);
    EXPECT_TRUE(remote.DriverLetGo());
    std::vector<std::string> taken;
    for (std::string frame; (frame = Take(d, 3)) != "(none)";)
        taken.push_back(frame);
    EXPECT_EQ(d.close(3), 0);   // its close has been reported already
    EXPECT_EQ(d.close(1), 0);
    Pump(0, 3);
    Pump(50);
    EXPECT_EQ(Events(), GetParam().events);
    for (const std::string& frame : taken)
        EXPECT_EQ(frame, "whole");
    EXPECT_EQ(d.ports(), 0);
}

const FarCase kFarCases[] = {
    {"TwoWholeFrames", FarEnd::Frame("whole") + FarEnd::Frame("whole"),
     "1:CALLED 1:CLOSE 3:RECEIVE 3:RECEIVE 3:CLOSE"},
    {"NothingMore", "", "1:CALLED 1:CLOSE 3:CLOSE"},
    {"HalfALengthHeader", FarEnd::Frame("whole") + std::string("\0\0", 2),
     "1:CALLED 1:CLOSE 3:RECEIVE 3:CLOSE"},
    {"FrameCutShort", FarEnd::Frame("whole") + FarEnd::Frame("whole and more").substr(0, 9),
     "1:CALLED 1:CLOSE 3:RECEIVE 3:CLOSE"},
    {"LengthBeyondTheLimit", std::string("\x01\x00\x00\x01", 4) + "garbage",
     "1:CALLED 1:CLOSE 3:CLOSE"},
    {"LengthOfAllOnes", std::string("\xFF\xFF\xFF\xFF", 4) + "garbage", "1:CALLED 1:CLOSE 3:CLOSE"},
};
INSTANTIATE_TEST_SUITE_P(Tcp, TcpFarEnd, ::testing::ValuesIn(kFarCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A caller that does not speak the line's hello, or hangs up in the middle of it, is let go
// without an incoming-call event; the listening goes on and a proper caller still gets through.
TEST_F(CmaLineTest, TcpCallerWithAGarbledHelloIsLetGo)
{
    const Driver& d = Tcp();
    const int port = FreePort();
    ASSERT_EQ(d.listen(1, Window(), "127.0.0.1", std::to_string(port).c_str(), ""), 0);
    const std::string hellos[] = {"GARBAGE-GARBAGE-GARBAGE", FarEnd::Hello().substr(0, 6),
                                  std::string("TOVL\x11\x22\x33\x44\x55\x66\x77\x88\xFF\xFF", 14)};
    for (const std::string& hello : hellos) {
        FarEnd remote;
        ASSERT_TRUE(remote.Connect(port));
        ASSERT_TRUE(remote.Write(hello));
        remote.HangUp();
        EXPECT_TRUE(remote.DriverLetGo());   // without a word of its own
    }
    FarEnd remote;
    ASSERT_TRUE(remote.Connect(port));
    ASSERT_TRUE(remote.Write(FarEnd::Hello()));
    Pump(0, 1);
    ASSERT_EQ(d.accept(1, 3), 0);
    ASSERT_EQ(d.close(3), 0);
    ASSERT_EQ(d.close(1), 0);
    Pump(0, 3);
    EXPECT_EQ(Events(), "1:CALLED 1:CLOSE 3:CLOSE");
    EXPECT_EQ(d.ports(), 0);
}

// A caller that connects and says nothing holds up no other caller: the next one's call
// arrives while the silent one is still waited for.
TEST_F(CmaLineTest, TcpSilentCallerHoldsUpNoOther)
{
    const Driver& d = Tcp();
    const int port = FreePort();
    ASSERT_EQ(d.listen(1, Window(), "127.0.0.1", std::to_string(port).c_str(), ""), 0);
    FarEnd silent, caller;
    ASSERT_TRUE(silent.Connect(port));
    ASSERT_TRUE(caller.Connect(port));
    ASSERT_TRUE(caller.Write(FarEnd::Hello()));
    Pump(0, 1);
    ASSERT_EQ(Events(), "1:CALLED");
    EXPECT_TRUE(silent.StillHeld());
    ASSERT_EQ(d.accept(1, 3), 0);
    EXPECT_TRUE(caller.ReadHello());
    ASSERT_EQ(d.close(3), 0);
    ASSERT_EQ(d.close(1), 0);
    Pump(0, 2);
    EXPECT_EQ(Events(), "1:CLOSE 3:CLOSE");
    EXPECT_EQ(d.ports(), 0);
}

// A far end that takes the connection and never reads: every send still returns at once, and
// each one is reported once, as transmitted or, when the number closes first, as aborted.
TEST_F(CmaLineTest, TcpSendsNeverWaitForAFarEndThatDoesNotRead)
{
    const Driver& d = Tcp();
    FarEnd remote;
    const int port = remote.Listen();
    ASSERT_EQ(d.open(2, Window(), "127.0.0.1", std::to_string(port).c_str(), ""), 0);
    ASSERT_TRUE(remote.Accept());
    ASSERT_TRUE(remote.Write(FarEnd::Hello()));
    Pump(0, 1);
    ASSERT_EQ(Events(), "2:OPEN");
    const int sends = 32;
    const std::string frame(1024 * 1024, 'z');
    for (int i = 0; i < sends; ++i)
        ASSERT_EQ(Send(d, 2, frame), static_cast<int>(frame.size())) << i;
    ASSERT_EQ(d.close(2), 0);
    Pump(0, sends + 1);
    Pump(50);
    int reported = 0, aborted = 0, closes = 0;
    for (const Posted& p : m_events) {
        EXPECT_EQ(p.peer, 2);
        EXPECT_EQ(closes, 0) << "an event after the close";
        reported += p.event == CMA_EVENT_TRANSMIT || p.event == CMA_EVENT_SENDABORT;
        aborted += p.event == CMA_EVENT_SENDABORT;
        closes += p.event == CMA_EVENT_CLOSE;
    }
    EXPECT_EQ(reported, sends);
    EXPECT_GT(aborted, 0);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(d.ports(), 0);
}

// A far end that sends faster than the engine takes frames in: the driver holds a bounded
// number of them, the rest wait on the line, and each frame still has exactly one receive
// event, in order. Once the number is closed, nothing more is posted for it.
TEST_F(CmaLineTest, TcpFloodWaitsOnTheLineAndKeepsOneEventPerFrame)
{
    const Driver& d = Tcp();
    const int port = FreePort();
    ASSERT_EQ(d.listen(1, Window(), "127.0.0.1", std::to_string(port).c_str(), ""), 0);
    FarEnd remote;
    ASSERT_TRUE(remote.Connect(port));
    ASSERT_TRUE(remote.Write(FarEnd::Hello()));
    Pump(0, 1);
    ASSERT_EQ(d.accept(1, 3), 0);
    const int frames = 200;
    std::string flood;
    for (int i = 0; i < frames; ++i)
        flood += FarEnd::Frame("frame " + std::to_string(i));
    ASSERT_TRUE(remote.Write(flood));
    auto receives = [this] {
        return std::count_if(m_events.begin(), m_events.end(),
                             [](const Posted& p) { return p.peer == 3 && p.event == CMA_EVENT_RECEIVE; });
    };
    Pump(0, 65);    // the call and what the driver takes in before the engine reads
    Pump(100);
    EXPECT_LE(receives(), 64);
    const int taken = 150;
    for (int i = 0; i < taken; ++i) {
        uint32_t ready = 0;
        for (int w = 0; w < 500 && d.ctrl(3, CMA_CTRL_RECV_LENGTH, &ready) != 0; ++w)
            Pump(20);
        ASSERT_EQ(Take(d, 3), "frame " + std::to_string(i));
    }
    Pump(0, 1 + taken);
    EXPECT_GE(receives(), taken);
    ASSERT_EQ(d.close(3), 0);
    ASSERT_EQ(d.close(1), 0);
    Pump(100);
    EXPECT_LE(receives(), frames);
    ASSERT_FALSE(m_events.empty());
    int after = 0;
    bool closed = false;
    for (const Posted& p : m_events) {
        if (p.peer != 3)
            continue;
        after += closed;
        closed = closed || p.event == CMA_EVENT_CLOSE;
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(after, 0) << "events for the number after its close";
    EXPECT_EQ(d.ports(), 0);
}

TEST_F(CmaLineTest, TcpOnlyReachesTheLoopbackAddress)
{
    const Driver& d = Tcp();
    EXPECT_EQ(d.open(2, Window(), "192.0.2.1", "80", ""), -1);
    EXPECT_EQ(d.listen(1, Window(), "127.0.0.1", "0", ""), -1);
    EXPECT_EQ(d.listen(1, Window(), "127.0.0.1", "port", ""), -1);
    // A port number out of range or with more than digits names no port (and never another).
    for (const char* address : {"70000", "65536", "12ab", "", "-80", "000080000"}) {
        EXPECT_EQ(d.open(2, Window(), "127.0.0.1", address, ""), -1) << address;
        EXPECT_EQ(d.listen(1, Window(), "127.0.0.1", address, ""), -1) << address;
    }
    EXPECT_EQ(d.ports(), 0);
}

} // namespace
