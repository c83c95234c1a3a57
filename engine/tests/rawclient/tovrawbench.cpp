// Raw-mode throughput over the TCP medium.
//   tovrawbench [blocks] [size]          round trips per second of blocks of size bytes
//                                        (default 200 of 4096) in raw mode to a far end that
//                                        sends each back, beside the same blocks over a bare
//                                        socket to the same kind of far end, and their ratio.
//   tovrawbench far PORT SERVER SECONDS  line frames of NORs with 1 KiB and 16 KiB of payload
//                                        sent in raw mode to whatever listens on PORT (another
//                                        engine's listening peer), for SECONDS each, then a SYN
//                                        whose answer arrives once they are through; prints
//                                        "raw SIZE KiB/s" per size, as the engine benchmark does.
// Both start tov3.exe with the TCP medium configured when no engine is running, and let it
// close itself afterwards.
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "PEConnPacket.h"
#include "PEPacketRecord.h"
#include "RawClient.h"
#include "TcpEchoEnd.h"

using namespace rawclient;

namespace {

const DWORD kWait = 20000;

std::string BinDir()
{
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string dir(path, n);
    return dir.substr(0, dir.find_last_of("\\/") + 1);
}

HWND Engine() { return FindWindowA("TOVEngineWClass", "TOVEngine"); }

// Medium1 = TCP while the engine starts; the value before is put back.
class TcpMedium {
public:
    TcpMedium()
    {
        if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Tolva\\Tov3\\Medium", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &m_key, nullptr) != ERROR_SUCCESS) {
            m_key = nullptr;
            return;
        }
        char old[256];
        DWORD size = sizeof old, type = 0;
        if (RegQueryValueExA(m_key, "Medium1", nullptr, &type, reinterpret_cast<BYTE*>(old), &size) ==
                ERROR_SUCCESS &&
            type == REG_SZ) {
            m_had = true;
            m_old.assign(old, size ? size - 1 : 0);
        }
        RegSetValueExA(m_key, "Medium1", 0, REG_SZ, reinterpret_cast<const BYTE*>("TCP"), 4);
    }
    ~TcpMedium()
    {
        if (!m_key)
            return;
        if (m_had)
            RegSetValueExA(m_key, "Medium1", 0, REG_SZ, reinterpret_cast<const BYTE*>(m_old.c_str()),
                           static_cast<DWORD>(m_old.size() + 1));
        else
            RegDeleteValueA(m_key, "Medium1");
        RegCloseKey(m_key);
    }

private:
    HKEY m_key = nullptr;
    bool m_had = false;
    std::string m_old;
};

void Report(const char* what, int blocks, size_t size, DWORD ms)
{
    const double seconds = ms ? ms / 1000.0 : 0.001;
    std::printf("%-24s %d round trips of %u bytes in %lu ms: %.0f round trips/s, %.1f KiB/s each way\n", what,
                blocks, static_cast<unsigned>(size), static_cast<unsigned long>(ms), blocks / seconds,
                blocks * static_cast<double>(size) / 1024.0 / seconds);
}

// Raw mode: send, its answer, the delivery, the recv; the round trip time in ms, or -1.
long RawRun(int port, int blocks, const std::string& block)
{
    RawClient raw;
    if (raw.Initiate(kWait).status != 1) {
        std::fprintf(stderr, "raw mode refused (another raw application?)\n");
        return -1;
    }
    OpenFields f;
    f.name = "bench";
    f.time = "0";
    f.medium = "TCP";
    f.device = "127.0.0.1";
    f.address = std::to_string(port);
    const Answer opened = raw.Open(f, kWait);
    long elapsed = -1;
    if (opened.status != 1) {
        std::fprintf(stderr, "raw open failed: status %d (is the TCP medium configured?)\n", opened.status);
    } else {
        const DWORD start = GetTickCount();
        int i = 0;
        for (; i < blocks; ++i) {
            if (raw.Send(opened.peer, block, kWait).status != 1)
                break;
            std::string back;
            if (raw.Receive(back, kWait).status != 0 || back != block)
                break;
        }
        if (i == blocks)
            elapsed = static_cast<long>(GetTickCount() - start);
        else
            std::fprintf(stderr, "raw round trip %d failed\n", i);
        raw.Close(opened.peer, kWait);
    }
    raw.Terminate(kWait);
    return elapsed;
}

// The same blocks framed as the line frames them, straight over a socket.
long SocketRun(int port, int blocks, const std::string& block)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<u_short>(port));
    BOOL noDelay = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    long elapsed = -1;
    char head[14];
    std::string hello = "TOVL" + std::string(8, '\0') + std::string(2, '\0');
    if (connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
        EchoEnd::All(s, &hello[0], static_cast<int>(hello.size()), true) && EchoEnd::All(s, head, 14, false)) {
        std::string desc(static_cast<size_t>((uint8_t(head[12]) << 8) | uint8_t(head[13])), '\0');
        if (desc.empty() || EchoEnd::All(s, &desc[0], static_cast<int>(desc.size()), false)) {
            std::string frame = EchoEnd::Frame(block);
            std::string back(frame.size(), '\0');
            const DWORD start = GetTickCount();
            int i = 0;
            for (; i < blocks; ++i)
                if (!EchoEnd::All(s, &frame[0], static_cast<int>(frame.size()), true) ||
                    !EchoEnd::All(s, &back[0], static_cast<int>(back.size()), false) || back != frame)
                    break;
            if (i == blocks)
                elapsed = static_cast<long>(GetTickCount() - start);
        }
    }
    closesocket(s);
    return elapsed;
}

// The line frame of a data command to the far server with one text record.
std::string LineFrame(uint16_t code, unsigned server, uint32_t command, const std::string& payload)
{
    const PEID noMachine = MakeIDM(MakeInvalidID(), 0);
    PEPacketRecord record(CString(payload.data(), static_cast<int>(payload.size())), "RPL0");
    PEConnPacket frame(code, noMachine, noMachine, MakeIDD(PENumber(server), 0), MakeIDD(PENumber(0u), 0),
                       MakeIDC(PENumber(command), 0), 1, &record);
    std::string image(frame.WireSize(), '\0');
    frame.Serialise(&image[0]);
    return image;
}

int FarRun(int port, unsigned server, int seconds)
{
    RawClient raw;
    if (raw.Initiate(kWait).status != 1)
        return 2;
    OpenFields f;
    f.name = "bench";
    f.time = "0";
    f.medium = "TCP";
    f.device = "127.0.0.1";
    f.address = std::to_string(port);
    const Answer opened = raw.Open(f, kWait);
    if (opened.status != 1) {
        std::fprintf(stderr, "raw open failed: status %d\n", opened.status);
        raw.Terminate(kWait);
        return 3;
    }
    int status = 0;
    uint32_t command = 1;
    for (size_t size : {size_t(1024), size_t(16384)}) {
        const std::string nor = LineFrame(0x0001, server, command++, std::string(size, 'b'));
        const DWORD start = GetTickCount();
        unsigned long long bytes = 0;
        while (status == 0 && GetTickCount() - start < static_cast<DWORD>(seconds) * 1000) {
            for (int i = 0; i < 64; ++i) {
                if (raw.Send(opened.peer, nor, kWait).status != 1) {
                    status = 4;
                    break;
                }
                bytes += size;
            }
        }
        // The SYN behind them is answered once every NOR before it has reached the server.
        std::string answer;
        if (status == 0 && (raw.Send(opened.peer, LineFrame(0x0101, server, command++, "end"), kWait).status != 1 ||
                            raw.Receive(answer, 180000).status != 0))
            status = 5;
        if (status)
            break;
        const double elapsed = (GetTickCount() - start) / 1000.0;
        std::printf("raw %u %.1f\n", static_cast<unsigned>(size), bytes / 1024.0 / (elapsed > 0 ? elapsed : 1));
        std::fflush(stdout);
    }
    raw.Close(opened.peer, kWait);
    raw.Terminate(kWait);
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool farMode = argc >= 5 && std::string(argv[1]) == "far";
    const int blocks = farMode ? 0 : argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const size_t size = argc > 2 ? static_cast<size_t>(std::max(1, std::atoi(argv[2]))) : 4096;
    std::string block(size, '\0');
    for (size_t i = 0; i < size; ++i)
        block[i] = static_cast<char>(i * 7 + 1);

    std::unique_ptr<TcpMedium> medium;
    PROCESS_INFORMATION pi = {};
    bool started = false;
    if (!Engine()) {
        medium.reset(new TcpMedium);
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        char line[] = "tov3.exe";
        started = CreateProcessA((BinDir() + "tov3.exe").c_str(), line, nullptr, nullptr, FALSE, 0, nullptr,
                                 BinDir().c_str(), &si, &pi) != 0;
        if (!started || !RawClient::PumpUntil([] { return Engine() != nullptr; }, kWait)) {
            std::fprintf(stderr, "the engine did not start\n");
            return 1;
        }
    }

    int farStatus = 0;
    long rawMs = -1, socketMs = -1;
    if (farMode)
        farStatus = FarRun(std::atoi(argv[2]), static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)),
                           std::max(1, std::atoi(argv[4])));
    if (!farMode) {
        EchoEnd echo;
        rawMs = RawRun(echo.Port(), blocks, block);
    }
    if (!farMode) {
        EchoEnd echo;
        socketMs = SocketRun(echo.Port(), blocks, block);
    }
    if (rawMs >= 0)
        Report("raw mode (TCP medium)", blocks, size, static_cast<DWORD>(rawMs));
    if (socketMs >= 0)
        Report("bare socket", blocks, size, static_cast<DWORD>(socketMs));
    if (rawMs > 0 && socketMs >= 0)
        std::printf("raw mode throughput / bare socket throughput: %.2f\n", static_cast<double>(socketMs ? socketMs : 1) / rawMs);

    if (started) {
        // The raw client has left and no application is there: the engine closes itself.
        if (WaitForSingleObject(pi.hProcess, kWait) == WAIT_TIMEOUT) {
            if (HWND w = Engine())
                PostMessageA(w, WM_CLOSE, 0, 0);
            WaitForSingleObject(pi.hProcess, kWait);
        }
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    if (farMode)
        return farStatus;
    return rawMs >= 0 && socketMs >= 0 ? 0 : 1;
}
