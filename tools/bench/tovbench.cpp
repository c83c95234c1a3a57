// tovbench N: requests per second of the cheapest round trip (a DCG of H 0, answered at once)
// through the engine and through a stand-in peer process that does the same messages and
// mapping writes and reads with nothing between them, in short rounds taken in turn; the
// median of the rounds' ratios; and the engine's registered objects and private bytes.
// Between two such measurements the engine meets faults: applications killed (by their Linux
// process id) while their request is held at a server, and deliveries into a "B_" mapping
// that the application still holds and that is too small for the packet (one waiting behind
// an unacknowledged delivery, one reply to its requester); the ratios before and after them,
// what the engine held, and whether it still closes itself when the last application leaves.
//   tovbench N [FAULTS]   the whole benchmark (starts tovbench_engine.exe and the peer): N
//                         round trips through each before the faults and N after them
//                         (default 50000); FAULTS killed applications and twice as many stale
//                         mappings (default 10)
//   tovbench peer         the stand-in peer (started by the benchmark)
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "TovClient.h"

using namespace tovclient;

namespace {

const char kPeerClass[] = "TovBenchPeerWClass";
const DWORD kWait = 20000;

std::string BinDir()
{
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string dir(path, n);
    return dir.substr(0, dir.find_last_of("\\/") + 1);
}

bool Start(const std::string& program, const std::string& args, PROCESS_INFORMATION& pi)
{
    std::string line = program + " " + args;
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    return CreateProcessA((BinDir() + program).c_str(), buf.data(), nullptr, nullptr, FALSE, 0,
                          nullptr, BinDir().c_str(), &si, &pi) != 0;
}

// ---- the stand-in peer -------------------------------------------------------------------------

std::vector<unsigned char> g_reply;
HANDLE g_delivery = nullptr;

LRESULT CALLBACK PeerProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    const ClientMessages& m = ClientMessages::Get();
    if (msg == m.initiate) {
        PostMessageA(reinterpret_cast<HWND>(wp), m.initiate, reinterpret_cast<WPARAM>(wnd), 1 << 16);
        return 0;
    }
    if (msg == m.request) {
        // As the engine: read the request image within its view, acknowledge, deliver.
        HWND app = reinterpret_cast<HWND>(wp);
        char name[32];
        std::snprintf(name, sizeof name, "F_%08X", static_cast<unsigned>(wp));
        std::vector<unsigned char> copy;
        if (HANDLE map = OpenFileMappingA(FILE_MAP_READ, FALSE, name)) {
            if (void* view = MapViewOfFile(map, FILE_MAP_READ, 0, 0, 0)) {
                MEMORY_BASIC_INFORMATION mbi = {};
                VirtualQuery(view, &mbi, sizeof mbi);
                ClientPacket p;
                p.Decode(view, mbi.RegionSize);
                copy.assign(static_cast<unsigned char*>(view), static_cast<unsigned char*>(view) + 44);
                UnmapViewOfFile(view);
            }
            CloseHandle(map);
        }
        PostMessageA(app, m.ack, reinterpret_cast<WPARAM>(wnd), lp);
        std::snprintf(name, sizeof name, "B_%08X", static_cast<unsigned>(wp));
        g_delivery = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        static_cast<DWORD>(g_reply.size()), name);
        if (g_delivery) {
            if (void* view = MapViewOfFile(g_delivery, FILE_MAP_ALL_ACCESS, 0, 0, 0)) {
                memcpy(view, g_reply.data(), g_reply.size());
                UnmapViewOfFile(view);
            }
            PostMessageA(app, m.request, reinterpret_cast<WPARAM>(wnd), reinterpret_cast<LPARAM>(g_delivery));
        }
        return 0;
    }
    if (msg == m.ack || msg == m.nak) {
        if (g_delivery)
            CloseHandle(g_delivery);
        g_delivery = nullptr;
        return 0;
    }
    if (msg == m.terminate) {
        PostMessageA(reinterpret_cast<HWND>(wp), m.terminate, reinterpret_cast<WPARAM>(wnd), 0x10000);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(wnd, msg, wp, lp);
}

int RunPeer()
{
    ClientPacket reply;
    reply.code = CODE_RPL_OPEN;
    reply.addr[0] = ClientAddress(KIND_M, 0);
    for (int i = 1; i < 4; ++i) reply.addr[i] = ClientAddress(KIND_N, 0);
    g_reply = reply.Encode();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = PeerProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kPeerClass;
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, kPeerClass, "TovBenchPeer", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                             nullptr, wc.hInstance, nullptr);
    if (!w) return 2;
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}

// ---- the client side ---------------------------------------------------------------------------

// N round trips; requests per second, or -1 on a failure.
double RoundTrips(TovClient& c, int n)
{
    ClientPacket dcg;
    dcg.code = CODE_DCG;
    dcg.addr[0] = ClientAddress(KIND_H, 0);
    const std::vector<unsigned char> image = dcg.Encode();
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    for (int i = 0; i < n; ++i) {
        if (c.RequestImage(image, i + 1, kWait) != TovClient::ANSWER_ACK) return -1;
        ClientPacket answer;
        if (!c.Receive(answer, kWait) || answer.code != CODE_RPL_OPEN) return -1;
    }
    QueryPerformanceCounter(&t1);
    return n * double(f.QuadPart) / double(t1.QuadPart - t0.QuadPart);
}

struct EngineState {
    long objects;
    unsigned long long privateBytes;
};

EngineState Measure(TovClient& c, HANDLE process)
{
    EngineState s = {static_cast<long>(c.Info(0x7F)), 0};
    PROCESS_MEMORY_COUNTERS_EX pmc = {};
    pmc.cb = sizeof pmc;
    if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc))
        s.privateBytes = pmc.PrivateUsage ? pmc.PrivateUsage : pmc.PagefileUsage;
    return s;
}

bool WaitEnd(HANDLE process)
{
    return TovClient::PumpUntil([&] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }, kWait);
}

// ---- the faults ------------------------------------------------------------------------------

const WORD kObjectCount = 0x7F;
const DWORD kFaultWait = 3000;  // longer than the engine's one-second tick, by far

ClientPacket ToServer(uint16_t code, uint64_t server, const std::string& text)
{
    ClientPacket p;
    p.code = code;
    p.addr[0] = ClientAddress(KIND_H, 0);
    p.addr[1] = ClientAddress(KIND_D, server);
    p.records.push_back(ClientRecord::Text(text));
    return p;
}

ClientPacket Reply(const std::string& text)
{
    ClientPacket p;
    p.code = CODE_RPL;
    p.records.push_back(ClientRecord::Text(text));
    return p;
}

// A "B_%08X" mapping of the window's name held by this side, one page.
HANDLE HoldMapping(HWND w)
{
    char name[32];
    std::snprintf(name, sizeof name, "B_%08X", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(w)));
    return CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, name);
}

struct FaultResult {
    int killed = 0;           // applications killed
    int removed = 0;          // of them, removed by the engine within the wait
    std::vector<double> removalMs;
    int stale = 0;            // deliveries into stale mappings
    int answered = 0;         // of them, senders answered SEND_4
};

// An application started by its Linux process id sends server (this side) a SYN that is held
// there, and is killed; the server answers once the engine has had time to notice.
bool KilledApplication(TovClient& server, uint64_t id, int round, FaultResult& r)
{
    const long before = static_cast<long>(server.Info(kObjectCount));
    LinuxProcess app("tovclient.exe", "hold " + std::to_string(id) + " bench" + std::to_string(round));
    if (app.Pid() <= 0) return false;
    ClientPacket in;
    if (!server.Receive(in, kWait) || in.code != CODE_SYN) return false;
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    if (!app.Kill()) return false;
    ++r.killed;
    // The application and its command are there; the application goes, the command waits.
    if (TovClient::PumpUntil([&] { return static_cast<long>(server.Info(kObjectCount)) <= before + 1; }, kFaultWait)) {
        QueryPerformanceCounter(&t1);
        ++r.removed;
        r.removalMs.push_back(1000.0 * double(t1.QuadPart - t0.QuadPart) / double(f.QuadPart));
    }
    return server.Request(Reply("late"), 100 + round, kWait) == TovClient::ANSWER_ACK;
}

// A caller's request waits behind a delivery the server has not acknowledged, and the server
// still holds that delivery's mapping when it acknowledges: the request cannot be delivered.
// Then the server's large reply to a caller that holds a stale mapping of its own.
bool StaleMappings(TovClient& server, uint64_t id, FaultResult& r)
{
    const std::string large(6000, 'L');
    {
        TovClient caller;
        if (caller.Connect(kWait) != 1) return false;
        HANDLE stale = HoldMapping(server.Window());
        if (caller.Request(ToServer(CODE_NOR, id, "first"), 1, kWait) != TovClient::ANSWER_ACK) return false;
        if (!TovClient::PumpUntil([&] { return server.HasDelivery(); }, kWait)) return false;
        if (caller.Request(ToServer(CODE_SYN, id, large), 2, kWait) != TovClient::ANSWER_ACK) return false;
        ClientPacket nor;
        if (!server.Receive(nor, kWait)) return false;
        ++r.stale;
        ClientPacket error;
        if (caller.Receive(error, kFaultWait) && error.ErrorName() == "SEND_4") ++r.answered;
        CloseHandle(stale);
        caller.Terminate(kWait);
    }
    {
        TovClient caller;
        if (caller.Connect(kWait) != 1) return false;
        if (caller.Request(ToServer(CODE_SYN, id, "q"), 1, kWait) != TovClient::ANSWER_ACK) return false;
        ClientPacket in;
        if (!server.Receive(in, kWait)) return false;
        HANDLE stale = HoldMapping(caller.Window());
        if (server.Request(Reply(large), 3, kWait) != TovClient::ANSWER_ACK) return false;
        ++r.stale;
        // Nothing can reach the caller; the engine keeps nothing for it.
        const long apps = 2;
        if (TovClient::PumpUntil([&] { return static_cast<long>(server.Info(kObjectCount)) <= apps; }, kFaultWait))
            ++r.answered;
        CloseHandle(stale);
        caller.Terminate(kWait);
    }
    return true;
}

double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Rates of the engine and of the floor, measured in alternate short rounds so that both
// meet the same load of the machine; the ratio of each pair of rounds next to each other is
// what is compared.
struct Rates {
    double engine = -1;  // medians of the rounds, requests/s
    double floor = -1;
    double ratio = -1;   // median of the rounds' floor/engine ratios
    double low = 0, high = 0;  // the smallest and largest of those ratios
};

const int kRounds = 20;

// N round trips through each, in rounds of each taken in turn; -1 rates on a failure.
Rates Interleaved(TovClient& engine, TovClient& floor, int n)
{
    const int each = n / kRounds > 0 ? n / kRounds : 1;
    std::vector<double> e, f, ratios;
    for (int i = 0; i < kRounds; ++i) {
        e.push_back(RoundTrips(engine, each));
        f.push_back(RoundTrips(floor, each));
        if (e.back() < 0 || f.back() < 0) return Rates();
        ratios.push_back(f.back() / e.back());
    }
    Rates r;
    r.engine = Median(e);
    r.floor = Median(f);
    r.ratio = Median(ratios);
    r.low = *std::min_element(ratios.begin(), ratios.end());
    r.high = *std::max_element(ratios.begin(), ratios.end());
    return r;
}

void Close(PROCESS_INFORMATION& pi, bool* ended = nullptr)
{
    const bool done = WaitEnd(pi.hProcess);
    if (!done) TerminateProcess(pi.hProcess, 9);
    if (ended) *ended = done;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

int RunBenchmark(int n, int faults)
{
    if (TovClient::FindEngine()) {
        std::fprintf(stderr, "tovbench: an engine is already running\n");
        return 1;
    }
    const int warm = n / 20 > 100 ? n / 20 : 100;
    Rates before, after;
    EngineState atStart = {}, afterFaults = {}, atEnd = {};
    FaultResult faultResult;
    bool closedItself = false;
    PROCESS_INFORMATION enginePi = {}, peerPi = {};
    if (!Start("tovbench_engine.exe", "", enginePi)) return 2;
    if (!Start("tovbench.exe", "peer", peerPi)) return 5;
    {
        TovClient c, p;
        if (!TovClient::WaitForEngine(kWait) || c.Connect(kWait) != 1) return 3;
        HWND peer = nullptr;
        TovClient::PumpUntil([&] { return (peer = FindWindowA(kPeerClass, nullptr)) != nullptr; }, kWait);
        if (!peer) return 6;
        p.SetTarget(peer);
        if (p.Connect(kWait) != 1) return 6;
        ClientPacket dci;
        dci.code = CODE_DCI;
        dci.records.push_back(ClientRecord::Text("BenchHold"));
        ClientPacket id;
        if (c.Request(dci, 1, kWait) != TovClient::ANSWER_ACK || !c.Receive(id, kWait) || id.code != CODE_RPL_OPEN)
            return 3;
        if (RoundTrips(c, warm) < 0 || RoundTrips(p, warm) < 0) return 4;
        atStart = Measure(c, enginePi.hProcess);
        before = Interleaved(c, p, n);
        if (before.engine < 0) return 4;
        for (int i = 0; i < faults; ++i) {
            if (!KilledApplication(c, id.addr[0].value, i, faultResult)) return 9;
            if (!StaleMappings(c, id.addr[0].value, faultResult)) return 9;
        }
        afterFaults = Measure(c, enginePi.hProcess);
        after = Interleaved(c, p, n);
        atEnd = Measure(c, enginePi.hProcess);
        if (after.engine < 0) return 4;
        p.Terminate(kWait);
        c.Terminate(kWait);
    }
    Close(peerPi);
    Close(enginePi, &closedItself);
    std::printf("round trips               %d through each before the faults and as many after, in %d rounds\n"
                "                          of each taken in turn (after %d to warm up)\n",
                n, kRounds, warm);
    std::printf("through the engine        %.0f requests/s (median of the rounds)\n", before.engine);
    std::printf("platform floor            %.0f requests/s\n", before.floor);
    std::printf("ratio floor/engine        %.2f, median of the rounds' ratios (%.2f to %.2f; goal: at most 1.5)\n",
                before.ratio, before.low, before.high);
    std::printf("killed applications       %d, removed by the engine %d (median %.0f ms after the kill)\n",
                faultResult.killed, faultResult.removed, Median(faultResult.removalMs));
    std::printf("stale delivery mappings   %d, sender answered or nothing kept %d\n", faultResult.stale,
                faultResult.answered);
    std::printf("after the faults          engine %.0f, floor %.0f requests/s, ratio floor/engine %.2f (%.2f to %.2f)\n",
                after.engine, after.floor, after.ratio, after.low, after.high);
    std::printf("engine against the floor  %.2f after the faults for 1.00 before (goal: the same)\n",
                before.ratio / after.ratio);
    std::printf("engine registered objects %ld before, %ld after the faults, %ld at the end\n", atStart.objects,
                afterFaults.objects, atEnd.objects);
    std::printf("engine private bytes      %llu before, %llu after the faults, %llu at the end\n",
                atStart.privateBytes, afterFaults.privateBytes, atEnd.privateBytes);
    std::printf("engine closed itself      %s\n", closedItself ? "yes" : "no");
    return atStart.objects == atEnd.objects && closedItself && faultResult.removed == faultResult.killed &&
                   faultResult.answered == faultResult.stale
               ? 0
               : 8;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && !std::strcmp(argv[1], "peer"))
        return RunPeer();
    const int n = argc >= 2 ? std::atoi(argv[1]) : 50000;
    const int faults = argc >= 3 ? std::atoi(argv[2]) : 10;
    return RunBenchmark(n > 0 ? n : 50000, faults >= 0 ? faults : 10);
}
