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
//   tovpath bench MEDIUM HOST PORT SERVER SECONDS
//                                       NOR data commands of 1 KiB and 16 KiB to SERVER over a
//                                       path for SECONDS each; prints KiB/s of each
//   tovpath sink NAME IDFILE SECONDS    registers server NAME and takes every delivery for
//                                       SECONDS, answering the SYN and ASY ones
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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
        const DWORD start = GetTickCount();
        unsigned long long bytes = 0;
        while (GetTickCount() - start < static_cast<DWORD>(seconds) * 1000) {
            if (c.Request(nor, g_tag++, kWait) != TovClient::ANSWER_ACK)
                return Fail("NOR not taken"), 4;
            bytes += size;
        }
        const double elapsed = (GetTickCount() - start) / 1000.0;
        std::printf("engine %zu %.1f\n", size, bytes / 1024.0 / (elapsed > 0 ? elapsed : 1));
        std::fflush(stdout);
    }
    Close(c, path, peer);
    Remove(c, peer);
    return c.Terminate(kWait) == 0x10000 ? 0 : 8;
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
            ClientPacket rpl = Make(CODE_RPL, in.code == CODE_ASY ? in.addr[0] : ClientAddress());
            rpl.records.push_back(ClientRecord::Text("re"));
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
    if (argc >= 7 && !std::strcmp(argv[1], "bench"))
        return Bench(argv[2], argv[3], argv[4], static_cast<unsigned>(std::strtoul(argv[5], nullptr, 0)),
                     std::atoi(argv[6]));
    if (argc >= 5 && !std::strcmp(argv[1], "sink"))
        return Sink(argv[2], argv[3], std::atoi(argv[4]));
    std::fprintf(stderr, "usage: tovpath loop SERVER | far MEDIUM HOST PORT SERVER | "
                         "bench MEDIUM HOST PORT SERVER SECONDS | sink NAME IDFILE SECONDS\n");
    return 1;
}
