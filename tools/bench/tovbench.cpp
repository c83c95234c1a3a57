// tovbench N: requests per second of the cheapest round trip (a DCG of H 0, answered at once)
// through the engine, then through a stand-in peer process that does the same messages and
// mapping writes and reads with nothing between them; the ratio; and the engine's registered
// objects and private bytes before and after the run.
//   tovbench N            the whole benchmark (starts tovbench_engine.exe and the peer)
//   tovbench peer         the stand-in peer (started by the benchmark)
#include <windows.h>
#include <psapi.h>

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

int RunBenchmark(int n)
{
    if (TovClient::FindEngine()) {
        std::fprintf(stderr, "tovbench: an engine is already running\n");
        return 1;
    }
    const int warm = n / 20 > 100 ? n / 20 : 100;
    double engineRate = 0, floorRate = 0;
    EngineState before = {}, after = {};
    {
        PROCESS_INFORMATION pi = {};
        if (!Start("tovbench_engine.exe", "", pi)) return 2;
        TovClient c;
        if (!TovClient::WaitForEngine(kWait) || c.Connect(kWait) != 1) return 3;
        if (RoundTrips(c, warm) < 0) return 4;
        before = Measure(c, pi.hProcess);
        engineRate = RoundTrips(c, n);
        after = Measure(c, pi.hProcess);
        if (engineRate < 0) return 4;
        c.Terminate(kWait);
        if (!WaitEnd(pi.hProcess)) TerminateProcess(pi.hProcess, 9);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    {
        PROCESS_INFORMATION pi = {};
        if (!Start("tovbench.exe", "peer", pi)) return 5;
        HWND peer = nullptr;
        TovClient::PumpUntil([&] { return (peer = FindWindowA(kPeerClass, nullptr)) != nullptr; }, kWait);
        if (!peer) return 6;
        TovClient c;
        c.SetTarget(peer);
        if (c.Connect(kWait) != 1) return 6;
        if (RoundTrips(c, warm) < 0) return 7;
        floorRate = RoundTrips(c, n);
        c.Terminate(kWait);
        if (!WaitEnd(pi.hProcess)) TerminateProcess(pi.hProcess, 9);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        if (floorRate < 0) return 7;
    }
    std::printf("round trips               %d (after %d to warm up)\n", n, warm);
    std::printf("through the engine        %.0f requests/s\n", engineRate);
    std::printf("platform floor            %.0f requests/s\n", floorRate);
    std::printf("ratio floor/engine        %.2f (goal: at most 1.5)\n", floorRate / engineRate);
    std::printf("engine registered objects %ld before, %ld after\n", before.objects, after.objects);
    std::printf("engine private bytes      %llu before, %llu after\n", before.privateBytes, after.privateBytes);
    return before.objects == after.objects ? 0 : 8;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && !std::strcmp(argv[1], "peer"))
        return RunPeer();
    const int n = argc >= 2 ? std::atoi(argv[1]) : 100000;
    return RunBenchmark(n > 0 ? n : 100000);
}
