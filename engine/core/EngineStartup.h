// The engine's start-up steps after its window exists, in the order the engine runs them:
// banner, machine identifier, media, peers, fixed server names, then the command line.
#pragma once

#include <cstdint>

#include "CString.h"
#include "PEPacket.h"

// The key "MyMachineID" (section "TOVEngine") when it has no value: five decimal digits,
// read as hexadecimal like any stored value.
#define DEFAULT_MACHINE_ID "10001"

void LogBanner();
// MachineID from the setting "MyMachineID".
void LoadMachineID();
void LoadMedia();

// The two commands that start-up runs for a peer line. Each answers true when its answer
// was an error packet, with the error number (low 16 bits of the answer's route address 0).
class PEStartupCommands {
public:
    virtual ~PEStartupCommands();
    // DCP (0x2104): registers the peer of the line with its six texts.
    virtual bool RegisterPeer(const CString& peerLine, long& errorNumber) = 0;
    // LISTEN (0x210F): starts listening on the peer of the line.
    virtual bool ListenPeer(const CString& peerLine, long& errorNumber) = 0;
};

// The engine's own commands for start-up.
PEStartupCommands& EngineStartupCommands();

// Their requests, as internal-form packets with a new packet number: DCP with route 0 the
// line's peer identifier, route 1 its machine identifier, routes 2 and 3 invalid, and the six
// fields as "RPL0" texts; LISTEN with route 0 the peer identifier, routes 1 to 3 zero, no
// records.
enum : uint16_t { StartupCodeDcp = 0x2104, StartupCodeListen = 0x210F };
PEPacket MakeStartupDcp(const CString& peerLine);
PEPacket MakeStartupListen(const CString& peerLine);

// Peer1 to Peer30 of section "Peer": each non-empty line is registered; once registered,
// the peer also listens when its Peer<n>Listen flag is on.
void RegisterPeers();
void RegisterPeers(PEStartupCommands& commands);

// Loads Serv1 to Serv30 of section "Server" into the fixed server-name list: 0.
int LoadServerNames();

// True when the whole command line is exactly "SUPERNAK" (case and blanks count).
bool IsSuperNakCommandLine(const char* commandLine);
// Switches SuperNak mode on for that command line.
void ApplyCommandLine(const char* commandLine);
