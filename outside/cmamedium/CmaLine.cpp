// The carrying line of the stand-in drivers: a loopback line inside the driver (STANDIN_LINE 1)
// or TCP on the loopback address (STANDIN_LINE 2). The rules both follow are in CmaLine.h.
//
// Every number the engine names is one port. Ports are shared with the driver's own threads
// (TCP only: one accepting thread per listening port, one reading and one writing thread per
// open port), so every port field is read and written under g_lock. Each thread holds the
// port it serves, so a port outlives its threads; a socket is closed when the last of the
// port and its threads lets go of it. Events are posted, never sent, and always under g_lock
// after the port's state has been looked at, so no event follows a port's close. No thread
// waits for anything while it holds g_lock, and the engine's calls never wait for the line.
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

struct Port;

// A socket shared by a port and its threads; closed when the last of them lets go.
struct Sock {
    SOCKET s;
    explicit Sock(SOCKET socket) : s(socket) {}
    ~Sock() { closesocket(s); }
    Sock(const Sock&) = delete;
    Sock& operator=(const Sock&) = delete;
};
typedef std::shared_ptr<Sock> SockRef;

struct Call {
    std::weak_ptr<Port> caller;      // loopback: the calling port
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
    size_t inboxBytes = 0;
    uint32_t errorBits = 0;
    bool held = false;
    std::vector<uint8_t> heldFrame;
    int other = 0;                   // loopback: the other end
    std::deque<Call> calls;          // listening: calls not yet accepted
    SockRef sock;                    // TCP: connection or listening socket; empty once closed
    std::deque<std::vector<uint8_t>> outbox;   // TCP: sent frames the writer has not taken
    int unreported = 0;              // TCP: accepted sends not yet reported (rule 2)
    HANDLE room = nullptr;           // TCP: wakes the reading thread (room in the inbox, close)
    HANDLE frames = nullptr;         // TCP: wakes the writing thread (a frame to send, close)
    HANDLE acceptEvent = nullptr;    // TCP, listening: an incoming connection
    int greeting = 0;                // TCP, listening: callers whose hello is still awaited
    bool hasFarMid = false;
    uint8_t farMid[CMA_MACHINE_ID_SIZE] = {};
    std::string farDesc;

    Port() = default;
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;
    ~Port()
    {
        DropCalls();
        if (room)
            CloseHandle(room);
        if (frames)
            CloseHandle(frames);
        if (acceptEvent)
            WSACloseEvent(acceptEvent);
    }
    void DropCalls()
    {
        for (Call& call : calls) {
            if (call.socket != INVALID_SOCKET)
                closesocket(call.socket);
            if (call.atom)
                GlobalDeleteAtom(call.atom);
        }
        calls.clear();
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

bool Post(const Port& port, int event, unsigned high = 0)
{
    return PostMessageA(port.window, g_message, static_cast<WPARAM>(port.peer & 0xFFFF),
                        static_cast<LPARAM>((high << 16) | static_cast<unsigned>(event))) != FALSE;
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

// Puts a received frame into the port's inbox with its receive event (rule 1). A frame whose
// event cannot be posted is dropped, so that every frame waiting has its own event. Lock held.
void Arrive(Port& port, std::vector<uint8_t> frame)
{
    if (port.knobs.recvAbort) {
        Post(port, CMA_EVENT_RECVABORT);
        return;
    }
    port.inboxBytes += frame.size();
    port.inbox.push_back(std::move(frame));
    if (!Post(port, CMA_EVENT_RECEIVE)) {
        port.inboxBytes -= port.inbox.back().size();
        port.inbox.pop_back();
    }
}

// Every send accepted on the port and not yet reported ends as a send abort (rule 2), before
// the port's close event. Lock held.
void AbortSends(Port& port)
{
    int n = port.unreported + (port.held ? 1 : 0);
    port.unreported = 0;
    port.outbox.clear();
    port.held = false;
    port.heldFrame.clear();
    for (int i = 0; i < n; ++i)
        Post(port, CMA_EVENT_SENDABORT);
}

// ---- TCP -----------------------------------------------------------------------------------

const char kHello[4] = {'T', 'O', 'V', 'L'};

// A port number as the address text gives it: decimal digits only, 1 to 65535; else 0.
int PortNumber(const std::string& address)
{
    if (address.empty() || address.size() > 5 ||
        address.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    int number = std::atoi(address.c_str());
    return number <= 65535 ? number : 0;
}

// A reading thread stops taking frames in while this many wait for the engine; the far end's
// sends then wait on the line.
const size_t kInboxFrames = 64, kInboxBytes = 32 * 1024 * 1024, kChunk = 64 * 1024;

// A listening port reads at most this many callers' hellos at a time; further callers are let
// go at once.
const int kGreetings = 8;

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

// Reads a frame of the announced length; the buffer grows with what has arrived, so a length
// announced by a far end that then sends nothing costs nothing.
bool RecvFrame(SOCKET s, uint32_t length, std::vector<uint8_t>& frame)
{
    frame.clear();
    while (frame.size() < length) {
        size_t at = frame.size();
        size_t chunk = length - at < kChunk ? length - at : kChunk;
        frame.resize(at + chunk);
        if (!RecvAll(s, frame.data() + at, chunk))
            return false;
    }
    return true;
}

std::string OwnDescription(const Knobs&)
{
    return "TCP line";
}

// Each end sends its hello (machine identifier and description) and reads the other's. The
// calling end sends first; the listening end answers with its own hello only when the engine
// takes the call, and that answer completes the caller's open. A silent or garbled other end
// fails within the receive time-out.
bool SendHello(SOCKET s, const Knobs& knobs)
{
    BOOL noDelay = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    std::string desc = OwnDescription(knobs);
    std::vector<uint8_t> hello(4 + CMA_MACHINE_ID_SIZE + 2 + desc.size());
    std::memcpy(&hello[0], kHello, 4);
    {
        Lock lock;
        std::memcpy(&hello[4], g_machineId, CMA_MACHINE_ID_SIZE);
    }
    hello[4 + CMA_MACHINE_ID_SIZE] = static_cast<uint8_t>(desc.size() >> 8);
    hello[5 + CMA_MACHINE_ID_SIZE] = static_cast<uint8_t>(desc.size());
    if (!desc.empty())
        std::memcpy(&hello[6 + CMA_MACHINE_ID_SIZE], desc.data(), desc.size());
    return SendAll(s, hello.data(), hello.size());
}

bool ReadHello(SOCKET s, uint8_t* farMid, std::string& farDesc)
{
    DWORD timeout = 10000;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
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

// Ends an open TCP port's connection: its threads wake and leave, and the socket closes when
// the last of them lets go. Lock held.
void Disconnect(Port& port)
{
    if (port.sock)
        shutdown(port.sock->s, SD_BOTH);
    port.sock.reset();
    if (port.room)
        SetEvent(port.room);
    if (port.frames)
        SetEvent(port.frames);
}

bool StartThread(LPTHREAD_START_ROUTINE routine, const PortRef& port)
{
    PortRef* argument = new PortRef(port);
    HANDLE thread = CreateThread(nullptr, 0, routine, argument, 0, nullptr);
    if (!thread) {
        delete argument;
        return false;
    }
    CloseHandle(thread);
    return true;
}

DWORD WINAPI ReaderThread(void* argument)
{
    PortRef port = *static_cast<PortRef*>(argument);
    delete static_cast<PortRef*>(argument);
    SockRef sock;
    {
        Lock lock;
        sock = port->sock;
    }
    if (!sock)
        return 0;
    for (;;) {
        // Room first: frames wait on the line, not in memory, while the engine is behind.
        bool cut = false;
        for (;;) {
            {
                Lock lock;
                if (port->state != Port::Open)
                    return 0;
                cut = !port->sock;   // the writing thread found the line broken
                if (cut || (port->inbox.size() < kInboxFrames && port->inboxBytes < kInboxBytes))
                    break;
            }
            WaitForSingleObject(port->room, INFINITE);
        }
        if (cut)
            break;
        uint8_t head[4];
        if (!RecvAll(sock->s, head, sizeof head))
            break;
        uint32_t length = (uint32_t(head[0]) << 24) | (uint32_t(head[1]) << 16) |
                          (uint32_t(head[2]) << 8) | head[3];
        std::vector<uint8_t> frame;
        if (length > CMA_LINE_MAX_FRAME || !RecvFrame(sock->s, length, frame))
            break;
        Lock lock;
        if (port->state != Port::Open)
            return 0;
        Arrive(*port, std::move(frame));
    }
    Lock lock;
    if (port->state == Port::Open) {
        // The other end hung up, broke the framing, or the line broke: the path closes from
        // the other side, and the connection is let go at once.
        port->state = Port::Closed;
        AbortSends(*port);
        Post(*port, CMA_EVENT_CLOSE);
        Disconnect(*port);
    }
    return 0;
}

// Writes the frames the engine sent, in order, and reports each one (rule 2). A far end that
// does not read holds this thread, never the engine.
DWORD WINAPI WriterThread(void* argument)
{
    PortRef port = *static_cast<PortRef*>(argument);
    delete static_cast<PortRef*>(argument);
    for (;;) {
        std::vector<uint8_t> wire;
        SockRef sock;
        {
            Lock lock;
            if (port->state != Port::Open)
                return 0;
            if (!port->outbox.empty()) {
                std::vector<uint8_t>& frame = port->outbox.front();
                uint32_t n = static_cast<uint32_t>(frame.size());
                wire.resize(4 + frame.size());
                wire[0] = uint8_t(n >> 24), wire[1] = uint8_t(n >> 16), wire[2] = uint8_t(n >> 8),
                wire[3] = uint8_t(n);
                if (n)
                    std::memcpy(&wire[4], frame.data(), n);
                port->outbox.pop_front();
                sock = port->sock;
            }
        }
        if (!sock) {
            WaitForSingleObject(port->frames, INFINITE);
            continue;
        }
        bool sent = SendAll(sock->s, wire.data(), wire.size());
        Lock lock;
        if (port->state != Port::Open)
            return 0;   // its close has reported the send as aborted
        if (port->unreported > 0) {
            --port->unreported;
            if (!sent)
                port->errorBits |= kSendError;
            Post(*port, sent ? CMA_EVENT_TRANSMIT : CMA_EVENT_ERROR);
        }
        if (!sent) {
            // Part of a frame may be on the line: the framing is lost, so the connection ends
            // and the reading thread reports the close.
            Disconnect(*port);
            return 0;
        }
    }
}

// Starts the reading and writing threads of a port that has just become open. Lock held.
bool StartOpen(const PortRef& port, SOCKET s)
{
    port->sock = std::make_shared<Sock>(s);
    port->room = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    port->frames = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    port->state = Port::Open;
    if (!port->room || !port->frames || !StartThread(ReaderThread, port) || !StartThread(WriterThread, port)) {
        port->state = Port::Failed;
        Disconnect(*port);
        return false;
    }
    return true;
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
        to.sin_port = htons(static_cast<u_short>(PortNumber(port->address)));
        knobs = port->knobs;
    }
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    uint8_t farMid[CMA_MACHINE_ID_SIZE];
    std::string farDesc;
    bool ok = s != INVALID_SOCKET && connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
              SendHello(s, knobs) && ReadHello(s, farMid, farDesc);
    Lock lock;
    if (!ok || port->state != Port::Opening) {
        if (s != INVALID_SOCKET)
            closesocket(s);
        if (!ok && port->state == Port::Opening) {
            port->state = Port::Failed;
            port->errorBits |= kNoAnswer;
            Post(*port, CMA_EVENT_ERROR);
        }
        return 0;
    }
    port->hasFarMid = true;
    std::memcpy(port->farMid, farMid, sizeof farMid);
    port->farDesc = farDesc;
    if (!StartOpen(port, s)) {
        port->errorBits |= kNoAnswer;
        Post(*port, CMA_EVENT_ERROR);
        return 0;
    }
    Post(*port, CMA_EVENT_OPEN);
    return 0;
}

// A connection taken in by a listening port, until its caller's hello has been read.
struct Greeting {
    PortRef port;
    SOCKET s;
    unsigned short from;
};

// Reads one caller's hello and hands the call to the engine. Each caller has its own thread,
// so a caller that stays silent holds up no other.
DWORD WINAPI GreetThread(void* argument)
{
    std::unique_ptr<Greeting> greeting(static_cast<Greeting*>(argument));
    const PortRef& port = greeting->port;
    Call call;
    call.socket = greeting->s;
    bool ok = ReadHello(call.socket, call.mid, call.desc);
    char name[64];
    std::snprintf(name, sizeof name, "127.0.0.1:%u", static_cast<unsigned>(greeting->from));
    Lock lock;
    --port->greeting;
    if (!ok || port->state != Port::Listening) {
        closesocket(call.socket);
        return 0;
    }
    call.atom = GlobalAddAtomA(name);
    port->calls.push_back(call);
    if (!Post(*port, CMA_EVENT_CALLED, call.atom)) {
        port->calls.pop_back();
        closesocket(call.socket);
        if (call.atom)
            GlobalDeleteAtom(call.atom);
    }
    return 0;
}

// Takes incoming connections of a listening port. The listening socket is touched only under
// g_lock while the port listens, so the port's close can close it at once.
DWORD WINAPI AcceptThread(void* argument)
{
    PortRef port = *static_cast<PortRef*>(argument);
    delete static_cast<PortRef*>(argument);
    for (;;) {
        WaitForSingleObject(port->acceptEvent, INFINITE);
        sockaddr_in from = {};
        int fromLength = sizeof from;
        SOCKET s;
        bool room;
        {
            Lock lock;
            if (port->state != Port::Listening || !port->sock)
                return 0;
            WSANETWORKEVENTS events;
            WSAEnumNetworkEvents(port->sock->s, port->acceptEvent, &events);
            s = accept(port->sock->s, reinterpret_cast<sockaddr*>(&from), &fromLength);
            room = port->greeting < kGreetings;
            if (s != INVALID_SOCKET && room)
                ++port->greeting;
        }
        if (s == INVALID_SOCKET)
            continue;
        if (!room) {
            closesocket(s);   // too many callers that have not said who they are
            continue;
        }
        // An accepted socket inherits the listening socket's event selection: undo it.
        WSAEventSelect(s, nullptr, 0);
        u_long blocking = 0;
        ioctlsocket(s, FIONBIO, &blocking);
        Greeting* greeting = new Greeting{port, s, ntohs(from.sin_port)};
        HANDLE thread = CreateThread(nullptr, 0, GreetThread, greeting, 0, nullptr);
        if (thread) {
            CloseHandle(thread);
        } else {
            delete greeting;
            closesocket(s);
            Lock lock;
            --port->greeting;
        }
    }
}

bool LoopbackHost(const char* device)
{
    std::string host = device ? device : "";
    return host.empty() || host == "localhost" || host.compare(0, 4, "127.") == 0;
}

int TcpListen(const PortRef& port)
{
    int number = PortNumber(port->address);
    if (number == 0)
        return -1;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return -1;
    port->sock = std::make_shared<Sock>(s);
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(static_cast<u_short>(number));
    port->acceptEvent = WSACreateEvent();
    if (bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(s, 8) != 0 ||
        port->acceptEvent == WSA_INVALID_EVENT ||
        WSAEventSelect(s, port->acceptEvent, FD_ACCEPT) != 0 || !StartThread(AcceptThread, port)) {
        port->sock.reset();
        return -1;
    }
    return 0;
}

// ---- carrying a frame ----------------------------------------------------------------------

// Hands a sent frame to the line (rule 2: its report follows). Lock held.
void Carry(const PortRef& port, std::vector<uint8_t> frame)
{
    if (kTcp) {
        // The writing thread sends it and reports it: the engine never waits for the line.
        port->outbox.push_back(std::move(frame));
        ++port->unreported;
        SetEvent(port->frames);
        return;
    }
    PortRef other = Find(port->other);
    if (!Live(other) || other->other != port->peer) {
        port->errorBits |= kCut;
        Post(*port, CMA_EVENT_ERROR);
        return;
    }
    Arrive(*other, std::move(frame));
    Post(*port, CMA_EVENT_TRANSMIT);
}

// Ends an open port from this side: the other end hears the hang-up. Lock held.
void HangUp(const PortRef& port)
{
    AbortSends(*port);
    if (kTcp) {
        Disconnect(*port);
    } else {
        PortRef other = Find(port->other);
        if (Live(other) && other->other == port->peer) {
            other->state = Port::Closed;
            AbortSends(*other);
            Post(*other, CMA_EVENT_CLOSE);
        }
    }
    port->state = Port::Closed;
}

// Ends a listening port: calls not yet taken are let go, and a loopback caller still waiting
// for one of them hears that no one answers (rule 6). Lock held.
void StopListening(const PortRef& port)
{
    for (Call& call : port->calls) {
        PortRef caller = call.caller.lock();
        if (caller && caller->state == Port::Opening) {
            caller->state = Port::Failed;
            caller->errorBits |= kNoAnswer;
            Post(*caller, CMA_EVENT_ERROR);
        }
    }
    port->DropCalls();
    port->sock.reset();   // the listening socket closes at once: the address is free again
    if (port->acceptEvent)
        SetEvent(port->acceptEvent);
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
    if (kTcp && (!LoopbackHost(device) || PortNumber(where) == 0))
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
            port->state = Port::Closed;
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
        if (!StartThread(ConnectThread, port)) {
            g_ports.erase(peer);
            return -1;
        }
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
    call.caller = port;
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
            // The answer completes the caller's open; a caller that has gone meanwhile is
            // heard as the accepted number's close.
            SendHello(call.socket, listener->knobs);
            PortRef port = NewPort(newPeer, listener->window, listener->knobs, Port::Opening);
            port->hasFarMid = true;
            std::memcpy(port->farMid, call.mid, sizeof call.mid);
            port->farDesc = call.desc;
            if (!StartOpen(port, call.socket)) {
                g_ports.erase(newPeer);
                return -1;
            }
            return 0;
        }
        PortRef caller = call.caller.lock();
        if (!caller || caller->state != Port::Opening || Find(caller->peer) != caller)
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
    if (!port)
        return -1;
    switch (code) {
    case CMA_CTRL_MACHINE_ID:
        if (!data)
            return -1;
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
        if (!data)
            return -1;
        std::string text = port->knobs.hasDesc ? port->knobs.desc
                           : kTcp               ? port->farDesc
                                                : "Loopback line " + port->address;
        text = text.substr(0, CMA_DESCRIPTION_SIZE - 1);
        std::memcpy(data, text.c_str(), text.size() + 1);
        return 0;
    }
    case CMA_CTRL_RECV_LENGTH: {
        if (!data || port->inbox.empty())
            return -1;
        uint32_t length = static_cast<uint32_t>(port->inbox.front().size());
        std::memcpy(data, &length, sizeof length);
        return 0;
    }
    case CMA_CTRL_STOP_SEND:
        // Only a send that has not gone to the line yet can be stopped.
        if (port->held) {
            port->held = false;
            port->heldFrame.clear();
            return 0;
        }
        if (kTcp && !port->outbox.empty() && port->unreported > 0) {
            port->outbox.pop_back();
            --port->unreported;
            return 0;
        }
        return -1;
    case CMA_CTRL_ERROR_BITS:
        if (!data)
            return -1;
        std::memcpy(data, &port->errorBits, sizeof port->errorBits);
        return 0;
    case CMA_CTRL_CLEAR_ERROR:
        port->errorBits = 0;   // the area is not looked at; it may be absent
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
    port->inboxBytes -= frame.size();
    if (port->room)
        SetEvent(port->room);   // room for the reading thread
    // The frame goes whatever was asked (its event has been used); a buffer too small for it
    // is a failed receive, never a cut frame.
    if (static_cast<size_t>(wanted) < frame.size())
        return -1;
    if (!frame.empty())
        std::memcpy(buffer, frame.data(), frame.size());
    return static_cast<int>(frame.size());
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
        StopListening(port);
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
    port->inboxBytes += static_cast<size_t>(length);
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
        else if (port->state == Port::Listening)
            StopListening(port);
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
    std::vector<uint8_t> frame = std::move(port->heldFrame);
    port->heldFrame.clear();
    Carry(port, std::move(frame));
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
