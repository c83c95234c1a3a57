// tovpath: an application that works with peers and paths, for the main job and the engine
// tests. Every packet is printed as it goes; exit code 0 when every answer was as expected.
//   tovpath loop SERVER                 in one engine over the loopback line: a listening
//                                       peer and a calling peer, DCO (NOTIFY to every
//                                       application), DCG of the path, a SYN and an ASY to
//                                       server SERVER across the path, DCC (NOTIFY), UNLISTEN,
//                                       DCR of both peers
//   tovpath far MEDIUM HOST PORT SERVER to a peer listening on another engine: DCP, DCO,
//                                       DCG, SYN and ASY to that engine's server SERVER, DCC,
//                                       DCR
//   tovpath listen MEDIUM HOST PORT READYFILE
//                                       the other way round: DCP and LISTEN of a peer (READYFILE
//                                       written once the engine listens), a call from the far
//                                       side taken (NOTIFY of its path), the far side's hang-up
//                                       (NOTIFY of the close), UNLISTEN, DCR
//   tovpath bench MEDIUM HOST PORT SERVER SECONDS
//                                       NOR data commands of 1 KiB and 16 KiB to SERVER over a
//                                       path for SECONDS each; prints KiB/s of each
//   tovpath sink NAME IDFILE SECONDS    registers server NAME and takes every delivery for
//                                       SECONDS, answering the SYN and ASY ones
//   tovpath floor-recv PORT             the floor's receiving end: takes frames on PORT
//   tovpath floor-send PORT SECONDS     the floor: the same payloads, framed, over TCP with no
//                                       engine; prints KiB/s of each size
//   tovpath ceiling SECONDS             the platform's own cost of handing NORs of each size to
//                                       an application one at a time, with no engine: this
//                                       program does the engine's part of each delivery (a new
//                                       "B_" mapping of the packet's size, written, REQUEST
//                                       posted, closed at the ACK), a second one started as
//                                       "ceiling-app" the application's part; prints KiB/s of
//                                       each size, the most any engine can deliver here
#include <winsock2.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "TovClient.h"

using namespace tovclient;

namespace {

const DWORD kWait = 15000;
int g_tag = 1;

void Print(const std::string& s)
{
    std::printf("[path] %s\n", s.c_str());
    std::fflush(stdout);
}

bool Fail(const char* what)
{
    std::printf("[path] FAILED: %s\n", what);
    std::fflush(stdout);
    return false;
}

ClientPacket Make(uint16_t code, ClientAddress a0 = ClientAddress(), ClientAddress a1 = ClientAddress())
{
    ClientPacket p;
    p.code = code;
    p.addr[0] = a0;
    p.addr[1] = a1;
    return p;
}

// A request and the engine's answer to it.
bool Ask(TovClient& c, const ClientPacket& request, ClientPacket& answer)
{
    if (c.Request(request, g_tag++, kWait) != TovClient::ANSWER_ACK)
        return Fail("request not taken");
    return c.Receive(answer, kWait) || Fail("no answer");
}

bool Peer(TovClient& c, const char* name, const char* medium, const char* device, const char* address,
          ClientAddress& peer)
{
    ClientPacket dcp = Make(CODE_DCP);
    for (const char* t : {name, "time", medium, device, address, ""})
        dcp.records.push_back(ClientRecord::Text(t));
    ClientPacket answer;
    if (!Ask(c, dcp, answer) || answer.code != CODE_RPL_OPEN || answer.addr[0].kind != KIND_P)
        return Fail("DCP");
    peer = answer.addr[0];
    return true;
}

int Notifies(const TovClient& c, const ClientAddress& peer, bool closed)
{
    return c.CountReceived(ClientMessages::Get().notify,
                           static_cast<LPARAM>((peer.value & 0xFFFF) | (closed ? 0x10000 : 0)));
}

// DCO of the peer: the path.
bool Open(TovClient& c, const ClientAddress& peer, ClientAddress& path)
{
    ClientPacket answer;
    if (!Ask(c, Make(CODE_DCO, peer), answer) || answer.code != CODE_RPL_OPEN || !(answer.addr[0] == peer) ||
        answer.addr[1].kind != KIND_H)
        return Fail("DCO");
    path = answer.addr[1];
    if (!TovClient::PumpUntil([&] { return Notifies(c, peer, false) > 0; }, kWait))
        return Fail("NOTIFY of the open");
    return true;
}

// A SYN and an ASY to the server across the path, each answered by it.
bool Exchange(TovClient& c, const ClientAddress& path, unsigned server)
{
    ClientPacket syn = Make(CODE_SYN, path, ClientAddress(KIND_D, server));
    syn.records.push_back(ClientRecord::Text("syn across the path"));
    ClientPacket answer;
    if (!Ask(c, syn, answer) || answer.code != CODE_RPL || answer.records.empty() ||
        answer.records[0].payload != "re: syn across the path")
        return Fail("SYN answered across the path");
    ClientPacket asy = Make(CODE_ASY, path, ClientAddress(KIND_D, server));
    asy.records.push_back(ClientRecord::Text("asy across the path"));
    if (!Ask(c, asy, answer) || answer.code != CODE_ACK)
        return Fail("ASY acknowledged across the path");
    if (!c.Receive(answer, kWait) || answer.code != CODE_RPL || answer.records.empty() ||
        answer.records[0].payload != "re: asy across the path")
        return Fail("ASY answered across the path");
    return true;
}

bool Info(TovClient& c, const ClientAddress& path)
{
    ClientPacket answer;
    if (!Ask(c, Make(CODE_DCG, path), answer) || answer.code != CODE_RPL_OPEN || answer.addr[0].kind != KIND_M)
        return Fail("DCG of the path");
    return true;
}

bool Close(TovClient& c, const ClientAddress& path, const ClientAddress& peer)
{
    ClientPacket answer;
    if (!Ask(c, Make(CODE_DCC, path), answer) || answer.code != CODE_RPL_OPEN)
        return Fail("DCC");
    if (!TovClient::PumpUntil([&] { return Notifies(c, peer, true) > 0; }, kWait))
        return Fail("NOTIFY of the close");
    return true;
}

bool Remove(TovClient& c, const ClientAddress& peer)
{
    ClientPacket answer;
    return (Ask(c, Make(CODE_DCR, peer), answer) && answer.code == CODE_RPL_OPEN) || Fail("DCR");
}

int Loop(unsigned server)
{
    TovClient c;
    c.trace = Print;
    if (!TovClient::WaitForEngine(kWait) || c.Connect(kWait) != 1)
        return 2;
    ClientAddress listener, caller, path;
    ClientPacket answer;
    if (!Peer(c, "main job listener", "LOOP", "loop", "main job", listener))
        return 3;
    if (!Ask(c, Make(CODE_LISTEN, listener), answer) || answer.code != CODE_RPL_OPEN)
        return Fail("LISTEN"), 3;
    if (!Peer(c, "main job caller", "LOOP", "loop", "main job", caller) || !Open(c, caller, path))
        return 4;
    // Both ends are in this engine: the accepted call opened a path of the listener too.
    if (!TovClient::PumpUntil([&] { return Notifies(c, listener, false) > 0; }, kWait))
        return Fail("NOTIFY of the accepted call"), 4;
    if (!Info(c, path) || !Exchange(c, path, server))
        return 5;
    if (!Close(c, path, caller))
        return 6;
    if (!Ask(c, Make(CODE_UNLISTEN, listener), answer) || answer.code != CODE_RPL_OPEN)
        return Fail("UNLISTEN"), 6;
    if (!Remove(c, caller) || !Remove(c, listener))
        return 7;
    return c.Terminate(kWait) == 0x10000 ? 0 : 8;
}

int Far(const char* medium, const char* host, const char* port, unsigned server)
{
    TovClient c;
    c.trace = Print;
    if (!TovClient::WaitForEngine(kWait) || c.Connect(kWait) != 1)
        return 2;
    ClientAddress peer, path;
    if (!Peer(c, "far engine", medium, host, port, peer) || !Open(c, peer, path))
        return 3;
    if (!Info(c, path) || !Exchange(c, path, server))
        return 4;
    if (!Close(c, path, peer) || !Remove(c, peer))
        return 5;
    return c.Terminate(kWait) == 0x10000 ? 0 : 8;
}

int Listen(const char* medium, const char* host, const char* port, const char* readyFile)
{
    TovClient c;
    c.trace = Print;
    if (!TovClient::WaitForEngine(kWait) || c.Connect(kWait) != 1)
        return 2;
    ClientAddress peer;
    ClientPacket answer;
    if (!Peer(c, "far caller", medium, host, port, peer))
        return 3;
    if (!Ask(c, Make(CODE_LISTEN, peer), answer) || answer.code != CODE_RPL_OPEN)
        return Fail("LISTEN"), 3;
    if (FILE* f = std::fopen(readyFile, "w"))
        std::fclose(f);
    // The far side calls, works across the path and hangs up; it may take a while to start.
    const DWORD kCall = 120000;
    if (!TovClient::PumpUntil([&] { return Notifies(c, peer, false) > 0; }, kCall))
        return Fail("NOTIFY of the far call"), 4;
    Print("the far side called");
    if (!TovClient::PumpUntil([&] { return Notifies(c, peer, true) > 0; }, kCall))
        return Fail("NOTIFY of the far hang-up"), 5;
    Print("the far side hung up");
    if (!Ask(c, Make(CODE_UNLISTEN, peer), answer) || answer.code != CODE_RPL_OPEN)
        return Fail("UNLISTEN"), 6;
    if (!Remove(c, peer))
        return 7;
    return c.Terminate(kWait) == 0x10000 ? 0 : 8;
}

// NORs of each size to the server, then one SYN behind them: its reply comes once every NOR
// before it has reached the server, so the time covers the whole way.
int Bench(const char* medium, const char* host, const char* port, unsigned server, int seconds)
{
    TovClient c;
    if (!TovClient::WaitForEngine(kWait) || c.Connect(kWait) != 1)
        return 2;
    ClientAddress peer, path;
    if (!Peer(c, "bench", medium, host, port, peer) || !Open(c, peer, path))
        return 3;
    for (size_t size : {size_t(1024), size_t(16384)}) {
        ClientPacket nor = Make(CODE_NOR, path, ClientAddress(KIND_D, server));
        nor.records.push_back(ClientRecord::Text(std::string(size, 'b')));
        ClientPacket syn = Make(CODE_SYN, path, ClientAddress(KIND_D, server));
        syn.records.push_back(ClientRecord::Text("end"));
        const DWORD start = GetTickCount();
        unsigned long long bytes = 0;
        while (GetTickCount() - start < static_cast<DWORD>(seconds) * 1000) {
            for (int i = 0; i < 64; ++i) {
                if (c.Request(nor, g_tag++, kWait) != TovClient::ANSWER_ACK)
                    return Fail("NOR not taken"), 4;
                bytes += size;
            }
        }
        // The NORs still on their way go first: a long wait, still bounded.
        ClientPacket answer;
        if (c.Request(syn, g_tag++, kWait) != TovClient::ANSWER_ACK || !c.Receive(answer, 180000) ||
            answer.code != CODE_RPL)
            return Fail("SYN behind the NORs"), 4;
        const double elapsed = (GetTickCount() - start) / 1000.0;
        std::printf("engine %u %.1f\n", static_cast<unsigned>(size), bytes / 1024.0 / (elapsed > 0 ? elapsed : 1));
        std::fflush(stdout);
    }
    Close(c, path, peer);
    Remove(c, peer);
    return c.Terminate(kWait) == 0x10000 ? 0 : 8;
}

// The floor: the same payloads in the same framing over a TCP connection on the loopback
// address, between two programs with nothing else in the way.
bool SendAll(SOCKET s, const char* data, size_t n)
{
    while (n > 0) {
        const int k = send(s, data, static_cast<int>(n > 65536 ? 65536 : n), 0);
        if (k <= 0)
            return false;
        data += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

bool RecvAll(SOCKET s, char* data, size_t n)
{
    while (n > 0) {
        const int k = recv(s, data, static_cast<int>(n > 65536 ? 65536 : n), 0);
        if (k <= 0)
            return false;
        data += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

int FloorRecv(int port)
{
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    SOCKET l = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(static_cast<u_short>(port));
    if (bind(l, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(l, 1) != 0)
        return 2;
    SOCKET s = accept(l, nullptr, nullptr);
    std::vector<char> frame;
    for (;;) {
        unsigned char head[4];
        if (!RecvAll(s, reinterpret_cast<char*>(head), 4))
            break;
        const uint32_t n = (uint32_t(head[0]) << 24) | (uint32_t(head[1]) << 16) | (uint32_t(head[2]) << 8) | head[3];
        if (n == 0) {   // the end of a run: answered with one byte
            if (!SendAll(s, "k", 1))
                break;
            continue;
        }
        if (n > 16 * 1024 * 1024)
            break;
        frame.resize(n);
        if (!RecvAll(s, frame.data(), n))
            break;
    }
    closesocket(s);
    closesocket(l);
    return 0;
}

int FloorSend(int port, int seconds)
{
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    BOOL noDelay = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<u_short>(port));
    bool connected = false;
    for (int i = 0; i < 100 && !connected; ++i) {
        connected = connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
        if (!connected) {
            closesocket(s);
            Sleep(100);
            s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
            setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
        }
    }
    if (!connected)
        return 2;
    for (size_t size : {size_t(1024), size_t(16384)}) {
        // The line frame of a NOR of that payload: its header and one record around it.
        const size_t frameSize = size + 64;
        std::vector<char> frame(4 + frameSize, 'b');
        frame[0] = static_cast<char>(frameSize >> 24);
        frame[1] = static_cast<char>(frameSize >> 16);
        frame[2] = static_cast<char>(frameSize >> 8);
        frame[3] = static_cast<char>(frameSize);
        const DWORD start = GetTickCount();
        unsigned long long bytes = 0;
        while (GetTickCount() - start < static_cast<DWORD>(seconds) * 1000) {
            for (int i = 0; i < 64; ++i) {
                if (!SendAll(s, frame.data(), frame.size()))
                    return 3;
                bytes += size;
            }
        }
        char end[4] = {0, 0, 0, 0}, k = 0;
        if (!SendAll(s, end, 4) || !RecvAll(s, &k, 1))
            return 3;
        const double elapsed = (GetTickCount() - start) / 1000.0;
        std::printf("floor %u %.1f\n", static_cast<unsigned>(size), bytes / 1024.0 / (elapsed > 0 ? elapsed : 1));
        std::fflush(stdout);
    }
    closesocket(s);
    return 0;
}

// ---- the delivery ceiling --------------------------------------------------------------------

const char kCeilingClass[] = "TovCeilingWClass";
UINT g_ceilingAcks = 0;

LRESULT CALLBACK CeilingProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == ClientMessages::Get().ack) {
        ++g_ceilingAcks;
        return 0;
    }
    return DefWindowProcA(wnd, msg, wp, lp);
}

HWND CeilingWindow()
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = CeilingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kCeilingClass;
    RegisterClassA(&wc);
    return CreateWindowExA(0, kCeilingClass, "TovCeiling", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                           wc.hInstance, nullptr);
}

// One delivery as the engine makes it; false when the application did not acknowledge it.
bool Deliver(HWND self, HWND app, const std::vector<unsigned char>& image)
{
    char name[32];
    std::snprintf(name, sizeof name, "B_%08X", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(app)));
    HANDLE map = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                    static_cast<DWORD>(image.size()), name);
    if (!map)
        return false;
    void* view = MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (view) {
        std::memcpy(view, image.data(), image.size());
        UnmapViewOfFile(view);
    }
    const UINT before = g_ceilingAcks;
    const bool acked = view && PostMessageA(app, ClientMessages::Get().request, reinterpret_cast<WPARAM>(self),
                                            reinterpret_cast<LPARAM>(map)) &&
                       TovClient::PumpUntil([&] { return g_ceilingAcks != before; }, kWait);
    CloseHandle(map);
    return acked;
}

int Ceiling(int seconds)
{
    HWND self = CeilingWindow();
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string line = std::string("\"") + path + "\" ceiling-app";
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!self || !CreateProcessA(path, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return 2;
    CloseHandle(pi.hThread);
    HWND app = nullptr;
    TovClient::PumpUntil([&] { return (app = FindWindowA("TovTestClientWClass", "TovTestClient")) != nullptr; },
                         kWait);
    int status = app ? 0 : 3;
    for (size_t size : {size_t(1024), size_t(16384)}) {
        if (status)
            break;
        ClientPacket nor = Make(CODE_NOR, ClientAddress(KIND_H, 1), ClientAddress(KIND_D, 1));
        nor.records.push_back(ClientRecord::Text(std::string(size, 'b')));
        const std::vector<unsigned char> image = nor.Encode();
        const DWORD start = GetTickCount();
        unsigned long long bytes = 0;
        while (status == 0 && GetTickCount() - start < static_cast<DWORD>(seconds) * 1000) {
            for (int i = 0; i < 64 && status == 0; ++i) {
                status = Deliver(self, app, image) ? 0 : 4;
                bytes += size;
            }
        }
        const double elapsed = (GetTickCount() - start) / 1000.0;
        if (status == 0)
            std::printf("ceiling %u %.1f\n", static_cast<unsigned>(size),
                        bytes / 1024.0 / (elapsed > 0 ? elapsed : 1));
        std::fflush(stdout);
    }
    // A SYN ends the application's part.
    ClientPacket end = Make(CODE_SYN, ClientAddress(KIND_H, 1), ClientAddress(KIND_D, 1));
    if (app)
        Deliver(self, app, end.Encode());
    WaitForSingleObject(pi.hProcess, kWait);
    CloseHandle(pi.hProcess);
    if (status)
        Fail("delivery not acknowledged");
    return status;
}

// The application's part: every delivery read as a client reads it, until a SYN.
int CeilingApp()
{
    TovClient c;
    HWND ceiling = nullptr;
    TovClient::PumpUntil([&] { return (ceiling = FindWindowA(kCeilingClass, "TovCeiling")) != nullptr; }, kWait);
    if (!ceiling)
        return 2;
    c.SetTarget(ceiling);
    for (;;) {
        ClientPacket in;
        if (!c.Receive(in, kWait))
            return 3;
        if (in.code == CODE_SYN)
            return 0;
    }
}

int Sink(const char* name, const char* idFile, int seconds)
{
    TovClient c;
    if (!TovClient::WaitForEngine(kWait) || c.Connect(kWait) != 1)
        return 2;
    ClientPacket dci = Make(CODE_DCI);
    dci.records.push_back(ClientRecord::Text(name));
    ClientPacket answer;
    if (!Ask(c, dci, answer) || answer.addr[0].kind != KIND_D)
        return 3;
    if (FILE* f = std::fopen(idFile, "w")) {
        std::fprintf(f, "%llu\n", static_cast<unsigned long long>(answer.addr[0].value));
        std::fclose(f);
    }
    unsigned long long taken = 0;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < static_cast<DWORD>(seconds) * 1000) {
        ClientPacket in;
        if (!c.Receive(in, 500))
            continue;
        ++taken;
        if (in.code == CODE_SYN || in.code == CODE_ASY) {
            const std::string text = in.records.empty() ? std::string() : in.records[0].payload;
            ClientPacket rpl = Make(CODE_RPL, in.code == CODE_ASY ? in.addr[0] : ClientAddress());
            rpl.records.push_back(ClientRecord::Text("re: " + text));
            if (in.code == CODE_ASY)
                c.Request(Make(CODE_ACK, in.addr[0]), g_tag++, kWait);
            c.Request(rpl, g_tag++, kWait);
        }
    }
    std::printf("[sink] %llu deliveries taken\n", taken);
    return c.Terminate(kWait) == 0x10000 ? 0 : 8;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && !std::strcmp(argv[1], "loop"))
        return Loop(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 0)));
    if (argc >= 6 && !std::strcmp(argv[1], "far"))
        return Far(argv[2], argv[3], argv[4], static_cast<unsigned>(std::strtoul(argv[5], nullptr, 0)));
    if (argc >= 6 && !std::strcmp(argv[1], "listen"))
        return Listen(argv[2], argv[3], argv[4], argv[5]);
    if (argc >= 7 && !std::strcmp(argv[1], "bench"))
        return Bench(argv[2], argv[3], argv[4], static_cast<unsigned>(std::strtoul(argv[5], nullptr, 0)),
                     std::atoi(argv[6]));
    if (argc >= 3 && !std::strcmp(argv[1], "floor-recv"))
        return FloorRecv(std::atoi(argv[2]));
    if (argc >= 4 && !std::strcmp(argv[1], "floor-send"))
        return FloorSend(std::atoi(argv[2]), std::atoi(argv[3]));
    if (argc >= 3 && !std::strcmp(argv[1], "ceiling"))
        return Ceiling(std::atoi(argv[2]));
    if (argc >= 2 && !std::strcmp(argv[1], "ceiling-app"))
        return CeilingApp();
    if (argc >= 5 && !std::strcmp(argv[1], "sink"))
        return Sink(argv[2], argv[3], std::atoi(argv[4]));
    std::fprintf(stderr, "usage: tovpath loop SERVER | far MEDIUM HOST PORT SERVER | listen MEDIUM HOST PORT READYFILE | "
                         "bench MEDIUM HOST PORT SERVER SECONDS | sink NAME IDFILE SECONDS | ceiling SECONDS\n");
    return 1;
}
