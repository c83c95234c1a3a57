// Stand-in medium driver. It loads, initialises and answers every call of the medium-driver
// interface without a line behind it, and journals each call so that tests can see exactly
// what the engine passed. Built in several variants (see CMakeLists.txt) that differ only in
// the result of cmaInit or in an entry point they leave out.
//
// With no line, an open never completes and nothing arrives; what it does answer, it answers
// as every driver must: a number it was given is held until its close, a send on a held number
// is swallowed and reported as transmitted, and a close is followed by its close event.
#define CMA_BUILD
#include "CmaStandin.h"
#ifdef STANDIN_LINE
#include "CmaLineHooks.h"
#endif

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#ifndef STANDIN_LINE
#include <map>
#endif

#ifndef STANDIN_INIT_RESULT
#define STANDIN_INIT_RESULT 0
#endif

namespace {

char g_journal[32768];
int g_journalLength = 0;
uint8_t g_machineId[CMA_MACHINE_ID_SIZE];

void Journal(const char* format, ...)
{
    char line[600];
    va_list args;
    va_start(args, format);
    int n = _vsnprintf(line, sizeof line - 2, format, args);
    va_end(args);
    if (n < 0 || n > static_cast<int>(sizeof line) - 2)
        n = static_cast<int>(sizeof line) - 2;
    line[n++] = '\n';
    line[n] = 0;
    int room = static_cast<int>(sizeof g_journal) - 1 - g_journalLength;
    if (n > room)
        n = room;
    if (n > 0) {
        std::memcpy(g_journal + g_journalLength, line, n);
        g_journalLength += n;
        g_journal[g_journalLength] = 0;
    }
}

const char* Text(const char* s) { return s ? s : "(null)"; }

// Peer numbers arrive with only their low 16 bits defined.
int Peer(int32_t peer) { return static_cast<int16_t>(peer & 0xFFFF); }

#ifndef STANDIN_LINE
// The numbers the engine opened or listened on, each with the window its events go to.
std::map<int, HWND> g_held;

bool PostEvent(int peer, int event)
{
    auto it = g_held.find(peer);
    if (it == g_held.end())
        return false;
    static const UINT message = RegisterWindowMessageA("VEMOMSG_CMA_NOTIFY");
    PostMessageA(it->second, message, static_cast<WPARAM>(peer & 0xFFFF), static_cast<LPARAM>(event));
    return true;
}
#endif

int OpenLike(const char* name, int32_t peer, CmaWindow window, const char* device,
             const char* address, const char* parameters)
{
    Journal("%s %d %08X <%s> <%s> <%s>", name, Peer(peer), static_cast<unsigned>(window),
            Text(device), Text(address), Text(parameters));
#ifdef STANDIN_LINE
    return LineOpen(Peer(peer), window, device, address, parameters, std::strcmp(name, "cmaListen") == 0);
#else
    if (g_held.count(Peer(peer)))
        return -1;   // the number is in use
    g_held[Peer(peer)] = reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
    return 0;
#endif
}

} // namespace

extern "C" {

#ifndef STANDIN_NO_INIT
int CMA_CALL cmaInit(const uint8_t* machineId)
{
    if (machineId)
        std::memcpy(g_machineId, machineId, sizeof g_machineId);
    char hex[2 * CMA_MACHINE_ID_SIZE + 1];
    for (int i = 0; i < CMA_MACHINE_ID_SIZE; ++i)
        std::sprintf(hex + 2 * i, "%02X", machineId ? machineId[i] : 0);
    Journal("cmaInit %s", hex);
#ifdef STANDIN_LINE
    if (LineInit(machineId) != 0)
        return CMA_INIT_FAILED;
#endif
    return STANDIN_INIT_RESULT;
}
#endif

int CMA_CALL cmaInfo(void)
{
    Journal("cmaInfo");
    return 0;
}

#ifndef STANDIN_NO_DEFPEER
int CMA_CALL cmaDefPeer(void)
{
    Journal("cmaDefPeer");
    return 0;
}
#endif

int CMA_CALL cmaOpen(int32_t peer, CmaWindow window, const char* device, const char* address,
                     const char* parameters)
{
    return OpenLike("cmaOpen", peer, window, device, address, parameters);
}

int CMA_CALL cmaListen(int32_t peer, CmaWindow window, const char* device, const char* address,
                       const char* parameters)
{
    return OpenLike("cmaListen", peer, window, device, address, parameters);
}

int CMA_CALL cmaOpenLow(int32_t peer, CmaWindow window, const char* device,
                        const char* address, const char* parameters)
{
    return OpenLike("cmaOpenLow", peer, window, device, address, parameters);
}

int CMA_CALL cmaAccept(int32_t listeningPeer, int32_t newPeer)
{
    Journal("cmaAccept %d %d", Peer(listeningPeer), Peer(newPeer));
#ifdef STANDIN_LINE
    return LineAccept(Peer(listeningPeer), Peer(newPeer));
#endif
    return CMA_NOTHING_TO_ACCEPT;   // no call is ever waiting on this line
}

int CMA_CALL cmaCtrl(int32_t peer, int32_t code, void* data)
{
    Journal("cmaCtrl %d %d", Peer(peer), static_cast<int>(code));
#ifdef STANDIN_LINE
    return LineCtrl(Peer(peer), code, data);
#endif
    switch (code) {
    case CMA_CTRL_MACHINE_ID:
        if (!data)
            return -1;
        // With no far side, the far side is ourselves.
        std::memcpy(data, g_machineId, sizeof g_machineId);
        return 0;
    case CMA_CTRL_DESCRIPTION: {
        if (!data)
            return -1;
        static const char description[] = "Stand-in medium";
        std::memcpy(data, description, sizeof description);
        return 0;
    }
    case CMA_CTRL_RECV_LENGTH:
        return -1;   // nothing ever waits to be received
    case CMA_CTRL_ERROR_BITS: {
        if (!data)
            return -1;
        uint32_t zero = 0;
        std::memcpy(data, &zero, sizeof zero);
        return 0;
    }
    default:
        return 0;
    }
}

int CMA_CALL cmaRecv(int32_t peer, void* buffer, int32_t wanted)
{
    Journal("cmaRecv %d %d", Peer(peer), static_cast<int>(wanted));
#ifdef STANDIN_LINE
    return LineRecv(Peer(peer), buffer, wanted);
#endif
    return 0;   // nothing ever arrives
}

int CMA_CALL cmaSend(int32_t peer, const void* data, int32_t length)
{
    Journal("cmaSend %d %d", Peer(peer), static_cast<int>(length));
#ifdef STANDIN_LINE
    return LineSend(Peer(peer), data, length);
#else
    if (length < 0 || (!data && length > 0) || !PostEvent(Peer(peer), CMA_EVENT_TRANSMIT))
        return -1;
    return length;
#endif
}

int CMA_CALL cmaClose(int32_t peer)
{
    Journal("cmaClose %d", Peer(peer));
#ifdef STANDIN_LINE
    return LineClose(Peer(peer));
#else
    if (!PostEvent(Peer(peer), CMA_EVENT_CLOSE))
        return -1;
    g_held.erase(Peer(peer));
    return 0;
#endif
}

int CMA_CALL StandinJournal(char* buffer, int32_t size)
{
    if (buffer && size > 0) {
        int n = g_journalLength < size - 1 ? g_journalLength : size - 1;
        std::memcpy(buffer, g_journal, n);
        buffer[n] = 0;
    }
    return g_journalLength;
}

void CMA_CALL StandinReset(void)
{
    g_journalLength = 0;
    g_journal[0] = 0;
}

} // extern "C"
