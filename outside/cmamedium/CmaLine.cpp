// The carrying line of the stand-in drivers: a loopback line inside the driver (STANDIN_LINE 1)
// or TCP on the loopback address (STANDIN_LINE 2). The rules both follow are in CmaLine.h.
//
// Every number the engine names is one port. Ports are shared with the driver's own threads
// (TCP only: one accepting thread per listening port, one reading thread per open port), so
// every port field is read and written under g_lock. Events are posted, never sent, so no
// thread waits for the engine.
#ifdef STANDIN_LINE

#define CMA_BUILD
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CmaLineHooks.h"

namespace {

const bool kTcp = STANDIN_LINE == 2;

enum { kNoAnswer = 0x0004, kCut = 0x0040, kSendError = 0x0800 };

struct Knobs {
    enum Open { OpenOk, OpenNever, OpenRefuse, OpenError } open = OpenOk;
    uint32_t openBits = 0;
    enum Send { SendOk, SendHold, SendAbort, SendError, SendHangup } send = SendOk;
    uint32_t sendBits = 0;
    bool recvAbort = false;
    int accept = 0;   // 0 answer 0, 1 nothing to accept (-8), 2 refuse (-3)
    bool hasMid = false;
    uint8_t mid[CMA_MACHINE_ID_SIZE] = {};
    bool hasDesc = false;
    std::string desc;
};

struct Call {
    int caller = 0;                  // loopback: the calling number
    SOCKET socket = INVALID_SOCKET;  // TCP: the accepted connection
    uint8_t mid[CMA_MACHINE_ID_SIZE] = {};
    std::string desc;
    ATOM atom = 0;
};

struct Port {
    enum State { Opening, Open, Listening, Closed, Failed } state = Opening;
    int peer = 0;
    HWND window = nullptr;
    Knobs knobs;
    std::string address;
    std::deque<std::vector<uint8_t>> inbox;
    uint32_t errorBits = 0;
    bool held = false;
    std::vector<uint8_t> heldFrame;
    int other = 0;                   // loopback: the other end
    std::deque<Call> calls;          // listening: calls not yet accepted
    SOCKET socket = INVALID_SOCKET;  // TCP: connection or listening socket
    bool hasFarMid = false;
    uint8_t farMid[CMA_MACHINE_ID_SIZE] = {};
    std::string farDesc;

    ~Port()
    {
        if (socket != INVALID_SOCKET)
            closesocket(socket);
        for (Call& call : calls) {
            if (call.socket != INVALID_SOCKET)
                closesocket(call.socket);
            if (call.atom)
                GlobalDeleteAtom(call.atom);
        }
    }
};

typedef std::shared_ptr<Port> PortRef;

CRITICAL_SECTION g_lock;
bool g_ready = false;
UINT g_message = 0;
uint8_t g_machineId[CMA_MACHINE_ID_SIZE];
std::map<int, PortRef> g_ports;

struct Lock {
    Lock() { EnterCriticalSection(&g_lock); }
    ~Lock() { LeaveCriticalSection(&g_lock); }
};

void Post(const Port& port, int event, unsigned high = 0)
{
    PostMessageA(port.window, g_message, static_cast<WPARAM>(port.peer & 0xFFFF),
                 static_cast<LPARAM>((high << 16) | static_cast<unsigned>(event)));
}

PortRef Find(int peer)
{
    auto it = g_ports.find(peer);
    return it == g_ports.end() ? PortRef() : it->second;
}

bool Live(const PortRef& port)
{
    return port && port->state != Port::Closed && port->state != Port::Failed;
}

bool ParseHex(const std::string& text, uint32_t& value)
{
    if (text.empty() || text.size() > 10)
        return false;
    char* end = nullptr;
    unsigned long v = std::strtoul(text.c_str(), &end, 16);
    if (*end)
        return false;
    value = static_cast<uint32_t>(v);
    return true;
}

Knobs ParseKnobs(const char* parameters)
{
    Knobs knobs;
    std::string text = parameters ? parameters : "";
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find(';', at);
        if (end == std::string::npos)
            end = text.size();
        std::string pair = text.substr(at, end - at);
        at = end + 1;
        size_t eq = pair.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = pair.substr(0, eq), value = pair.substr(eq + 1);
        std::string word = value.substr(0, value.find(':'));
        std::string bits = value.find(':') == std::string::npos ? "" : value.substr(value.find(':') + 1);
        if (key == "open") {
            if (word == "never")
                knobs.open = Knobs::OpenNever;
            else if (word == "refuse")
                knobs.open = Knobs::OpenRefuse;
            else if (word == "error" && ParseHex(bits, knobs.openBits))
                knobs.open = Knobs::OpenError;
        } else if (key == "send") {
            if (word == "hold")
                knobs.send = Knobs::SendHold;
            else if (word == "abort")
                knobs.send = Knobs::SendAbort;
            else if (word == "hangup")
                knobs.send = Knobs::SendHangup;
            else if (word == "error" && ParseHex(bits, knobs.sendBits))
                knobs.send = Knobs::SendError;
        } else if (key == "recv") {
            knobs.recvAbort = word == "abort";
        } else if (key == "accept") {
            knobs.accept = word == "none" ? 1 : word == "refuse" ? 2 : 0;
        } else if (key == "mid" && value.size() == 2 * CMA_MACHINE_ID_SIZE) {
            bool ok = true;
            for (int i = 0; i < CMA_MACHINE_ID_SIZE && ok; ++i) {
                uint32_t byte = 0;
                ok = ParseHex(value.substr(2 * i, 2), byte);
                knobs.mid[i] = static_cast<uint8_t>(byte);
            }
            knobs.hasMid = ok;
        } else if (key == "desc") {
            knobs.hasDesc = true;
            knobs.desc = value.substr(0, CMA_DESCRIPTION_SIZE - 1);
        }
    }
    return knobs;
}

// A new port for a number, replacing whatever the driver still kept under it.
PortRef NewPort(int peer, HWND window, const Knobs& knobs, Port::State state)
{
    PortRef port = std::make_shared<Port>();
    port->peer = peer;
    port->window = window;
    port->knobs = knobs;
    port->state = state;
    g_ports[peer] = port;
    return port;
}

// ---- TCP -----------------------------------------------------------------------------------

const char kHello[4] = {'T', 'O', 'V', 'L'};

bool SendAll(SOCKET s, const uint8_t* data, size_t length)
{
    while (length > 0) {
        int chunk = length > 0x40000000 ? 0x40000000 : static_cast<int>(length);
        int n = send(s, reinterpret_cast<const char*>(data), chunk, 0);
        if (n <= 0)
            return false;
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool RecvAll(SOCKET s, uint8_t* data, size_t length)
{
    while (length > 0) {
        int chunk = length > 0x40000000 ? 0x40000000 : static_cast<int>(length);
        int n = recv(s, reinterpret_cast<char*>(data), chunk, 0);
        if (n <= 0)
            return false;
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

std::string OwnDescription(const Knobs&)
{
    return "TCP line";
}

// Both ends send their hello (machine identifier and description) and read the other's; a
// silent or garbled other end fails within the receive time-out.
bool Handshake(SOCKET s, const Knobs& knobs, uint8_t* farMid, std::string& farDesc)
{
    DWORD timeout = 10000;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    BOOL noDelay = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    std::string desc = OwnDescription(knobs);
    std::vector<uint8_t> hello(kHello, kHello + 4);
    uint8_t mid[CMA_MACHINE_ID_SIZE];
    {
        Lock lock;
        std::memcpy(mid, g_machineId, sizeof mid);
    }
    hello.insert(hello.end(), mid, mid + CMA_MACHINE_ID_SIZE);
    hello.push_back(static_cast<uint8_t>(desc.size() >> 8));
    hello.push_back(static_cast<uint8_t>(desc.size()));
    hello.insert(hello.end(), desc.begin(), desc.end());
    if (!SendAll(s, hello.data(), hello.size()))
        return false;
    uint8_t head[4 + CMA_MACHINE_ID_SIZE + 2];
    if (!RecvAll(s, head, sizeof head) || std::memcmp(head, kHello, 4) != 0)
        return false;
    std::memcpy(farMid, head + 4, CMA_MACHINE_ID_SIZE);
    size_t length = (static_cast<size_t>(head[12]) << 8) | head[13];
    if (length >= CMA_DESCRIPTION_SIZE)
        return false;
    std::vector<uint8_t> text(length);
    if (length && !RecvAll(s, text.data(), length))
        return false;
    farDesc.assign(text.begin(), text.end());
    timeout = 0;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    return true;
}

DWORD WINAPI ReaderThread(void* argument)
{
    PortRef port = *static_cast<PortRef*>(argument);
    delete static_cast<PortRef*>(argument);
    SOCKET s;
    {
        Lock lock;
        s = port->socket;
    }
    for (;;) {
        uint8_t head[4];
        if (!RecvAll(s, head, sizeof head))
            break;
        uint32_t length = (uint32_t(head[0]) << 24) | (uint32_t(head[1]) << 16) |
                          (uint32_t(head[2]) << 8) | head[3];
        if (length > CMA_LINE_MAX_FRAME)
            break;
        std::vector<uint8_t> frame(length);
        if (length && !RecvAll(s, frame.data(), length))
            break;
        Lock lock;
        if (port->state != Port::Open)
            return 0;
        if (port->knobs.recvAbort) {
            Post(*port, CMA_EVENT_RECVABORT);
        } else {
            port->inbox.push_back(std::move(frame));
            Post(*port, CMA_EVENT_RECEIVE);
        }
    }
    Lock lock;
    if (port->state == Port::Open) {
        // The other end hung up (or the line broke): the path closes from the other side.
        port->state = Port::Closed;
        Post(*port, CMA_EVENT_CLOSE);
    }
    return 0;
}

void StartThread(LPTHREAD_START_ROUTINE routine, const PortRef& port)
{
    PortRef* argument = new PortRef(port);
    HANDLE thread = CreateThread(nullptr, 0, routine, argument, 0, nullptr);
    if (thread)
        CloseHandle(thread);
    else
        delete argument;
}

DWORD WINAPI ConnectThread(void* argument)
{
    PortRef port = *static_cast<PortRef*>(argument);
    delete static_cast<PortRef*>(argument);
    sockaddr_in to = {};
    Knobs knobs;
    {
        Lock lock;
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<u_short>(std::atoi(port->address.c_str())));
        knobs = port->knobs;
    }
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    uint8_t farMid[CMA_MACHINE_ID_SIZE];
    std::string farDesc;
    bool ok = s != INVALID_SOCKET && connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
              Handshake(s, knobs, farMid, farDesc);
    Lock lock;
    if (!ok || port->state != Port::Opening || g_ports[port->peer] != port) {
        if (s != INVALID_SOCKET)
            closesocket(s);
        if (!ok && port->state == Port::Opening && g_ports[port->peer] == port) {
            port->state = Port::Failed;
            port->errorBits |= kNoAnswer;
            Post(*port, CMA_EVENT_ERROR);
        }
        return 0;
    }
    port->socket = s;
    port->hasFarMid = true;
    std::memcpy(port->farMid, farMid, sizeof farMid);
    port->farDesc = farDesc;
    port->state = Port::Open;
    StartThread(ReaderThread, port);
    Post(*port, CMA_EVENT_OPEN);
    return 0;
}

DWORD WINAPI AcceptThread(void* argument)
{
    PortRef port = *static_cast<PortRef*>(argument);
    delete static_cast<PortRef*>(argument);
    SOCKET listening;
    Knobs knobs;
    {
        Lock lock;
        listening = port->socket;
        knobs = port->knobs;
    }
    for (;;) {
        sockaddr_in from = {};
        int fromLength = sizeof from;
        SOCKET s = accept(listening, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (s == INVALID_SOCKET)
            return 0;
        Call call;
        call.socket = s;
        if (!Handshake(s, knobs, call.mid, call.desc)) {
            closesocket(s);
            continue;
        }
        char name[64];
        std::snprintf(name, sizeof name, "127.0.0.1:%u", static_cast<unsigned>(ntohs(from.sin_port)));
        Lock lock;
        if (port->state != Port::Listening) {
            closesocket(s);
            return 0;
        }
        call.atom = GlobalAddAtomA(name);
        port->calls.push_back(call);
        Post(*port, CMA_EVENT_CALLED, call.atom);
    }
}

bool LoopbackHost(const char* device)
{
    std::string host = device ? device : "";
    return host.empty() || host == "localhost" || host.compare(0, 4, "127.") == 0;
}

int TcpListen(const PortRef& port)
{
    int number = std::atoi(port->address.c_str());
    if (number <= 0 || number > 65535)
        return -1;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return -1;
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(static_cast<u_short>(number));
    if (bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(s, 8) != 0) {
        closesocket(s);
        return -1;
    }
    port->socket = s;
    StartThread(AcceptThread, port);
    return 0;
}

// ---- carrying a frame ----------------------------------------------------------------------

// Hands a sent frame to the line and reports it (rule 2). Called with the lock held.
void Carry(const PortRef& port, std::vector<uint8_t> frame)
{
    if (kTcp) {
        std::vector<uint8_t> wire(4 + frame.size());
        uint32_t n = static_cast<uint32_t>(frame.size());
        wire[0] = uint8_t(n >> 24), wire[1] = uint8_t(n >> 16), wire[2] = uint8_t(n >> 8), wire[3] = uint8_t(n);
        if (!frame.empty())
            std::memcpy(&wire[4], frame.data(), frame.size());
        // Sending blocks only while the other reader is behind; it never waits for the engine.
        // The lock is left meanwhile, so this end's own reader goes on taking frames in.
        SOCKET s = port->socket;
        LeaveCriticalSection(&g_lock);
        bool sent = SendAll(s, wire.data(), wire.size());
        EnterCriticalSection(&g_lock);
        if (!sent) {
            port->errorBits |= kSendError;
            Post(*port, CMA_EVENT_ERROR);
            return;
        }
        Post(*port, CMA_EVENT_TRANSMIT);
        return;
    }
    PortRef other = Find(port->other);
    if (!Live(other) || other->other != port->peer) {
        port->errorBits |= kCut;
        Post(*port, CMA_EVENT_ERROR);
        return;
    }
    if (other->knobs.recvAbort) {
        Post(*other, CMA_EVENT_RECVABORT);
    } else {
        other->inbox.push_back(std::move(frame));
        Post(*other, CMA_EVENT_RECEIVE);
    }
    Post(*port, CMA_EVENT_TRANSMIT);
}

// Ends an open port from this side: the other end hears the hang-up. Lock held.
void HangUp(const PortRef& port)
{
    if (kTcp) {
        if (port->socket != INVALID_SOCKET)
            shutdown(port->socket, SD_BOTH);
    } else {
        PortRef other = Find(port->other);
        if (Live(other) && other->other == port->peer) {
            other->state = Port::Closed;
            Post(*other, CMA_EVENT_CLOSE);
        }
    }
    port->state = Port::Closed;
}

} // namespace

int LineInit(const uint8_t* machineId)
{
    if (!g_ready) {
        InitializeCriticalSection(&g_lock);
        g_message = RegisterWindowMessageA("VEMOMSG_CMA_NOTIFY");
        if (kTcp) {
            WSADATA data;
            if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
                return CMA_INIT_FAILED;
        }
        g_ready = true;
    }
    Lock lock;
    if (machineId)
        std::memcpy(g_machineId, machineId, sizeof g_machineId);
    return 0;
}

int LineOpen(int peer, CmaWindow window, const char* device, const char* address,
             const char* parameters, bool listen)
{
    if (!g_ready)
        return -1;
    Lock lock;
    Knobs knobs = ParseKnobs(parameters);
    std::string where = address ? address : "";
    if (Live(Find(peer)))
        return -1;   // the number is in use
    if (kTcp && !LoopbackHost(device))
        return -1;
    HWND hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
    if (listen) {
        if (!kTcp) {
            for (auto& entry : g_ports)
                if (entry.second->state == Port::Listening && entry.second->address == where)
                    return -1;
        }
        PortRef port = NewPort(peer, hwnd, knobs, Port::Listening);
        port->address = where;
        if (kTcp && TcpListen(port) != 0) {
            g_ports.erase(peer);
            return -1;
        }
        return 0;
    }
    if (knobs.open == Knobs::OpenRefuse)
        return -1;
    PortRef port = NewPort(peer, hwnd, knobs, Port::Opening);
    port->address = where;
    if (knobs.open == Knobs::OpenNever)
        return 0;
    if (knobs.open == Knobs::OpenError) {
        port->state = Port::Failed;
        port->errorBits |= knobs.openBits;
        Post(*port, CMA_EVENT_ERROR);
        return 0;
    }
    if (kTcp) {
        StartThread(ConnectThread, port);
        return 0;
    }
    PortRef listener;
    for (auto& entry : g_ports)
        if (entry.second->state == Port::Listening && entry.second->address == where)
            listener = entry.second;
    if (!listener) {
        port->state = Port::Failed;
        port->errorBits |= kNoAnswer;
        Post(*port, CMA_EVENT_ERROR);
        return 0;
    }
    Call call;
    char name[300];
    std::snprintf(name, sizeof name, "loop:%.200s#%d", where.c_str(), peer);
    call.caller = peer;
    call.atom = GlobalAddAtomA(name);
    listener->calls.push_back(call);
    Post(*listener, CMA_EVENT_CALLED, call.atom);
    return 0;
}

int LineAccept(int listeningPeer, int newPeer)
{
    Lock lock;
    PortRef listener = Find(listeningPeer);
    if (!listener || listener->state != Port::Listening)
        return -1;
    if (listener->knobs.accept == 2)
        return -3;
    if (listener->knobs.accept == 1)
        return CMA_NOTHING_TO_ACCEPT;
    if (newPeer == listeningPeer || Live(Find(newPeer)))
        return -1;
    while (!listener->calls.empty()) {
        Call call = listener->calls.front();
        listener->calls.pop_front();
        if (call.atom)
            GlobalDeleteAtom(call.atom);
        if (kTcp) {
            PortRef port = NewPort(newPeer, listener->window, listener->knobs, Port::Open);
            port->socket = call.socket;
            port->hasFarMid = true;
            std::memcpy(port->farMid, call.mid, sizeof call.mid);
            port->farDesc = call.desc;
            StartThread(ReaderThread, port);
            return 0;
        }
        PortRef caller = Find(call.caller);
        if (!caller || caller->state != Port::Opening)
            continue;   // the caller gave up before the call was taken
        PortRef port = NewPort(newPeer, listener->window, listener->knobs, Port::Open);
        port->address = listener->address;
        port->other = caller->peer;
        caller->other = newPeer;
        caller->state = Port::Open;
        Post(*caller, CMA_EVENT_OPEN);
        return 0;
    }
    return CMA_NOTHING_TO_ACCEPT;
}

int LineCtrl(int peer, int code, void* data)
{
    Lock lock;
    PortRef port = Find(peer);
    if (!port || !data)
        return -1;
    switch (code) {
    case CMA_CTRL_MACHINE_ID:
        if (port->knobs.hasMid) {
            std::memcpy(data, port->knobs.mid, CMA_MACHINE_ID_SIZE);
        } else if (!kTcp && port->state == Port::Open) {
            std::memcpy(data, g_machineId, CMA_MACHINE_ID_SIZE);
        } else if (kTcp && port->hasFarMid) {
            std::memcpy(data, port->farMid, CMA_MACHINE_ID_SIZE);
        } else {
            return -1;
        }
        return 0;
    case CMA_CTRL_DESCRIPTION: {
        std::string text = port->knobs.hasDesc ? port->knobs.desc
                           : kTcp               ? port->farDesc
                                                : "Loopback line " + port->address;
        text = text.substr(0, CMA_DESCRIPTION_SIZE - 1);
        std::memcpy(data, text.c_str(), text.size() + 1);
        return 0;
    }
    case CMA_CTRL_RECV_LENGTH: {
        if (port->inbox.empty())
            return -1;
        uint32_t length = static_cast<uint32_t>(port->inbox.front().size());
        std::memcpy(data, &length, sizeof length);
        return 0;
    }
    case CMA_CTRL_STOP_SEND:
        if (!port->held)
            return -1;
        port->held = false;
        port->heldFrame.clear();
        return 0;
    case CMA_CTRL_ERROR_BITS:
        std::memcpy(data, &port->errorBits, sizeof port->errorBits);
        return 0;
    case CMA_CTRL_CLEAR_ERROR:
        port->errorBits = 0;
        return 0;
    default:
        return 0;
    }
}

int LineRecv(int peer, void* buffer, int wanted)
{
    Lock lock;
    PortRef port = Find(peer);
    if (!port || port->inbox.empty() || wanted < 0 || (!buffer && wanted > 0))
        return -1;
    std::vector<uint8_t> frame = std::move(port->inbox.front());
    port->inbox.pop_front();
    size_t n = static_cast<size_t>(wanted) < frame.size() ? static_cast<size_t>(wanted) : frame.size();
    if (n)
        std::memcpy(buffer, frame.data(), n);
    return static_cast<int>(n);
}

int LineSend(int peer, const void* data, int length)
{
    Lock lock;
    PortRef port = Find(peer);
    if (!port || port->state != Port::Open || port->held || length < 0 || length > CMA_LINE_MAX_FRAME ||
        (!data && length > 0))
        return -1;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> frame(bytes, bytes + length);
    switch (port->knobs.send) {
    case Knobs::SendHold:
        port->held = true;
        port->heldFrame = std::move(frame);
        break;
    case Knobs::SendAbort:
        Post(*port, CMA_EVENT_SENDABORT);
        break;
    case Knobs::SendError:
        port->errorBits |= port->knobs.sendBits;
        Post(*port, CMA_EVENT_ERROR);
        break;
    case Knobs::SendHangup:
        Post(*port, CMA_EVENT_SENDABORT);
        HangUp(port);
        Post(*port, CMA_EVENT_CLOSE);
        break;
    default:
        Carry(port, std::move(frame));
        break;
    }
    return length;
}

int LineClose(int peer)
{
    Lock lock;
    PortRef port = Find(peer);
    if (!port)
        return -1;
    switch (port->state) {
    case Port::Closed:
        // Its close has already been reported (other hang-up): that event answers this close.
        g_ports.erase(peer);
        return 0;
    case Port::Failed:
        g_ports.erase(peer);
        return -1;
    case Port::Listening:
        if (kTcp && port->socket != INVALID_SOCKET) {
            closesocket(port->socket);   // wakes the accepting thread
            port->socket = INVALID_SOCKET;
        }
        break;
    case Port::Open:
        HangUp(port);
        break;
    default:
        break;
    }
    port->state = Port::Closed;
    Post(*port, CMA_EVENT_CLOSE);
    g_ports.erase(peer);
    return 0;
}

extern "C" {

int CMA_CALL StandinDeliver(int32_t peer, const void* data, int32_t length)
{
    if (!g_ready || length < 0 || (!data && length > 0))
        return -1;
    Lock lock;
    PortRef port = Find(static_cast<int16_t>(peer & 0xFFFF));
    if (!Live(port))
        return -1;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    port->inbox.emplace_back(bytes, bytes + length);
    Post(*port, CMA_EVENT_RECEIVE);
    return 0;
}

int CMA_CALL StandinEvent(int32_t peer, int32_t event, uint32_t errorBits)
{
    if (!g_ready)
        return -1;
    Lock lock;
    PortRef port = Find(static_cast<int16_t>(peer & 0xFFFF));
    if (!port)
        return -1;
    if (event & CMA_EVENT_ERROR)
        port->errorBits |= errorBits;
    if ((event & 0x7FFF) == CMA_EVENT_CLOSE && Live(port)) {
        if (port->state == Port::Open)
            HangUp(port);
        port->state = Port::Closed;
    }
    Post(*port, event);
    return 0;
}

int CMA_CALL StandinRelease(int32_t peer)
{
    if (!g_ready)
        return -1;
    Lock lock;
    PortRef port = Find(static_cast<int16_t>(peer & 0xFFFF));
    if (!Live(port) || !port->held)
        return -1;
    port->held = false;
    Carry(port, std::move(port->heldFrame));
    port->heldFrame.clear();
    return 0;
}

int CMA_CALL StandinPorts(void)
{
    if (!g_ready)
        return 0;
    Lock lock;
    int n = 0;
    for (auto& entry : g_ports)
        n += Live(entry.second) ? 1 : 0;
    return n;
}

} // extern "C"

#endif // STANDIN_LINE
