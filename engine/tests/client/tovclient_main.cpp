// tovclient: a small application of the engine for scripts and tests.
//   tovclient serve NAME IDFILE [COUNT]  registers server NAME, writes its identifier number
//                                        to IDFILE, answers COUNT requests (default 1), leaves
//   tovclient call ID TEXT [SUB]         sends a SYN with TEXT to server ID (local), prints
//                                        the answer, leaves
//   tovclient info TYPE                  prints the engine's INFO answer
//   tovclient keep NAME IDFILE           registers server NAME, writes its identifier number
//                                        to IDFILE and takes every request without answering
//                                        it, until it is killed (at most two minutes); after
//                                        each request taken IDFILE holds the identifier and
//                                        the number of requests taken
//   tovclient hold ID TEXT               sends a SYN with TEXT to server ID (local) and waits
//                                        for the answer until it is killed (at most two
//                                        minutes)
// Every packet exchanged is printed in readable form. Exit code 0 on success.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "TovClient.h"

using namespace tovclient;

static const DWORD kWait = 10000;

static void Print(const char* who, const std::string& s)
{
    std::printf("[%s] %s\n", who, s.c_str());
    std::fflush(stdout);
}

// Connects, registers server NAME and writes its identifier number to IDFILE: 0, or the exit
// code of the step that failed.
static int RegisterServer(TovClient& c, const char* name, const char* idFile, unsigned long long& id)
{
    if (!TovClient::WaitForEngine(kWait) || c.Connect(kWait) != 1) return 2;
    ClientPacket dci;
    dci.code = CODE_DCI;
    dci.records.push_back(ClientRecord::Text(name));
    if (c.Request(dci, 1, kWait) != TovClient::ANSWER_ACK) return 3;
    ClientPacket answer;
    if (!c.Receive(answer, kWait) || answer.code != CODE_RPL_OPEN || answer.addr[0].kind != KIND_D)
        return 4;
    id = answer.addr[0].value;
    if (FILE* f = std::fopen(idFile, "w")) {
        std::fprintf(f, "%llu\n", id);
        std::fclose(f);
    }
    return 0;
}

static int Serve(const char* name, const char* idFile, int count)
{
    TovClient c;
    c.trace = [](const std::string& s) { Print("server", s); };
    unsigned long long id = 0;
    if (int failed = RegisterServer(c, name, idFile, id)) return failed;
    int tag = 2;
    for (int n = 0; n < count; ++n) {
        ClientPacket in;
        if (!c.Receive(in, 60000)) return 5;
        if (in.code != CODE_SYN && in.code != CODE_ASY) continue;
        std::string text = in.records.empty() ? std::string() : in.records[0].payload;
        ClientPacket rpl;
        rpl.code = CODE_RPL;
        rpl.records.push_back(ClientRecord::Text("re: " + text));
        if (in.code == CODE_ASY) {
            ClientPacket ack;
            ack.code = CODE_ACK;
            ack.addr[0] = in.addr[0];  // the waiting command
            if (c.Request(ack, tag++, kWait) != TovClient::ANSWER_ACK) return 6;
            rpl.addr[0] = in.addr[0];
        }
        if (c.Request(rpl, tag++, kWait) != TovClient::ANSWER_ACK) return 6;
    }
    return c.Terminate(kWait) == 0x10000 ? 0 : 7;
}

static int Call(unsigned server, const char* text, int sub)
{
    TovClient c;
    c.trace = [](const std::string& s) { Print("caller", s); };
    if (!TovClient::WaitForEngine(kWait) || c.Connect(kWait) != 1) return 2;
    ClientPacket syn;
    syn.code = CODE_SYN;
    syn.sub = static_cast<uint8_t>(sub);
    syn.addr[0] = ClientAddress(KIND_H, 0);
    syn.addr[1] = ClientAddress(KIND_D, server);
    syn.records.push_back(ClientRecord::Text(text));
    if (c.Request(syn, 1, kWait) != TovClient::ANSWER_ACK) return 3;
    ClientPacket answer;
    if (!c.Receive(answer, 30000)) return 4;
    int rc = answer.code == CODE_RPL ? 0 : 5;
    if (c.Terminate(kWait) != 0x10000) rc = 7;
    return rc;
}

static const DWORD kLife = 120000;

static int Keep(const char* name, const char* idFile)
{
    TovClient c;
    c.trace = [](const std::string& s) { Print("keeper", s); };
    unsigned long long id = 0;
    if (int failed = RegisterServer(c, name, idFile, id)) return failed;
    const DWORD start = GetTickCount();
    for (unsigned taken = 0; GetTickCount() - start < kLife;) {
        ClientPacket in;
        if (!c.Receive(in, 1000)) continue;
        if (FILE* f = std::fopen(idFile, "w")) {
            std::fprintf(f, "%llu %u\n", id, ++taken);
            std::fclose(f);
        }
    }
    return c.Terminate(kWait) == 0x10000 ? 0 : 7;
}

static int Hold(unsigned server, const char* text)
{
    TovClient c;
    c.trace = [](const std::string& s) { Print("holder", s); };
    if (!TovClient::WaitForEngine(kWait) || c.Connect(kWait) != 1) return 2;
    ClientPacket syn;
    syn.code = CODE_SYN;
    syn.addr[0] = ClientAddress(KIND_H, 0);
    syn.addr[1] = ClientAddress(KIND_D, server);
    syn.records.push_back(ClientRecord::Text(text));
    if (c.Request(syn, 1, kWait) != TovClient::ANSWER_ACK) return 3;
    ClientPacket answer;
    c.Receive(answer, kLife);
    return c.Terminate(kWait) == 0x10000 ? 0 : 7;
}

int main(int argc, char** argv)
{
    if (argc >= 4 && !std::strcmp(argv[1], "keep"))
        return Keep(argv[2], argv[3]);
    if (argc >= 4 && !std::strcmp(argv[1], "hold"))
        return Hold(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 0)), argv[3]);
    if (argc >= 4 && !std::strcmp(argv[1], "serve"))
        return Serve(argv[2], argv[3], argc > 4 ? std::atoi(argv[4]) : 1);
    if (argc >= 4 && !std::strcmp(argv[1], "call"))
        return Call(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 0)), argv[3],
                    argc > 4 ? std::atoi(argv[4]) : 0);
    if (argc >= 3 && !std::strcmp(argv[1], "info")) {
        if (!TovClient::WaitForEngine(kWait)) return 2;
        TovClient c;
        std::printf("%ld\n", static_cast<long>(c.Info(static_cast<WORD>(std::atoi(argv[2])))));
        return 0;
    }
    std::fprintf(stderr, "usage: tovclient serve NAME IDFILE [COUNT] | call ID TEXT [SUB] | info TYPE |"
                         " keep NAME IDFILE | hold ID TEXT\n");
    return 1;
}
